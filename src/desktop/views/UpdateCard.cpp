/*
 * Builds the update card's widgets from an UpdateCardModel and rebuilds them whenever the model
 * signals a change. The constructor makes the model a child of the card, sets up an outer column
 * that only ever holds one body widget, and connects the model's changed signal to rebuild before
 * the first build. Each rebuild throws away the previous body, clears every widget pointer, and
 * then builds the header, the optional notes block, the support row and the actions row anew. The
 * pointer fields exist so the accessors can read the labels currently on show. wasVisible_ makes
 * the fade-in happen only when the card goes from hidden to shown.
 */
#include "desktop/views/UpdateCard.h"

#include "desktop/views/HomeParts.h"
#include "l10n/Localization.h"
#include "settings/CommunityLinks.h"
#include "switchbuild/views/PageParts.h"
#include "ui/Palette.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/Pill.h"
#include "ui/views/ProgressSpinner.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

namespace {

// The header's icon: the download symbol on a blue-to-purple rounded square with a blue glow.
class UpdateIcon : public QWidget {
public:
    explicit UpdateIcon(QWidget* parent)
        : QWidget(parent) {
        // A fixed 50 by 50 square, so the header always gives the icon the same slot whatever the
        // title's length.
        setFixedSize(50, 50);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, Palette::blue());
        g.setColorAt(1, Palette::purple());
        // The gradient runs along the diagonal from the top left corner to the bottom right one,
        // under a rounded square with radius 14.
        p.fillPath(continuousRoundedRect(r, 14), g);
        drawSymbol(p, QStringLiteral("arrow.down.app.fill"), r, 24, Qt::white);
    }
};

// The notes block's background: black at 25 % on a rounded rectangle.
class NotesBlock : public QWidget {
public:
    explicit NotesBlock(QWidget* parent)
        : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // An alpha of 64 out of 255 gives the quarter opacity.
        p.fillPath(continuousRoundedRect(rect(), 14), QColor(0, 0, 0, 64));
    }
};

} // namespace

