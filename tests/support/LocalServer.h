#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quelm::test {

// A small HTTP/1.1 server on 127.0.0.1 for tests: answers GET and POST requests from a table of routes
// (keyed by the decoded path), 404 for the rest, and records every request with its headers and body. A route can hold its answers
// until the test releases them. Given a TLS configuration (TestCertificate), it speaks HTTPS.
class LocalServer {
public:
    struct Route {
        int status = 200;
        QByteArray body;
        bool hold = false;
    };
    struct Request {
        QString path; // decoded
        QByteArray rawPath; // as sent
        QByteArray userAgent;
        QByteArray method;
        QHash<QByteArray, QByteArray> headers; // by lower-case name
        QByteArray body;
    };

    LocalServer() { listen(); }
    explicit LocalServer(const QSslConfiguration& tls) {
        auto* server = new QSslServer;
        server->setSslConfiguration(tls);
        server_.reset(server);
        tls_ = true;
        listen();
    }

    QString base() const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(tls_ ? u"https" : u"http").arg(server_->serverPort());
    }

    void route(const QString& path, Route route) { routes_.insert(path, std::move(route)); }
    void route(const QString& path, int status, const QByteArray& body = {}) {
        route(path, Route{status, body, false});
    }

    const QList<Request>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }
    // The decoded paths of the requests, in the order they came.
    QStringList paths() const {
        QStringList out;
        for (const Request& r : requests_) out << r.path;
        return out;
    }
    int count(const QString& path) const {
        int n = 0;
        for (const Request& r : requests_) n += r.path == path;
        return n;
    }
    int held() const { return int(held_.size()); }
    // Sends every held answer.
    void release() {
        const auto held = std::move(held_);
        held_.clear();
        for (const auto& [socket, route] : held)
            if (socket) send(socket, route);
    }

private:
    void listen() {
        server_->listen(QHostAddress::LocalHost, 0);
        const auto drain = [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection()) accept(socket);
        };
        QObject::connect(server_.get(), &QTcpServer::newConnection, server_.get(), drain);
        QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, server_.get(), drain);
    }

    void accept(QTcpSocket* socket) {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        const auto read = [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            qint64 length = 0;
            for (const QByteArray& line : lines) {
                const qsizetype colon = line.indexOf(':');
                if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                    length = line.mid(colon + 1).trimmed().toLongLong();
            }
            // A request with a body is answered once the whole body is in.
            if (buffer->size() < end + 4 + length) return;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            Request request;
            request.method = first.value(0);
            request.rawPath = first.value(1);
            request.path = QUrl::fromPercentEncoding(request.rawPath);
            request.body = buffer->mid(end + 4, length);
            buffer->clear();
            for (const QByteArray& line : lines.mid(1)) {
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0) continue;
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                request.headers.insert(name, value);
                if (name == "user-agent") request.userAgent = value;
            }
            requests_.append(request);
            const Route route = routes_.value(request.path, Route{404, "not found", false});
            if (route.hold)
                held_.append({QPointer<QTcpSocket>(socket), route});
            else
                send(socket, route);
        };
        QObject::connect(socket, &QTcpSocket::readyRead, socket, read);
        // A secure connection is handed over once its handshake is done: what came meanwhile is read now.
        if (socket->bytesAvailable() > 0) read();
    }

    static void send(QTcpSocket* socket, const Route& route) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) +
                          " X\r\nContent-Length: " + QByteArray::number(route.body.size()) +
                          "\r\nConnection: close\r\n\r\n";
        socket->write(head + route.body);
        socket->disconnectFromHost();
    }

    std::unique_ptr<QTcpServer> server_ = std::make_unique<QTcpServer>();
    bool tls_ = false;
    QHash<QString, Route> routes_;
    QList<Request> requests_;
    QList<std::pair<QPointer<QTcpSocket>, Route>> held_;
};

// Binds the socket `fd` to a free port of 127.0.0.1: the port, or 0 when that fails.
inline quint16 bindToLoopback(int fd) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

// An address on 127.0.0.1 where connections are refused. The port stays bound (without listening) for
// as long as the object lives, so no server of a test running beside this one can be given it meanwhile.
class ClosedPort {
public:
    ClosedPort()
        : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)),
          port_(bindToLoopback(fd_)) {}
    ~ClosedPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    quint16 port() const { return port_; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

private:
    int fd_ = -1;
    quint16 port_ = 0;
};

} // namespace quelm::test
