/*
 * Shows a notice as a dimmed overlay holding a card with a title, the message and a row of button
 * hints, and turns pad buttons, keys and backdrop clicks into an answer index. All three inputs go
 * through answerFor, which maps a PadEvent to an index, and then through answer, which accepts
 * only the first valid index, hands the controller back and calls the callback. The controller is
 * taken on the first show and given back by answer or by the destructor. bigPictureErrorText
 * separately rewrites one launcher error message when it matches the localized format.
 */
#include "launch/views/NoticeView.h"

#include "input/ControllerInput.h"
#include "l10n/Localization.h"
#include "launch/views/LaunchWidgets.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace quelm {

NoticeView::NoticeView(const QString& title, const QString& message, QList<Answer> answers, ControllerInput* controller,
                       std::function<void(int)> answered, QWidget* parent)
    : DimmedOverlay(parent),
      answers_(std::move(answers)),
      controller_(controller),
      answered_(std::move(answered)) {
    setObjectName(QStringLiteral("NoticeView"));
    // This runs before the hint row is made further down, so the hints get their size with the
    // keys from the start.
    showKeysInHintsAfterKeyboard(this, controller);
    setAccessibleRole(this, QAccessible::AlertMessage);
    setAccessibleName(title);
    setAccessibleDescription(message);
    setFocusPolicy(Qt::StrongFocus);
    // This is worked out once, because answers_ is only set in the constructor. With a single
    // answer {OK} and no cancelling one, back maps to index 0, so a backdrop click answers OK.
    const int cancel = answerFor(PadEvent::back);
    setBackdropAction([this, cancel] {
        if (cancel >= 0) answer(cancel);
    });

    auto* card = new OverlayCard(Palette::blue(), 0.2, this);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(40, 36, 40, 36);
    column->setSpacing(16);
    auto* heading = makeTextLabel(title, Fonts::rounded(30, QFont::Black), Palette::nearWhite(), true, card);
    heading->setMaximumWidth(620);
    column->addWidget(heading);
    auto* body = makeTextLabel(message, Fonts::style(TextStyle::title3), Palette::grey(), true, card);
    body->setMaximumWidth(620);
    body->setMinimumWidth(420);
    column->addWidget(body);
    QList<HintItem> hints;
    // Each answer gets a hint only if some button maps to it, so a third plain answer shows none.
    // Confirm is tested first: for answers {OK (cancels)}, plain is empty and confirm returns 0,
    // so OK is labelled "A", not "B".
    for (int i = 0; i < answers_.size(); ++i) {
        QString button;
        if (i == answerFor(PadEvent::confirm))
            button = QStringLiteral("A");
        else if (i == answerFor(PadEvent::details))
            button = QStringLiteral("X");
        else if (i == answerFor(PadEvent::back))
            button = QStringLiteral("B");
        if (!button.isEmpty()) hints.append({button, answers_[i].label});
    }
    column->addSpacing(6);
    column->addWidget(makeHintRow(hints, 26, Fonts::style(TextStyle::callout, QFont::DemiBold), Palette::grey(), card));
    setCard(card);
}

// This also gives the controller back when the view is destroyed before any answer. A controller
// that is already gone reads as null here, and then nothing is done.
NoticeView::~NoticeView() { releaseControllerFromOverlay(controller_, token_); }

void NoticeView::showEvent(QShowEvent* event) {
    DimmedOverlay::showEvent(event);
    // Only the first show captures the controller; hiding and showing again does not install a
    // second handler.
    if (captured_) return;
    captured_ = true;
    // The QPointer lets the handler do nothing once the view has been destroyed.
    QPointer<NoticeView> self(this);
    token_ = captureControllerForOverlay(this, controller_, [self](PadEvent e) {
        if (!self) return;
        const int index = self->answerFor(e);
        if (index >= 0) self->answer(index);
    });
}

int NoticeView::answerFor(PadEvent event) const {
    QList<int> plain;
    int cancel = -1;
    // Only the first cancelling answer becomes the cancel. Every other answer, a later cancelling
    // one included, counts as plain, in order. Example: {Install, Details, Cancel(cancels)} gives
    // plain [0, 1] and cancel 2, so confirm is 0, details is 1 and back is 2.
    for (int i = 0; i < answers_.size(); ++i) {
        if (answers_[i].cancels && cancel < 0)
            cancel = i;
        else
            plain.append(i);
    }
    switch (event) {
    case PadEvent::confirm: return plain.isEmpty() ? cancel : plain[0];
    case PadEvent::details: return plain.size() > 1 ? plain[1] : -1;
    case PadEvent::back:
    // With no cancelling answer, back and menu pick an answer only when there is exactly one.
    // {Retry, Quit} gives -1, and {OK} gives 0.
    case PadEvent::menu: return cancel >= 0 ? cancel : (answers_.size() == 1 ? 0 : -1);
    default: return -1;
    }
}

void NoticeView::answer(int index) {
    // done_ makes answering one-shot: later presses or clicks, and any index out of range, are
    // ignored.
    if (done_ || index < 0 || index >= answers_.size()) return;
    done_ = true;
    // The controller is handed back before the callback runs.
    releaseControllerFromOverlay(controller_, token_);
    if (answered_) answered_(index);
}

// The keys map onto the same pad events, so keyboard and pad always pick the same answer. Menu has
// no key.
void NoticeView::keyPressEvent(QKeyEvent* event) {
    PadEvent pad;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: pad = PadEvent::confirm; break;
    case Qt::Key_X: pad = PadEvent::details; break;
    case Qt::Key_Escape:
    case Qt::Key_Backspace: pad = PadEvent::back; break;
    default: event->ignore(); return;
    }
    const int index = answerFor(pad);
    if (index < 0) {
        // An ignored key propagates to the parent widget when it maps to no answer.
        event->ignore();
        return;
    }
    event->accept();
    answer(index);
}

QString bigPictureErrorText(const QString& message) {
    // The message as the launcher made it: its format with the names filled in.
    const QString pattern = localized(QStringLiteral("No emulator installed for %@. Install %@ (Essentials tab)."));
    // The whole localized format is escaped. The escaped "%@" is then replaced by a capture group,
    // so each placeholder matches any non-empty text and the rest must match literally.
    QString expression = QRegularExpression::escape(pattern);
    expression.replace(QRegularExpression::escape(QStringLiteral("%@")), QStringLiteral("(.+)"));
    const QRegularExpressionMatch match =
        QRegularExpression(QLatin1Char('^') + expression + QLatin1Char('$')).match(message);
    // Exactly two captures are needed for the two names. A message that does not match, or a
    // translation with another number of placeholders, is returned unchanged.
    if (!match.hasMatch() || match.lastCapturedIndex() != 2) return message;
    // The same sentence without its closing parenthesis (the tab's name).
    QString shorter = pattern;
    // The lookahead removes only the last parenthesised group, together with the spaces before it,
    // and keeps the final full stop, ASCII or ideographic. "Install %@ (Essentials tab)." becomes
    // "Install %@.".
    shorter.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)(?=\\s*[.。]?\\s*$)")));
    return format(shorter, match.captured(1), match.captured(2));
}

} // namespace quelm
