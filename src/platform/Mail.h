#pragma once

#include "platform/ServiceReplacement.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace quelm {

// A new message for the user's mail program to open: nothing is sent without the user.
struct MailMessage {
    QString recipient;
    QString subject;
    QString body;
    QStringList attachments; // absolute paths of files to attach

    friend bool operator==(const MailMessage&, const MailMessage&) = default;
};

// Handing a message to the user's mail program.
class MailComposer {
public:
    virtual ~MailComposer() = default;
    // Opens a new message, not waiting for the mail program. False when no mail program could be
    // reached.
    virtual bool compose(const MailMessage& message) = 0;

    // The "mailto" address of a message: the recipient as its path, "subject" and "body" as its query
    // (attachments cannot travel in it).
    static QUrl mailtoAddress(const MailMessage& message);

    // The process-wide composer (the desktop's one unless a test installed another).
    static MailComposer& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<MailComposer> replacement;
};

// The desktop's: "xdg-email" with the subject, the body, each attachment and the recipient as separate
// arguments when it is on the search path; else the "mailto" address handed to the desktop's opener,
// without the attachments. Never through a shell.
class DesktopMailComposer final : public MailComposer {
public:
    bool compose(const MailMessage& message) override;
    // The arguments given to "xdg-email" for a message.
    static QStringList xdgEmailArguments(const MailMessage& message);
};

} // namespace quelm
