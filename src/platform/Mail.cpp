#include "platform/Mail.h"

#include "platform/DesktopOpener.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrlQuery>

namespace quelm {

QUrl MailComposer::mailtoAddress(const MailMessage& message) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(message.recipient);
    QUrlQuery query;
    // Spaces as %20 and every reserved character encoded, as mail programs expect in a mailto query.
    auto encoded = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    query.addQueryItem(QStringLiteral("subject"), encoded(message.subject));
    query.addQueryItem(QStringLiteral("body"), encoded(message.body));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

MailComposer& MailComposer::shared() {
    if (MailComposer* c = replacement.get()) return *c;
    static DesktopMailComposer desktop;
    return desktop;
}

QStringList DesktopMailComposer::xdgEmailArguments(const MailMessage& message) {
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), message.subject,
                          QStringLiteral("--body"), message.body};
    for (const QString& file : message.attachments) arguments << QStringLiteral("--attach") << file;
    arguments << message.recipient;
    return arguments;
}

bool DesktopMailComposer::compose(const MailMessage& message) {
    const QString xdgEmail = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (!xdgEmail.isEmpty() && QProcess::startDetached(xdgEmail, xdgEmailArguments(message))) return true;
    MailMessage plain = message;
    plain.attachments.clear();
    return startDesktopOpener(mailtoAddress(plain).toString(QUrl::FullyEncoded));
}

} // namespace quelm
