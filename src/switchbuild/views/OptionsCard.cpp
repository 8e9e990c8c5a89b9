/*
 * Builds the options card: a two-segment target picker, a language combo box, one toggle per
 * target and an iPhone note. User actions only write to BuildStore. The store's option, game and
 * state signals run refresh, which reads every value back into the widgets. The widgets therefore
 * always mirror the store, and no widget updates another directly.
 */
#include "switchbuild/views/OptionsCard.h"

#include "l10n/Localization.h"
#include "switchbuild/BuildStore.h"
#include "switchbuild/BuildTexts.h"
#include "ui/Palette.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

namespace {

// Caps on the width of the target picker and the language box, so neither stretches across a wide
// window.
constexpr int kPickerMaxWidth = 420;
constexpr int kLanguageMaxWidth = 300;

// Checkable segments that expand, so the two share the picker's width equally.
QPushButton* segment(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// The "segment" property picks which outer corners are rounded. The property is set on each button
// before this sheet is applied, so the selectors match when the style is first computed.
QString segmentStyle() {
    return QStringLiteral(
        "QPushButton { background: rgba(255,255,255,0.07); color: #f5f5fa; border: 1px solid "
        "rgba(255,255,255,0.14); padding: 4px 10px; }"
        "QPushButton[segment=\"first\"] { border-top-left-radius: 6px; border-bottom-left-radius: 6px; }"
        "QPushButton[segment=\"last\"] { border-top-right-radius: 6px; border-bottom-right-radius: 6px; }"
        "QPushButton:checked { background: rgba(255,255,255,0.26); font-weight: 600; }"
        "QPushButton:focus { border: 1px solid #4085ff; }"
        "QPushButton:disabled { color: rgba(245,245,250,0.4); }");
}

} // namespace

OptionsCard::OptionsCard(BuildStore& store, QWidget* parent)
    : RoundedCard(16, Palette::white05(), Palette::white10(), parent),
      store_(store) {
    setObjectName(QStringLiteral("OptionsCard"));
    setAccessibleName(localized(QStringLiteral("Options")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    column->addWidget(plainLabel(localized(QStringLiteral("Options")), styleFont(TextStyle::headline),
                                 Palette::nearWhite(), false, this));

    // The target.
    auto* targetRow = new QHBoxLayout();
    targetRow->setSpacing(10);
    QLabel* buildTitle =
        plainLabel(localized(QStringLiteral("Build")), styleFont(TextStyle::body), Palette::nearWhite(), false, this);
    targetRow->addWidget(buildTitle);
    picker_ = new QWidget(this);
    picker_->setObjectName(QStringLiteral("targetPicker"));
    picker_->setAccessibleName(localized(QStringLiteral("Build")));
    picker_->setMaximumWidth(kPickerMaxWidth);
    auto* segments = new QHBoxLayout(picker_);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    mac_ = segment(localized(QStringLiteral("Mac app")), picker_);
    ios_ = segment(localized(QStringLiteral("iPhone / iPad (.ipa)")), picker_);
    mac_->setProperty("segment", QStringLiteral("first"));
    ios_->setProperty("segment", QStringLiteral("last"));
    // An exclusive group, so checking one segment unchecks the other.
    auto* group = new QButtonGroup(picker_);
    group->setExclusive(true);
    group->addButton(mac_);
    group->addButton(ios_);
    mac_->setStyleSheet(segmentStyle());
    ios_->setStyleSheet(segmentStyle());
    segments->addWidget(mac_);
    segments->addWidget(ios_);
    // The label's buddy takes focus to the first segment.
    buildTitle->setBuddy(mac_);
    targetRow->addWidget(picker_, 1);
    targetRow->addStretch(0);
    column->addLayout(targetRow);
    // Uses clicked rather than toggled, so the setChecked calls in refresh do not write back to
    // the store.
    connect(mac_, &QPushButton::clicked, this, [this] { store_.setPlatform(Platform::mac); });
    connect(ios_, &QPushButton::clicked, this, [this] { store_.setPlatform(Platform::ios); });

    // The language and the target's switch.
    auto* optionsRow = new QHBoxLayout();
    optionsRow->setSpacing(24);
    auto* languageRow = new QHBoxLayout();
    languageRow->setSpacing(10);
    QLabel* languageTitle = plainLabel(localized(QStringLiteral("Game language")), styleFont(TextStyle::body),
                                       Palette::nearWhite(), false, this);
    languageRow->addWidget(languageTitle);
    language_ = new QComboBox(this);
    language_->setObjectName(QStringLiteral("languagePicker"));
    language_->setAccessibleName(localized(QStringLiteral("Game language")));
    language_->setMaximumWidth(kLanguageMaxWidth);
    // Each item's data holds the language code, which refresh uses to find the store's choice.
    for (const BuildLanguage& l : buildLanguages()) language_->addItem(buildLanguageLabel(l), l.code);
    languageTitle->setBuddy(language_);
    languageRow->addWidget(language_);
    optionsRow->addLayout(languageRow);
    install_ = new ToggleSwitch(localized(QStringLiteral("Install in Applications")), false, this);
    fps_ = new ToggleSwitch(localized(QStringLiteral("FPS counter on the iPhone")), false, this);
    optionsRow->addWidget(install_);
    optionsRow->addWidget(fps_);
    optionsRow->addStretch(1);
    column->addLayout(optionsRow);
    // activated fires only on a user's choice, not on the setCurrentIndex in refresh.
    connect(language_, &QComboBox::activated, this,
            [this](int index) { store_.setLanguage(language_->itemData(index).toString()); });
    connect(install_, &QAbstractButton::toggled, this, [this](bool on) { store_.setInstallToApplications(on); });
    connect(fps_, &QAbstractButton::toggled, this, [this](bool on) { store_.setShowFPS(on); });

    note_ = plainLabel(localized(QStringLiteral("Put the .ipa on your iPhone with a sideloading tool (AltStore, "
                                                "Sideloadly…). iPhone 15 Pro or newer, iOS 26 or later.")),
                       styleFont(TextStyle::caption), secondaryTextColor(), true, this);
    column->addWidget(note_);

    connect(&store_, &BuildStore::optionsChanged, this, &OptionsCard::refresh);
    connect(&store_, &BuildStore::gameChanged, this, &OptionsCard::refresh);
    connect(&store_, &BuildStore::stateChanged, this, &OptionsCard::refresh);
    refresh();
}

void OptionsCard::refresh() {
    const bool ios = store_.platform() == Platform::ios;
    mac_->setChecked(!ios);
    ios_->setChecked(ios);
    // Whether a target may be chosen depends on the loaded game, through targetPickerEnabled.
    picker_->setEnabled(targetPickerEnabled(store_.game()));
    const int index = language_->findData(store_.language());
    // A language code not in the list falls back to the first item.
    language_->setCurrentIndex(index >= 0 ? index : 0);
    install_->setChecked(store_.installToApplications());
    fps_->setChecked(store_.showFPS());
    // The install switch belongs to the Mac target; the FPS switch and the note belong to the
    // iPhone target.
    install_->setVisible(!ios);
    fps_->setVisible(ios);
    note_->setVisible(ios);
    // Disabling the card disables every child for as long as a build runs.
    setEnabled(!store_.isBuilding());
}

} // namespace quelm
