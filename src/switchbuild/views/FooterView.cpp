/*
 * Builds the footer row of the build page: the nxnative checkout path, an update badge, a button
 * to choose another folder and a button to update the checkout now. NxUpdateBadge turns one
 * NxUpdateStatus into a symbol or spinner, a caption, a tooltip and an accessible name. FooterView
 * keeps no state of its own beyond its widgets. Every store signal it listens to runs refresh,
 * which reads the tool path, the update status and the build state back from BuildStore and passes
 * the status on to the badge. Choosing a folder runs an asynchronous open panel whose answer goes
 * to the store.
 */
#include "switchbuild/views/FooterView.h"

#include "l10n/Localization.h"
#include "platform/OpenPanel.h"
#include "platform/TextFormat.h"
#include "switchbuild/BuildTexts.h"
#include "ui/Palette.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace quelm {

namespace {
// Seconds of the fade that setStatus plays each time the status really changes.
constexpr double kBadgeFadeSeconds = 0.2;
// The system colours of the badge's symbols.
QColor systemGreen() { return sRGBColor(0.196, 0.843, 0.294); }
QColor systemBlue() { return sRGBColor(0.039, 0.518, 1.0); }
QColor systemOrange() { return sRGBColor(1.0, 0.624, 0.039); }
} // namespace

// ---- NxUpdateBadge

