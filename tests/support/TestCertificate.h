#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace quelm::test {

// A certificate for 127.0.0.1 made for one test (by the openssl program, valid for two days), with its
// key: the server's TLS configuration, and the authority a client of the test trusts. When it cannot be
// made, certificate is null and why says so, for GTEST_SKIP().
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;
    QByteArray why;

    TestCertificate() {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty()) {
            why = "the openssl program is not installed";
            return;
        }
        QTemporaryDir dir;
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(openssl,
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                 QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                 QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                 dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                 dir.filePath(QStringLiteral("cert.pem"))});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            why = "openssl could not make a certificate: " + p.readAll();
            return;
        }
        const QList<QSslCertificate> certificates =
            QSslCertificate::fromPath(dir.filePath(QStringLiteral("cert.pem")), QSsl::Pem);
        QFile keyFile(dir.filePath(QStringLiteral("key.pem")));
        if (certificates.isEmpty() || !keyFile.open(QIODevice::ReadOnly)) {
            why = "the certificate could not be read";
            return;
        }
        key = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
        if (key.isNull()) {
            why = "the key could not be read (no TLS support?)";
            return;
        }
        certificate = certificates.first();
    }

    QSslConfiguration serverConfiguration() const {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate);
        tls.setPrivateKey(key);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        return tls;
    }
};

} // namespace quelm::test
