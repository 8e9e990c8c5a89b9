/*
 * Builds the Games page, a small "Soon" capsule label, and the Appearance page that uses it. The
 * Games page reads the default quality preset and the 60 FPS default from the stored settings
 * once, when it is made, and writes each change straight back to them. There is no apply step. The
 * quality row's detail line comes from qualityDetail and is kept in step with the choice by the
 * setter given to settingsChoice. The Appearance page only shows rows whose control is the
 * capsule, so nothing on it changes a setting.
 */
#include "settings/views/SettingsGames.h"

#include "l10n/Localization.h"
#include "library/GameEntry.h"
#include "settings/SettingsValues.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/SettingsRows.h"
#include "ui/views/Theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace quelm {

QString SettingsGames::qualityDetail(QualityPreset preset) {
    switch (preset) {
    case QualityPreset::minimum: return localized(QStringLiteral("Runs on any Mac"));
    case QualityPreset::medium: return localized(QStringLiteral("Sharp, for most Macs"));
    case QualityPreset::maximum: return localized(QStringLiteral("The best picture, for powerful Macs"));
    }
    // Reached only if the preset matches none of the three cases; the detail line is then empty.
    return {};
}

SettingsGames::SettingsGames(QWidget* parent)
    : QWidget(parent),
      quality_(defaultQualityPreset()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new SettingsNote(localized(QStringLiteral(
        "Used by every game whose settings you never changed. Each game can still have its own, on its page or on "
        "its “Ready to play” screen."))));

    const ChoiceOptions<QualityPreset> presets{{QualityPreset::minimum, localized(QStringLiteral("Minimum"))},
                                               {QualityPreset::medium, localized(QStringLiteral("Medium"))},
                                               {QualityPreset::maximum, localized(QStringLiteral("Maximum"))}};
    // The setter keeps three things in step: the page's copy, the stored default and the row's
    // detail line. qualityRow_ is only assigned after this call, so the setter relies on not being
    // invoked before then.
    choice_ = settingsChoice<QualityPreset>(presets, {[this] { return quality_; },
                                                      [this](const QualityPreset& preset) {
                                                          quality_ = preset;
                                                          setDefaultQualityPreset(preset);
                                                          qualityRow_->setDetail(qualityDetail(preset));
                                                      }});
    choice_->setObjectName(QStringLiteral("quality"));
    choice_->setAccessibleName(localized(QStringLiteral("Default quality")));
    qualityRow_ = new SettingsRow(localized(QStringLiteral("Default quality")), qualityDetail(quality_), choice_);
    column->addWidget(qualityRow_);

    const QString fpsTitle = localized(QStringLiteral("60 FPS by default"));
    fps_ = new SwitchToggle(default60FPS(), fpsTitle);
    fps_->setObjectName(QStringLiteral("fps60"));
    // Each flip is stored at once; the page keeps no copy of this value.
    connect(fps_, &QAbstractButton::toggled, this, [](bool on) { setDefault60FPS(on); });
    column->addWidget(new SettingsRow(
        fpsTitle,
        localized(QStringLiteral(
            "When a 60 FPS patch exists for the game (PS3, PS4, Switch). Some games run too fast or stutter with it.")),
        fps_));
}

SoonTag::SoonTag(QWidget* parent)
    : QLabel(localized(QStringLiteral("Soon")), parent) {
    setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleName(text());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SoonTag::sizeHint() const {
    // The width is 12 points of padding on each side, plus the text's advance in the 12-point
    // black font, plus one point. For example, an advance of 30 gives 24 + 30 + 1 = 55 by 28.
    return {24 + QFontMetrics(Fonts::system(12, QFont::Black)).horizontalAdvance(text()) + 1, 28};
}

void SoonTag::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The whole rect is drawn as a capsule of white at 10% opacity, with the grey text centred
    // horizontally over it.
    fillCapsule(p, rect(), QColor::fromRgbF(1, 1, 1, 0.1f));
    drawPreparedText(p, rect(), Qt::AlignHCenter, Fonts::system(12, QFont::Black), Palette::grey(), text());
}

SettingsAppearance::SettingsAppearance(QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(
        new SettingsNote(localized(QStringLiteral("Coming soon. This is where Quelm's look will be changed."))));
    column->addWidget(new SettingsRow(localized(QStringLiteral("Theme")),
                                      localized(QStringLiteral("Colors of the app and of Big Picture.")), new SoonTag));
    column->addWidget(new SettingsRow(
        localized(QStringLiteral("Quelm logo")),
        localized(QStringLiteral("Your own logo in the top bar, the Dock and at launch.")), new SoonTag));
}

} // namespace quelm