// The model is parented to the card, so it is destroyed with it. The outer column keeps its 22
// pixel margins and no spacing, because it only ever holds the current body.
UpdateCard::UpdateCard(UpdateOffer* offer, LibraryStore* library, QWidget* parent)
    : QWidget(parent),
      model_(new UpdateCardModel(offer, library, this)) {
    setObjectName(QStringLiteral("UpdateCard"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(22, 22, 22, 22);
    column_->setSpacing(0);
    // Connected before the first rebuild, so every later change of the model rebuilds the card.
    connect(model_, &UpdateCardModel::changed, this, &UpdateCard::rebuild);
    rebuild();
}

// Both return an empty string whenever the current build made no such label, for example in the
// buttons phase, which has no phase label.
QString UpdateCard::phaseText() const { return phaseLabel_ ? phaseLabel_->text() : QString(); }
QString UpdateCard::noticeText() const { return notice_ ? notice_->text() : QString(); }

// The notes come in the order of the model's shown notes; the list is empty when the release has
// no notes.
QStringList UpdateCard::noteTexts() const {
    QStringList out;
    for (QLabel* label : notes_) out << label->text();
    return out;
}

// The old body is hidden at once so it leaves the layout now; deleteLater defers its destruction
// to the event loop, so a button inside it whose click led here is not destroyed while its signal
// is still being delivered.
void UpdateCard::rebuild() {
    const bool visible = model_->visible();
    if (body_) {
        body_->hide();
        body_->deleteLater();
        body_ = nullptr;
    }
    // Every pointer is reset before building, so a widget that the new phase does not make stays
    // null and its accessor reports nothing.
    later_ = install_ = skip_ = toggle_ = support_ = nullptr;
    phaseLabel_ = notice_ = nullptr;
    notes_.clear();
    // A hidden card takes no room. Clearing wasVisible_ makes the next visible build fade in
    // again.
    if (!visible) {
        setVisible(false);
        wasVisible_ = false;
        return;
    }
    // The release is read only after the visibility check, so this relies on a visible model
    // having a release.
    const UpdateRelease release = *model_->release();
    setAccessibleName(model_->title());
    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column_->addWidget(body_);

    // Header: icon, title and version line, the phase area.
    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(new UpdateIcon(body_));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto* title = new FittingLabel(model_->title(), Fonts::rounded(24, QFont::Black), 1, 0.8, body_);
    title->setObjectName(QStringLiteral("title"));
    title->setColor(Palette::nearWhite());
    titles->addWidget(title);
    auto* version = plainLabel(model_->versionLine(), Fonts::style(TextStyle::callout), Palette::grey(), false, body_);
    version->setObjectName(QStringLiteral("versionLine"));
    titles->addWidget(version);
    // A stretch of 1 gives the titles all the spare width and pushes the phase area to the right
    // edge.
    header->addLayout(titles, 1);
    header->addSpacing(16);

    auto* phase = new QHBoxLayout;
    switch (model_->phaseArea()) {
    case UpdateCardModel::PhaseArea::progress: {
        phase->setSpacing(12);
        auto* bar = new QProgressBar(body_);
        // A range of 0 to 1000 turns the model's fraction into whole steps: a progress of 0.4567
        // becomes 456, since the int conversion truncates.
        bar->setRange(0, 1000);
        bar->setValue(int(model_->progress() * 1000));
        bar->setTextVisible(false);
        bar->setFixedSize(160, 6);
        bar->setStyleSheet(
            QStringLiteral("QProgressBar { background: rgba(255,255,255,30); border: none; border-radius: 3px; }"
                           "QProgressBar::chunk { background: %1; border-radius: 3px; }")
                .arg(Palette::blue().name()));
        bar->setAccessibleName(model_->progressText());
        phase->addWidget(bar);
        phaseLabel_ =
            plainLabel(model_->progressText(), Fonts::style(TextStyle::callout), Palette::grey(), false, body_);
        // Room for "100%" from the start, so the text does not move the bar as the figure grows.
        phaseLabel_->setMinimumWidth(
            QFontMetrics(phaseLabel_->font()).horizontalAdvance(UpdateCardModel::progressTextFor(1.0)));
        break;
    }
    case UpdateCardModel::PhaseArea::downloading:
    case UpdateCardModel::PhaseArea::installing: {
        phase->setSpacing(model_->phaseArea() == UpdateCardModel::PhaseArea::installing ? 10 : 12);
        phase->addWidget(new ProgressSpinner(16, body_));
        phaseLabel_ = plainLabel(model_->phaseText(), Fonts::style(TextStyle::callout), Palette::grey(), false, body_);
        break;
    }
    // Later is always shown in this phase. Install is added only when the model shows it, and it
    // can be present but disabled.
    case UpdateCardModel::PhaseArea::buttons: {
        phase->setSpacing(10);
        later_ = new QPushButton(localized(QStringLiteral("Later")), body_);
        later_->setObjectName(QStringLiteral("later"));
        PillButtonStyle::apply(later_, false);
        connect(later_, &QPushButton::clicked, model_, &UpdateCardModel::later);
        phase->addWidget(later_);
        if (model_->installShown()) {
            install_ = new QPushButton(body_);
            install_->setObjectName(QStringLiteral("install"));
            setLabel(install_,
                     localizedLabel(QStringLiteral("Install and relaunch"), QStringLiteral("arrow.down.circle.fill")));
            PillButtonStyle::apply(install_, true);
            install_->setEnabled(model_->installEnabled());
            connect(install_, &QPushButton::clicked, model_, &UpdateCardModel::install);
            phase->addWidget(install_);
        }
        break;
    }
    }
    // Only the progress, downloading and installing phases set a phase label. The fixed horizontal
    // policy keeps it at its size hint, which includes the minimum width reserved for "100%".
    if (phaseLabel_) {
        phaseLabel_->setObjectName(QStringLiteral("phase"));
        phaseLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        phase->addWidget(phaseLabel_);
    }
    header->addLayout(phase);
    column->addLayout(header);

    // What's new.
    if (!release.notes.isEmpty()) {
        auto* block = new NotesBlock(body_);
        block->setObjectName(QStringLiteral("notes"));
        auto* notes = new QVBoxLayout(block);
        notes->setContentsMargins(16, 16, 16, 16);
        notes->setSpacing(10);
        notes->addWidget(plainLabel(localized(QStringLiteral("What's new")).toUpper(), Fonts::system(13, QFont::Black),
                                    Palette::grey(), false, block));
        for (const QString& note : model_->shownNotes()) {
            auto* row = new QHBoxLayout;
            row->setSpacing(10);
            // Top alignment keeps the sparkle level with the first line of a note that wraps onto
            // several lines.
            row->setAlignment(Qt::AlignTop);
            row->addWidget(new SymbolView(QStringLiteral("sparkle"), 11, Palette::blue(), 12, block), 0, Qt::AlignTop);
            auto* text = plainLabel(note, Fonts::system(14), Palette::nearWhite(), true, block);
            notes_ << text;
            row->addWidget(text, 1);
            notes->addLayout(row);
        }
        if (const std::optional<QString> toggle = model_->toggleText()) {
            toggle_ = plainTextButton(*toggle, Fonts::system(13, QFont::Bold), Palette::blue(), block);
            toggle_->setObjectName(QStringLiteral("toggleNotes"));
            connect(toggle_, &QPushButton::clicked, model_, &UpdateCardModel::toggleNotes);
            notes->addWidget(toggle_, 0, Qt::AlignLeft);
        }
        column->addWidget(block);
    }

    // Support.
    auto* support = new QHBoxLayout;
    support->setSpacing(10);
    support->addWidget(new SymbolView(QStringLiteral("heart.fill"), 12, Palette::gold(), 14, body_));
    support->addWidget(
        plainLabel(localized(QStringLiteral("This version was built on my nights. If you enjoy Quelm, you "
                                            "can support its development.")),
                   Fonts::style(TextStyle::callout), Palette::grey(), true, body_),
        1);
    support_ = plainTextButton(localized(QStringLiteral("Support Quelm")), Fonts::system(13, QFont::Bold),
                               Palette::gold(), body_);
    support_->setObjectName(QStringLiteral("support"));
    connect(support_, &QPushButton::clicked, this, [] { openDonationPage(); });
    support->addWidget(support_);
    column->addLayout(support);

    // Actions: the amber notice, "Skip this version".
    auto* actions = new QHBoxLayout;
    actions->setSpacing(14);
    // The icon is a warning triangle when the model reports a failure and an info circle
    // otherwise, both in amber. Without a notice, a stretch takes its place so the skip button
    // still sits at the right.
    if (const std::optional<QString> notice = model_->notice()) {
        auto* line = new SymbolLabel(model_->failed() ? QStringLiteral("exclamationmark.triangle.fill")
                                                      : QStringLiteral("info.circle.fill"),
                                     *notice, Fonts::style(TextStyle::callout), Palette::amber(), true, body_);
        line->setObjectName(QStringLiteral("notice"));
        notice_ = line->text();
        actions->addWidget(line, 1);
    } else {
        actions->addStretch(1);
    }
    if (model_->skipShown()) {
        skip_ = plainTextButton(localized(QStringLiteral("Skip this version")), Fonts::system(13, QFont::DemiBold),
                                Palette::grey(), body_);
        skip_->setObjectName(QStringLiteral("skip"));
        connect(skip_, &QPushButton::clicked, model_, &UpdateCardModel::skip);
        actions->addWidget(skip_);
    }
    column->addLayout(actions);

    // The fade runs only on a change from hidden to visible. isVisible stays false when an
    // ancestor is hidden, and in that case no fade is started.
    if (!wasVisible_) {
        setVisible(true);
        if (isVisible()) Motion::fadeIn(this, 0.3);
    }
    wasVisible_ = true;
}

// The background is a translucent diagonal gradient, from blue at 16 % to purple at 8 %, under a 1
// pixel inner border in blue at 35 %, both with radius 22.
void UpdateCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, withAlpha(Palette::blue(), 0.16));
    g.setColorAt(1, withAlpha(Palette::purple(), 0.08));
    p.fillPath(continuousRoundedRect(r, 22), g);
    strokeContinuousRoundedRectInside(p, r, 22, QPen(withAlpha(Palette::blue(), 0.35), 1));
}

} // namespace quelm
