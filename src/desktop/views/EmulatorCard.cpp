/*
 * Builds one emulator's card from facts read once at construction and the buttons derived from
 * them: a header with icon, name and status, the console list, an optional install road, the path,
 * a shadPS4 note, a hidden message line, then two button rows built from the same buttons. On each
 * resize, chooseRow shows either the wrapping full row or the single-line compact one. Every click
 * goes through run by its action; locate, forget and a successful shadPS4 install call onChange so
 * the page looks again. restart lets the page keep the card while its facts are unchanged, and
 * shadPS4's card follows the shared installer's signals.
 */
#include "desktop/views/EmulatorCard.h"

#include "desktop/views/EssentialsParts.h"

#include "emulators/EmulatorLookup.h"
#include "emulators/ShadPS4Install.h"
#include "l10n/Localization.h"
#include "platform/Browser.h"
#include "platform/Files.h"
#include "platform/OpenPanel.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/FlowLayout.h"
#include "ui/views/Pill.h"
#include "ui/views/TextLabel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

namespace {

// A card not installed gets the faint white border; every other state gets green at half opacity.
QColor stateBorder(EmulatorCardState state) {
    if (state == EmulatorCardState::notInstalled) return Palette::white10();
    QColor c = Palette::green();
    c.setAlphaF(0.5);
    return c;
}

} // namespace

// Splits on the " · " separator, makes each name unbreakable, and joins again with the same
// separator, so only the separator's own spaces stay places where a line may break; an empty input
// comes back empty.
QString unbreakableNames(const QString& names) {
    QStringList out;
    for (QString name : names.split(QStringLiteral(" · "))) {
        // No line break at a space or after a hyphen inside a name ("Game Gear", "TurboGrafx-16"); a slash
        // stands between spaces ("Genesis / Mega Drive").
        name.replace(QLatin1Char(' '), QChar(0x00A0));
        // U+2011 is the non-breaking hyphen: it looks like a hyphen, but a line may not break
        // after it.
        name.replace(QLatin1Char('-'), QChar(0x2011));
        out << name;
    }
    return out.join(QStringLiteral(" · "));
}

