/*
 * Shows a game's "Updates & DLC" card from an AddOnsCardModel it owns. Each changed signal tears
 * down and rebuilds the whole content widget, then opens, replaces or closes the window-modal
 * update-or-DLC question to match the model. Dragged URLs outline the card, and a drop or the
 * Choose… button hands work to the model, which reports back through changed. When the model says
 * the card isn't drawn, the card shrinks to 0×0, has no accessible name and paints nothing.
 */
#include "emulators/views/AddOnsCard.h"

#include "emulators/views/CardParts.h"
#include "l10n/Localization.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Cards.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/Pill.h"
#include "ui/views/ProgressSpinner.h"
#include "ui/views/Tag.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

namespace {

QPushButton* addOnsCardMakePill(const QString& title, const QString& symbol, QWidget* parent) {
    auto* button = new QPushButton(parent);
    setLabel(button, LocalizedLabel{title, symbol});
    PillButtonStyle::apply(button, false);
    return button;
}

// The local files a drag carries.
QStringList droppedPaths(const QMimeData* mime) {
    QStringList paths;
    if (!mime) return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    return paths;
}

} // namespace

// The model is a child of the card and is destroyed with it.
AddOnsCard::AddOnsCard(const GameEntry& game, const QColor& accent, QWidget* parent)
    : QWidget(parent),
      model_(new AddOnsCardModel(game, this)),
      accent_(accent) {
    setAccessibleRole(this, QAccessible::Grouping);
    setAcceptDrops(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Every model change rebuilds first, then syncs the question. The constructor itself only
    // rebuilds, so a question that is already pending shows only after the next change.
    connect(model_, &AddOnsCardModel::changed, this, [this] {
        rebuild();
        syncQuestion();
    });
    rebuild();
}

void AddOnsCard::rebuild() {
    // Deleting content_ deletes every child widget, buttons included. chooseButton_ and
    // openButton_ are QPointers, so they read null afterwards unless they are recreated below.
    delete content_;
    content_ = nullptr;
    if (!model_->drawn()) {
        // setFixedSize pins both the minimum and maximum size; the drawn path below resets both.
        setFixedSize(0, 0);
        setAccessibleName(QString());
        return;
    }
    setAccessibleName(localized(QStringLiteral("Updates & DLC")));
    const AddOnsCardModel& m = *model_;
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    // 1. Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new Disc(Disc::Content::symbol, QStringLiteral("shippingbox.fill"), 16, QFont::Bold, 36,
                               withAlpha(accent_, 0.2), accent_, content_),
                      0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(makeTextLabel(localized(QStringLiteral("Updates & DLC")), Fonts::system(17, QFont::Bold),
                                    Palette::nearWhite(), false, content_));
    titles->addWidget(
        makeWrappingLabel(m.subtitle(), Fonts::style(TextStyle::caption, QFont::DemiBold), Palette::grey(), content_));
    header->addLayout(titles, 1);
    // The button exists only when the model has an app to open; otherwise openButton_ stays null
    // after the rebuild.
    if (m.openableApp()) {
        openButton_ = addOnsCardMakePill(format(localized(QStringLiteral("Open %@")), m.emulatorName()),
                                         QStringLiteral("arrow.up.forward.app"), content_);
        connect(openButton_, &QPushButton::clicked, model_, &AddOnsCardModel::openEmulator);
        header->addWidget(openButton_, 0, Qt::AlignVCenter);
    }
    if (m.acceptsItems()) {
        chooseButton_ = addOnsCardMakePill(QString(), QString(), content_);
        setLabel(chooseButton_, localizedLabel(QStringLiteral("Choose…"), QStringLiteral("plus")));
        // Disabled while the model is busy; the next changed signal rebuilds it with the new
        // state.
        chooseButton_->setEnabled(!m.busy());
        connect(chooseButton_, &QPushButton::clicked, model_, &AddOnsCardModel::choose);
        header->addWidget(chooseButton_, 0, Qt::AlignVCenter);
    }
    column->addLayout(header);

    // 2. What is installed, for shadPS4 games (read again at each change).
    if (m.choosesFolders()) {
        const AddOnsCardModel::Installed installed = m.installed();
        auto* tags = new QHBoxLayout;
        tags->setSpacing(10);
        // Present items get a green tag with a check, missing ones a faint white tag with a minus.
        const auto tag = [this](const QString& text, bool present) {
            return new Tag(text, present ? withAlpha(Palette::green(), 0.2) : withAlpha(Qt::white, 0.08),
                           present ? Palette::green() : Palette::grey(),
                           present ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("minus.circle"),
                           content_);
        };
        // The update tag counts as present when installed.update holds a value, and the DLC tag
        // when the list isn't empty. Each DLC's title follows on its own line.
        tags->addWidget(tag(AddOnsCardModel::updateTagText(installed), installed.update.has_value()));
        tags->addWidget(tag(AddOnsCardModel::dlcTagText(installed), !installed.dlc.isEmpty()));
        tags->addStretch(1);
        column->addLayout(tags);
        for (const ShadPS4::InstalledDLC& dlc : installed.dlc)
            column->addWidget(makeWrappingLabel(QStringLiteral("• ") + dlc.title, Fonts::style(TextStyle::caption),
                                                Palette::grey(), content_));
    }

    // 3. The help lines.
    auto* lines = new QVBoxLayout;
    lines->setSpacing(6);
    const QStringList steps = m.steps();
    // The index passed is zero-based.
    for (int i = 0; i < steps.size(); ++i)
        lines->addWidget(makeNumberedRow(i, steps[i], accent_, 20, 11, Fonts::style(TextStyle::callout), 8, content_));
    column->addLayout(lines);

    // 4. Progress, 5. the last result.
    if (m.busy()) {
        auto* busy = new QHBoxLayout;
        busy->setSpacing(10);
        busy->addWidget(new ProgressSpinner(14, content_), 0, Qt::AlignVCenter);
        busy->addWidget(makeWrappingLabel(*m.busy(), Fonts::style(TextStyle::callout), Palette::nearWhite(), content_),
                        1);
        column->addLayout(busy);
    }
    if (m.message()) {
        // Amber with a warning triangle for an error, green with a check for success.
        const QColor colour = m.error() ? Palette::amber() : Palette::green();
        auto* result = new QHBoxLayout;
        result->setSpacing(6);
        result->addWidget(makeSymbol(m.error() ? QStringLiteral("exclamationmark.triangle.fill")
                                               : QStringLiteral("checkmark.circle.fill"),
                                     14, colour, content_),
                          0, Qt::AlignTop);
        auto* text =
            makeWrappingLabel(*m.message(), Fonts::style(TextStyle::callout, QFont::DemiBold), colour, content_);
        text->setObjectName(QStringLiteral("addOnsMessage"));
        result->addWidget(text, 1);
        column->addLayout(result);
    }
    // Undoes the 0×0 fixed size that a hidden state may have set.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // As high as its wrapped message needs at its width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    content_->show();
    update();
}

