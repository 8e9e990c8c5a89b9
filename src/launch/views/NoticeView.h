#pragma once

#include "launch/OverlayController.h"
#include "launch/views/OverlayCard.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

namespace quelm {

class ControllerInput;

// A notice in Big Picture's own style in place of a desktop message box: a card over the dimmed screen
// with a title, the message and one hint per answer ("A" for the first, "X" for a second one, "B" for
// the cancelling one). Pad (A, X, B, Menu), keys (Return, X, Escape) and clicks on its hints answer it;
// it holds the keyboard focus and the controller while it shows. `answered` gets the answer's index.
class NoticeView : public DimmedOverlay {
    Q_OBJECT
public:
    struct Answer {
        QString label;
        bool cancels = false;
    };
    NoticeView(const QString& title, const QString& message, QList<Answer> answers, ControllerInput* controller,
               std::function<void(int)> answered, QWidget* parent = nullptr);
    ~NoticeView() override;

    // Which answer a pad button gives: A the first that does not cancel, X the second, B (and Menu) the
    // cancelling one (or the only one); -1 for none.
    int answerFor(PadEvent event) const;
    void answer(int index);
    const QList<Answer>& answers() const { return answers_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QList<Answer> answers_;
    QPointer<ControllerInput> controller_;
    std::function<void(int)> answered_;
    OverlayToken token_;
    bool captured_ = false;
    bool done_ = false;
};

// The text a Big Picture notice shows for a launch error: the same, less the pointer to the desktop's
// Essentials tab (Big Picture has none).
QString bigPictureErrorText(const QString& message);

} // namespace quelm
