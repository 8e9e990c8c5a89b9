#pragma once

#include "support/LocalServer.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quelm::test {

// A server on threads of its own that answers every request 200 with a body of no announced length and
// writes it as fast as the connection takes it, until the connection is closed. It counts, per
// connection, the bytes the connection took and whether it has closed.
class FloodServer {
public:
    FloodServer() {
        listening_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        port_ = test::bindToLoopback(listening_);
        if (port_ != 0 && ::listen(listening_, 16) != 0) port_ = 0;
        acceptor_ = std::thread([this] { acceptAll(); });
    }
    ~FloodServer() {
        stopping_ = true;
        ::shutdown(listening_, SHUT_RDWR);
        acceptor_.join();
        ::close(listening_);
        for (auto& connection : connections_) {
            ::shutdown(connection->fd, SHUT_RDWR);
            connection->writer.join();
            ::close(connection->fd);
        }
    }
    FloodServer(const FloodServer&) = delete;
    FloodServer& operator=(const FloodServer&) = delete;

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/flood").arg(port_)); }
    int started() const { return started_; }
    // The bytes connection `i` (in the order they came) took so far, and whether it has closed.
    qint64 sent(int i) const { return connection(i).sent; }
    bool closed(int i) const { return connection(i).closed; }
    // The connection that asked for `target` (a path with its query), or -1.
    int connectionAsking(const QByteArray& target) const {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < connections_.size(); ++i)
            if (connections_[i]->asked && connections_[i]->target == target) return int(i);
        return -1;
    }
    // When connection `i` closed (the steady clock's epoch while it is open).
    std::chrono::steady_clock::time_point closedAt(int i) const {
        return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(connection(i).closedAt));
    }

private:
    struct Connection {
        int fd = -1;
        std::atomic<qint64> sent{0};
        std::atomic<bool> closed{false};
        std::atomic<std::chrono::steady_clock::rep> closedAt{0};
        QByteArray target; // the path asked for, set before `asked`
        std::atomic<bool> asked{false};
        std::thread writer;
    };

    const Connection& connection(int i) const {
        std::lock_guard lock(mutex_);
        return *connections_.at(size_t(i));
    }

    void acceptAll() {
        while (!stopping_) {
            const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            std::lock_guard lock(mutex_);
            auto connection = std::make_unique<Connection>();
            connection->fd = fd;
            Connection* c = connection.get();
            connection->writer = std::thread([this, c] { flood(*c); });
            connections_.push_back(std::move(connection));
            ++started_;
        }
    }

    static void markClosed(Connection& c) {
        c.closedAt = std::chrono::steady_clock::now().time_since_epoch().count();
        c.closed = true;
    }

    static void flood(Connection& c) {
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n")) {
            const ssize_t got = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (got <= 0) {
                markClosed(c);
                return;
            }
            request.append(buffer, got);
        }
        c.target = request.split(' ').value(1);
        c.asked = true;
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n";
        if (::send(c.fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL) != head.size()) {
            markClosed(c);
            return;
        }
        const QByteArray body(256 * 1024, 'x');
        for (;;) {
            const ssize_t put = ::send(c.fd, body.constData(), size_t(body.size()), MSG_NOSIGNAL);
            if (put <= 0) break;
            c.sent += put;
        }
        markClosed(c);
    }

    int listening_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> started_{0};
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::thread acceptor_;
};

} // namespace quelm::test