NxUpdateBadge::NxUpdateBadge(const NxUpdateStatus& status, QWidget* parent)
    : QWidget(parent),
      status_(status) {
    setObjectName(QStringLiteral("NxUpdateBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    // Starts as the green checkmark; refresh replaces the symbol and colour to suit the status
    // kind.
    symbol_ = new SymbolView(QStringLiteral("checkmark.circle.fill"), 12, systemGreen(), 0, this);
    spinner_ = new ProgressSpinner(10, this);
    text_ = plainLabel(QString(), styleFont(TextStyle::caption), secondaryTextColor(), false, this);
    row->addWidget(symbol_);
    row->addWidget(spinner_);
    row->addWidget(text_);
    // The first status is shown without the fade that setStatus adds.
    refresh();
}

void NxUpdateBadge::setStatus(const NxUpdateStatus& status) {
    // FooterView::refresh calls this on every store signal, including ones unrelated to the
    // update. This check keeps those calls from re-laying out the badge and replaying the fade.
    if (status_ == status) return;
    status_ = status;
    refresh();
    Motion::fadeIn(this, kBadgeFadeSeconds);
}

QString NxUpdateBadge::text() const { return text_->text(); }

// Returns the same message refresh puts in the tooltip: only the updated and failed kinds have
// one, and every other kind gets an empty string.
QString NxUpdateBadge::textToolTip() const {
    return status_.kind == NxUpdateStatus::Kind::updated || status_.kind == NxUpdateStatus::Kind::failed ? status_.text
                                                                                                         : QString();
}

void NxUpdateBadge::refresh() {
    using Kind = NxUpdateStatus::Kind;
    QString text;
    QString tip;
    // Removes any glow left from an earlier status; only the updated case installs a new one
    // below.
    symbol_->setGraphicsEffect(nullptr);
    switch (status_.kind) {
    case Kind::upToDate:
        symbol_->setSymbol(QStringLiteral("checkmark.circle.fill"), systemGreen());
        // Reads status_.date without a check, so an upToDate status must carry a date.
        text = format(localized(QStringLiteral("Up to date · checked %@")), nxUpdateDateText(*status_.date));
        break;
    case Kind::updated: {
        symbol_->setSymbol(QStringLiteral("arrow.down.circle.fill"), systemBlue());
        // The effect is parented to the symbol. It draws a 6-pixel blur with no offset in
        // half-transparent blue, which makes a halo around the arrow rather than a shadow.
        auto* glow = new QGraphicsDropShadowEffect(symbol_);
        glow->setBlurRadius(6);
        glow->setOffset(0, 0);
        QColor blue = systemBlue();
        blue.setAlphaF(0.5f);
        glow->setColor(blue);
        symbol_->setGraphicsEffect(glow);
        text = format(localized(QStringLiteral("Updated %@")), nxUpdateDateText(*status_.date));
        tip = status_.text;
        break;
    }
    case Kind::failed:
        symbol_->setSymbol(QStringLiteral("exclamationmark.triangle.fill"), systemOrange());
        text = localized(QStringLiteral("Update failed"));
        tip = status_.text;
        break;
    // Checking shows the spinner instead of a symbol. Idle sets no text, so the label, symbol and
    // spinner are all hidden and the badge shows nothing.
    case Kind::checking: text = localized(QStringLiteral("Checking for updates…")); break;
    case Kind::idle: break;
    }
    symbol_->setVisible(status_.kind == Kind::upToDate || status_.kind == Kind::updated ||
                        status_.kind == Kind::failed);
    spinner_->setVisible(status_.kind == Kind::checking);
    text_->setVisible(!text.isEmpty());
    text_->setText(text);
    setPlainToolTip(text_, tip);
    // With a tip, both parts are joined, for example "Update failed: " followed by the failure
    // message.
    setAccessibleName(tip.isEmpty() ? text : text + QStringLiteral(": ") + tip);
    // The size policy is fixed, so the badge must resize itself when the text or the visible parts
    // change.
    adjustSize();
}

// ---- FooterView

FooterView::FooterView(BuildStore& store, QWidget* parent)
    : QWidget(parent),
      store_(store) {
    setObjectName(QStringLiteral("FooterView"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(10);
    const QFont callout = styleFont(TextStyle::callout);
    row->addWidget(new SymbolView(QStringLiteral("shippingbox"), 12, secondaryTextColor(), 0, this));
    row->addWidget(plainLabel(QStringLiteral("nxnative:"), callout, secondaryTextColor(), false, this));
    // Elided in the middle so both the start and the end of a long path stay readable. The stretch
    // of 1 gives this label all the spare width in the row.
    path_ = new ElidedLabel(QString(), Qt::ElideMiddle, monospacedFont(TextStyle::caption), Palette::nearWhite(), this);
    path_->setObjectName(QStringLiteral("toolPath"));
    row->addWidget(path_, 1);
    badge_ = new NxUpdateBadge(store_.nxUpdate(), this);
    row->addWidget(badge_);
    choose_ = new QPushButton(localized(QStringLiteral("Choose…")), this);
    choose_->setFont(callout);
    styleBorderedButton(choose_);
    row->addWidget(choose_);
    // The button's text is set by refresh, since it depends on whether a check is running.
    update_ = new QPushButton(this);
    update_->setFont(callout);
    styleBorderedButton(update_);
    // The spinner is laid out inside the button. While checking, refresh blanks the text so only
    // the spinner shows.
    auto* inside = new QHBoxLayout(update_);
    inside->setContentsMargins(0, 0, 0, 0);
    updateSpinner_ = new ProgressSpinner(12, update_);
    inside->addWidget(updateSpinner_, 0, Qt::AlignCenter);
    row->addWidget(update_);
    connect(choose_, &QPushButton::clicked, this, &FooterView::chooseFolder);
    connect(update_, &QPushButton::clicked, this, &FooterView::updateNow);
    // All four signals run the same full refresh, so the footer never depends on which of them
    // fired.
    connect(&store_, &BuildStore::nxnativePathChanged, this, &FooterView::refresh);
    connect(&store_, &BuildStore::nxUpdateChanged, this, &FooterView::refresh);
    connect(&store_, &BuildStore::stateChanged, this, &FooterView::refresh);
    connect(&store_.deps(), &DependencyChecker::itemsChanged, this, &FooterView::refresh);
    refresh();
}

QString FooterView::pathText() const { return path_->text(); }

// Uses isHidden rather than isVisible, so the answer reflects the spinner's own flag even while
// the footer itself is not on screen.
bool FooterView::updateShowsProgress() const { return !updateSpinner_->isHidden(); }

void FooterView::refresh() {
    // Without a tool path, the label reads "not found", the badge is hidden and the update button
    // is disabled.
    const std::optional<QString> tool = store_.nxnativeURL();
    path_->setText(tool ? *tool : localized(QStringLiteral("not found")));
    badge_->setVisible(tool.has_value());
    badge_->setStatus(store_.nxUpdate());
    const bool checking = store_.nxUpdate().kind == NxUpdateStatus::Kind::checking;
    const QString title = localized(QStringLiteral("Update nxnative"));
    update_->setText(checking ? QString() : title);
    update_->setAccessibleName(checking ? localized(QStringLiteral("Checking for updates…")) : title);
    // Keeps the button from shrinking to nothing when its text is emptied during a check, leaving
    // room for the 12-point spinner.
    update_->setMinimumWidth(checking ? 44 : 0);
    updateSpinner_->setVisible(checking);
    // The button is enabled only when a tool was found, no build is running and no check is under
    // way.
    update_->setEnabled(tool && !store_.isBuilding() && !checking);
}

void FooterView::chooseFolder() {
    OpenPanel::Request request;
    request.message = localized(QStringLiteral("Choose the nxnative folder (the one containing “scripts”)"));
    request.canChooseFiles = false;
    request.canChooseFolders = true;
    // The panel answers later. The QPointer becomes null if the footer was destroyed meanwhile,
    // and the callback then does nothing.
    QPointer<FooterView> self = this;
    OpenPanel::shared().run(request, [self](std::optional<QString> path) {
        // A cancelled panel (nullopt) and an empty path are both ignored.
        if (!self || !path || path->isEmpty()) return;
        self->store_.useToolFolder(*path);
    });
}

void FooterView::updateNow() { store_.updateNxnative(true); }

} // namespace quelm