// buttons_ is initialised from facts_, which works because facts_ is declared before buttons_ in
// the class. def_ is a reference, so the descriptor must outlive the card. The RoundedCard's
// colours are set again at once with the state's border.
EmulatorCard::EmulatorCard(const EmulatorDescriptor& def, ShadPS4::Installer& installer, AppIcons& icons,
                           std::function<void()> onChange, QWidget* parent)
    : RoundedCard(20, Palette::white05(), std::nullopt, parent),
      def_(def),
      installer_(installer),
      onChange_(std::move(onChange)),
      facts_(emulatorCardFacts(def)),
      buttons_(emulatorCardButtons(def, facts_)) {
    setObjectName(QStringLiteral("EmulatorCard.") + def.id);
    setAccessibleName(def.name);
    setColors(Palette::white05(), stateBorder(facts_.state));
    setMinimumHeight(170);
    setMinimumWidth(300);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto* header = new QHBoxLayout();
    header->setSpacing(10);
    icon_ = new AppIconView(facts_.app, 40, icons, this);
    header->addWidget(icon_);
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    auto* name = plainLabel(def.name, Fonts::style(TextStyle::headline), Palette::nearWhite(), false, this);
    name->setObjectName(QStringLiteral("name"));
    names->addWidget(name);
    // The same split as the border: amber for not installed, green for any other state.
    const QColor statusColor = facts_.state == EmulatorCardState::notInstalled ? Palette::amber() : Palette::green();
    auto* status = plainLabel(facts_.status, Fonts::style(TextStyle::caption, QFont::Bold), statusColor, false, this);
    status->setObjectName(QStringLiteral("status"));
    names->addWidget(status);
    header->addLayout(names);
    header->addStretch(1);
    column->addLayout(header);

    // Every console, on as many lines as the list takes (RetroArch's seventeen too), a line breaking only
    // between two names.
    auto* consoles =
        plainLabel(unbreakableNames(facts_.consoles), Fonts::style(TextStyle::caption), Palette::grey(), true, this);
    consoles->setObjectName(QStringLiteral("consoles"));
    // Screen readers get the plain list, not the text with no-break spaces and hyphens put in.
    consoles->setAccessibleName(facts_.consoles);
    column->addWidget(consoles);
    // The install road is shown only when the facts carry one, and it can be selected so it can be
    // copied.
    if (!facts_.installRoad.isEmpty()) {
        auto* road = plainLabel(facts_.installRoad, Fonts::style(TextStyle::caption), Palette::grey(), true, this);
        road->setObjectName(QStringLiteral("installRoad"));
        road->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(road);
    }

    // Elided in the middle, so both the start of the path and the application's name at its end
    // stay visible.
    if (facts_.app) {
        auto* path =
            new ElidedLabel(*facts_.app, Qt::ElideMiddle, monospacedFont(TextStyle::caption2), Palette::grey(), this);
        path->setObjectName(QStringLiteral("path"));
        column->addWidget(path);
    }
    if (def.id == EmulatorID::shadps4) {
        // The note depends on whether the application was found: once found, it tells where
        // shadPS4 opens; otherwise, how it gets installed.
        const QString line = facts_.app
                                 ? localized(QStringLiteral("No window of its own: it opens when a PS4 game starts."))
                                 : localized(QStringLiteral("Quelm installs it for you (it has no installer of its "
                                                            "own). Needs macOS 26 or newer."));
        column->addWidget(plainLabel(line, Fonts::style(TextStyle::caption), Palette::grey(), true, this));
    }
    // The message line starts empty and hidden; showMessage shows it only while installError_
    // holds a value.
    message_ = plainLabel(QString(), Fonts::style(TextStyle::caption), Palette::amber(), true, this);
    message_->setObjectName(QStringLiteral("message"));
    message_->hide();
    column->addWidget(message_);
    column->addStretch(1);

    // Both rows are built up front from the same buttons_, so each button exists twice; chooseRow
    // only toggles which row is visible. The compact row starts hidden to match compact_ starting
    // false.
    fullRow_ = makeRow(false);
    compactRow_ = makeRow(true);
    column->addWidget(fullRow_);
    column->addWidget(compactRow_);
    compactRow_->hide();

    if (def.id == EmulatorID::shadps4) {
        // The install goes on when the page is made anew: the card shows where it stands.
        connect(&installer_, &ShadPS4::Installer::changed, this, [this] { followInstaller(); });
        connect(&installer_, &ShadPS4::Installer::finished, this, [this](const std::optional<QString>& error) {
            // A failed finish does not call onChange; the error reaches the message line through
            // followInstaller, which reads installer_.error().
            if (!error && onChange_) onChange_(); // installed: the page looks again
        });
        // A card made while an install runs starts with its Install buttons disabled and showing
        // the spinner.
        if (installer_.busy()) setInstalling(true);
    }
}

// setInstalling runs only when busy() differs from installing_, so a repeated changed signal never
// adds a second spinner. The installer's error is copied each time, and the message line is shown
// or hidden from it.
void EmulatorCard::followInstaller() {
    if (installer_.busy() != installing_) setInstalling(installer_.busy());
    installError_ = installer_.error();
    showMessage();
}

EmulatorCard::~EmulatorCard() = default;

// The facts are read again and compared with the stored ones; if they differ, nothing is touched
// and the caller makes a new card. Otherwise the message is cleared, shadPS4's install state is
// brought in line with the installer, and the icon is asked for again.
bool EmulatorCard::restart() {
    if (emulatorCardFacts(def_) != facts_) return false;
    installError_.reset();
    showMessage();
    if (def_.id == EmulatorID::shadps4 && installer_.busy() != installing_) setInstalling(installer_.busy());
    icon_->lookAgain();
    return true;
}