void AddOnsCard::syncQuestion() {
    const std::optional<QString>& folder = model_->askKind();
    if (!folder) {
        // With no folder to ask about, the open box is forgotten before it is closed. Its finished
        // handler then sees that question_ no longer matches, and doesn't answer.
        if (question_) {
            QMessageBox* box = question_;
            question_ = nullptr;
            box->close();
        }
        return;
    }
    // Closing the old box runs its finished handler now. That handler returns without answering
    // when the model is asking about a different folder.
    if (question_) question_->close(); // a second undecided folder replaces the first
    auto* box =
        new QMessageBox(QMessageBox::Question, localized(QStringLiteral("Is this an update or a DLC?")),
                        localized(QStringLiteral("Is this an update or a DLC?")), QMessageBox::Cancel, window());
    // Deleted when closed, which nulls the QPointer question_.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setInformativeText(
        format(localized(QStringLiteral("Quelm couldn't tell from “%@”.")), QFileInfo(*folder).fileName()));
    QPushButton* update = box->addButton(localized(QStringLiteral("It’s an update")), QMessageBox::AcceptRole);
    QPushButton* dlc = box->addButton(localized(QStringLiteral("It’s a DLC")), QMessageBox::AcceptRole);
    question_ = box;
    const QString asked = *folder;
    // asked is captured so that a stale answer about an earlier folder is dropped.
    connect(box, &QMessageBox::finished, this, [this, box, update, dlc, asked] {
        if (question_ != box) return; // replaced or closed by the card itself
        question_ = nullptr;
        if (model_->askKind() != asked) return;
        // Cancel or closing the box leaves kind empty, and that empty answer still goes to
        // answerKind.
        std::optional<ShadPS4::AddOnKind> kind;
        if (box->clickedButton() == update) kind = ShadPS4::AddOnKind::update;
        if (box->clickedButton() == dlc) kind = ShadPS4::AddOnKind::dlc;
        model_->answerKind(kind);
    });
    // Window-modal and shown with open(), so there is no nested event loop; the answer arrives
    // through finished.
    box->open();
}

void AddOnsCard::setTargeted(bool on) {
    // Repaints only when the state flips.
    if (targeted_ == on) return;
    targeted_ = on;
    update();
}

void AddOnsCard::paintEvent(QPaintEvent*) {
    if (!model_->drawn()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCardBackground(p, QRectF(rect()), accent_);
    if (targeted_) {
        // The dashed outline shows for every drag over the card, also where drops are refused.
        QPen pen(Qt::white, 2.5);
        // Dash lengths are in pen widths. At the 2.5 px pen, 8/2.5 = 3.2 widths gives 8 px dashes,
        // and 6/2.5 = 2.4 widths gives 6 px gaps.
        pen.setDashPattern({8 / 2.5, 6 / 2.5});
        strokeContinuousRoundedRectInside(p, QRectF(rect()), 22, pen);
    }
}

void AddOnsCard::dragEnterEvent(QDragEnterEvent* event) {
    // Hidden cards and drags without URLs get no outline at all.
    if (!model_->drawn() || !event->mimeData()->hasUrls()) return event->ignore();
    setTargeted(true);
    event->acceptProposedAction();
}

void AddOnsCard::dragMoveEvent(QDragMoveEvent* event) {
    // Checked on every move, so acceptance follows the model even if it changes mid-drag.
    if (model_->acceptsItems())
        event->acceptProposedAction();
    else
        event->ignore(); // outlined, but a drop here does nothing
}

void AddOnsCard::dragLeaveEvent(QDragLeaveEvent*) { setTargeted(false); }

void AddOnsCard::dropEvent(QDropEvent* event) {
    // The outline is cleared first, so it goes away even for a refused drop.
    setTargeted(false);
    if (!model_->acceptsItems()) return event->ignore();
    event->acceptProposedAction();
    // Only local file paths reach the model, and the list may be empty.
    model_->handleAll(droppedPaths(event->mimeData()));
}

} // namespace quelm