// The compact row is a plain one-line box with a trailing stretch; the full row is a FlowLayout.
// Both use 8 points between buttons, the same 8 that chooseRow uses when it measures the full row.
QWidget* EmulatorCard::makeRow(bool compact) {
    auto* row = new QWidget(this);
    // The full row goes on on a second line where the card is too narrow for it on one.
    QLayout* layout = compact ? static_cast<QLayout*>(new QHBoxLayout(row)) : new FlowLayout(row, 8);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const EmulatorCardButton& b : buttons_) {
        auto* button = new QPushButton(row);
        PillButtonStyle::apply(button, b.primary);
        // A button shows only its symbol when it has no title, or when it is compact-aware and
        // sits in the compact row. Its accessible name is then the tooltip if there is one, else
        // the title.
        const bool symbolOnly = b.title.isEmpty() || (compact && b.compactAware);
        if (symbolOnly) {
            setLabel(button, LocalizedLabel{QString(), b.symbol});
            button->setAccessibleName(b.toolTip.isEmpty() ? b.title : b.toolTip);
        } else if (b.action == EmulatorCardAction::installShadPS4) {
            setLabel(button, LocalizedLabel{b.title, b.symbol});
        } else {
            button->setText(b.title);
            button->setAccessibleName(b.title);
        }
        if (!b.toolTip.isEmpty()) setPlainToolTip(button, b.toolTip);
        // The action stored on the button lets setInstalling find the Install buttons, and lets
        // the page put focus back on the same action in a card made anew.
        button->setProperty("cardAction", int(b.action));
        // A row made while an install runs starts with its Install button disabled.
        if (b.action == EmulatorCardAction::installShadPS4) button->setEnabled(!installing_);
        // Every card has its "Locate…" and "Website": each is read with its emulator's name.
        setAccessibleLabelledBy(button, findChild<QLabel*>(QStringLiteral("name")));
        if (b.toolTip.isEmpty()) button->setAccessibleDescription(def_.name);
        // The action is captured by value, so each button runs its own action.
        connect(button, &QPushButton::clicked, this, [this, action = b.action] { run(action); });
        layout->addWidget(button);
    }
    // Only the compact row's QHBoxLayout gets a trailing stretch; the cast fails for the
    // FlowLayout.
    if (auto* box = qobject_cast<QHBoxLayout*>(layout)) box->addStretch(1);
    return row;
}

// Direct children only, in their order of creation, taken from whichever row compact_ says is on
// show.
QList<QPushButton*> EmulatorCard::buttons() const {
    QWidget* row = compact_ ? compactRow_ : fullRow_;
    return row->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
}

void EmulatorCard::resizeEvent(QResizeEvent* event) {
    RoundedCard::resizeEvent(event);
    chooseRow();
}

void EmulatorCard::chooseRow() {
    // The full row when it fits the card's inner width on one line or two, else the compact one: the
    // buttons keep their words wherever two lines hold them.
    const int room = width() - 32;
    int lines = 1;
    int used = 0;
    bool tooWide = false;
    for (QPushButton* b : fullRow_->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        const int w = b->sizeHint().width();
        tooWide = tooWide || w > room;
        if (used > 0 && used + 8 + w > room) {
            ++lines;
            used = w;
        } else {
            used += (used > 0 ? 8 : 0) + w;
        }
    }
    const bool compact = tooWide || lines > 2;
    // Visibility changes only when the choice flips, not on every resize.
    if (compact == compact_) return;
    compact_ = compact;
    fullRow_->setVisible(!compact_);
    compactRow_->setVisible(compact_);
}

void EmulatorCard::run(EmulatorCardAction action) {
    switch (action) {
    case EmulatorCardAction::website:
    case EmulatorCardAction::shadPS4Website: {
        // The website is parsed strictly and opened only when Browser accepts it as a web address;
        // otherwise the click does nothing.
        const QUrl url(def_.website, QUrl::StrictMode);
        if (Browser::isWebAddress(url)) Browser::shared().openURL(url);
        break;
    }
    case EmulatorCardAction::open:
        // Open does nothing while no application path is known.
        if (facts_.app) Emulators::lookup().openApplication(*facts_.app);
        break;
    case EmulatorCardAction::installShadPS4: installShadPS4(); break;
    case EmulatorCardAction::openShadPS4Folder: openShadPS4Folder(); break;
    case EmulatorCardAction::locate: locate(); break;
    case EmulatorCardAction::forget: forget(); break;
    }
}

// The panel answers later, so the callback captures a guarded pointer to the card, the
// descriptor's address and a copy of onChange, rather than the card itself. It keeps working after
// the card is deleted, as long as the descriptor lives.
void EmulatorCard::locate() {
    OpenPanel::Request request;
    request.message = format(localized(QStringLiteral("Choose the %@ app")), def_.name);
    // Where AppImages are usually kept, when the user has that folder; else the home folder.
    const QString applications = Files::underHome(QStringLiteral("Applications"));
    // Falls back to the home folder when the Applications folder under home is not a directory.
    request.startFolder = QFileInfo(applications).isDir() ? applications : Files::homeFolder();
    request.canChooseFiles = true;
    request.canChooseFolders = false;
    request.packagesAsItems = true;
    QPointer<EmulatorCard> self(this);
    const EmulatorDescriptor* def = &def_;
    std::function<void()> onChange = onChange_;
    OpenPanel::shared().run(request, [self, def, onChange](std::optional<QString> path) {
        // A cancelled panel gives no path, and nothing happens.
        if (!path) return;
        // The page may have been rebuilt while the panel was open: the choice is stored all the same,
        // and only a card still on screen shows a problem.
        if (const std::optional<QString> problem = locateEmulator(*def, *path)) {
            if (self) {
                self->installError_ = problem;
                self->showMessage();
            }
            return;
        }
        if (onChange) onChange();
    });
}

void EmulatorCard::forget() {
    // The emulator is forgotten first, so the page's new look through onChange no longer sees it.
    forgetEmulator(def_);
    if (onChange_) onChange_();
}

void EmulatorCard::installShadPS4() {
    // A second press during an install is ignored, in addition to the button being disabled.
    if (installing_) return;
    installer_.installLatest();
}

// While a request runs, the Install buttons show a small progress indicator instead of their label
// and cannot be pressed.
void EmulatorCard::setInstalling(bool on) {
    // All descendant buttons are searched, so the Install button in both the full and compact rows
    // follows.
    installing_ = on;
    for (QPushButton* b : findChildren<QPushButton*>()) {
        if (b->property("cardAction").toInt() != int(EmulatorCardAction::installShadPS4)) continue;
        b->setEnabled(!on);
        if (on) {
            // The pill keeps its size; the indicator sits in its middle instead of the label.
            b->setMinimumWidth(b->width());
            setLabel(b, LocalizedLabel{QStringLiteral(" "), QString()});
            auto* spinner = new ProgressSpinner(14, b);
            spinner->setObjectName(QStringLiteral("installSpinner"));
            spinner->move((b->width() - spinner->sizeHint().width()) / 2,
                          (b->height() - spinner->sizeHint().height()) / 2);
            spinner->show();
        } else {
            setLabel(b, LocalizedLabel{localized(QStringLiteral("Install")), QStringLiteral("arrow.down.circle.fill")});
            delete b->findChild<ProgressSpinner*>(QStringLiteral("installSpinner"));
        }
        // The accessible name stays "Install" in both states, since the visible label becomes
        // blank while the install runs.
        b->setAccessibleName(localized(QStringLiteral("Install")));
    }
}

// The text and the visibility both come from installError_; an empty optional clears and hides the
// line.
void EmulatorCard::showMessage() {
    message_->setText(installError_.value_or(QString()));
    message_->setVisible(installError_.has_value());
}

} // namespace quelm
