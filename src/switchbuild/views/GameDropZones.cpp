/*
 * Provides two drop zones for the build page: one passes a dropped game folder or file to
 * BuildStore::scanGame, the other passes a keys file to BuildStore::setKeysPath. Each public
 * constructor first builds an empty content column and hands it to a private constructor. That one
 * gives it to DropZone and then fills the column's layout with its labels. Store signals run each
 * zone's refresh, which only shows or hides labels and sets their texts. shownLines reports the
 * texts a user currently sees.
 */
#include "switchbuild/views/GameDropZones.h"

#include "l10n/Localization.h"
#include "switchbuild/BuildStore.h"
#include "switchbuild/BuildTexts.h"
#include "switchbuild/views/PageParts.h"
#include "ui/Palette.h"

#include <QFileInfo>
#include <QVBoxLayout>

namespace quelm {

namespace {
// The private constructors fetch this QVBoxLayout through layout() with a static_cast, so the
// layout created here must stay a QVBoxLayout.
QWidget* contentColumn() {
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    return content;
}
} // namespace

// ---- GameFolderDropZone

GameFolderDropZone::GameFolderDropZone(BuildStore& store, QWidget* parent)
    : GameFolderDropZone(store, contentColumn(), parent) {}

// The drop handler captures the store by reference, so the store must outlive the zone.
GameFolderDropZone::GameFolderDropZone(BuildStore& store, QWidget* content, QWidget* parent)
    : DropZone(
          localized(QStringLiteral("Game folder")), QStringLiteral("folder.fill"), store.game().has_value(), true, {},
          [&store](const QString& path) { store.scanGame(path); }, content, parent),
      store_(store) {
    setObjectName(QStringLiteral("GameFolderDropZone"));
    setAccessibleName(localized(QStringLiteral("Game folder")));
    auto* column = static_cast<QVBoxLayout*>(content->layout());
    name_ =
        new ElidedLabel(QString(), Qt::ElideMiddle, monospacedFont(TextStyle::callout), Palette::nearWhite(), content);
    kind_ = plainLabel(QString(), styleFont(TextStyle::caption), secondaryTextColor(), true, content);
    instructions_ = plainLabel(
        localized(QStringLiteral("Drop the folder holding your .nsp / .xci here, with its update and DLC if you have "
                                 "them. Switch 2: the game's .nup file, or its folder (base/exefs, base/romfs).")),
        styleFont(TextStyle::callout), secondaryTextColor(), true, content);
    error_ = plainLabel(QString(), styleFont(TextStyle::caption), Palette::red(), true, content);
    // The order of insertion is the order on screen.
    for (QWidget* w : {static_cast<QWidget*>(name_), static_cast<QWidget*>(kind_), static_cast<QWidget*>(instructions_),
                       static_cast<QWidget*>(error_)})
        column->addWidget(w);
    connect(&store_, &BuildStore::gameChanged, this, &GameFolderDropZone::refresh);
    connect(&store_, &BuildStore::scanErrorChanged, this, &GameFolderDropZone::refresh);
    refresh();
}

void GameFolderDropZone::refresh() {
    const std::optional<GameInfo>& game = store_.game();
    setFilled(game.has_value());
    name_->setVisible(game.has_value());
    kind_->setVisible(game.has_value());
    instructions_->setVisible(!game);
    // The error shows only while no game is loaded and the last scan left an error.
    error_->setVisible(!game && store_.scanError());
    // The name and kind keep their last texts when the game goes away; they are only hidden.
    if (game) {
        name_->setText(gameZoneName(*game));
        kind_->setText(gameZoneKind(*game));
    }
    // Set on every refresh, so it is cleared to an empty string once the error is gone.
    error_->setText(store_.scanError().value_or(QString()));
}

// With a game, this returns its name and kind. Without one, it returns the instructions, plus the
// error when that line is shown.
QStringList GameFolderDropZone::shownLines() const {
    if (store_.game()) return {name_->text(), kind_->text()};
    QStringList lines{instructions_->text()};
    if (!error_->isHidden()) lines << error_->text();
    return lines;
}

// ---- KeysDropZone

KeysDropZone::KeysDropZone(BuildStore& store, QWidget* parent)
    : KeysDropZone(store, contentColumn(), parent) {}

KeysDropZone::KeysDropZone(BuildStore& store, QWidget* content, QWidget* parent)
    : DropZone(
          QStringLiteral("prod.keys"), QStringLiteral("key.fill"), false, false, {QStringLiteral("keys")},
          [&store](const QString& path) { store.setKeysPath(path); }, content, parent),
      store_(store) {
    setObjectName(QStringLiteral("KeysDropZone"));
    setAccessibleName(QStringLiteral("prod.keys"));
    auto* column = static_cast<QVBoxLayout*>(content->layout());
    notNeeded_ =
        new SymbolLabel(QStringLiteral("checkmark.circle.fill"), localized(QStringLiteral("Not needed for this game")),
                        styleFont(TextStyle::callout), Palette::green(), false, content);
    notNeededDetail_ = plainLabel(localized(QStringLiteral("A game folder like this one is packed without keys.")),
                                  styleFont(TextStyle::caption), secondaryTextColor(), true, content);
    empty_ =
        plainLabel(localized(QStringLiteral("The keys dumped from your Switch. Quelm remembers them for next time.")),
                   styleFont(TextStyle::callout), secondaryTextColor(), true, content);
    fileName_ =
        new ElidedLabel(QString(), Qt::ElideMiddle, monospacedFont(TextStyle::callout), Palette::nearWhite(), content);
    folder_ = new ElidedLabel(QString(), Qt::ElideLeft, styleFont(TextStyle::caption), secondaryTextColor(), content);
    for (QWidget* w : {static_cast<QWidget*>(notNeeded_), static_cast<QWidget*>(notNeededDetail_),
                       static_cast<QWidget*>(empty_), static_cast<QWidget*>(fileName_), static_cast<QWidget*>(folder_)})
        column->addWidget(w);
    connect(&store_, &BuildStore::gameChanged, this, &KeysDropZone::refresh);
    connect(&store_, &BuildStore::keysPathChanged, this, &KeysDropZone::refresh);
    refresh();
}

void KeysDropZone::refresh() {
    // An extracted dump needs no keys, and this case takes precedence over any keys path the store
    // holds.
    const bool dump = store_.game() && store_.game()->isDump;
    const std::optional<QString> keys = store_.keysURL();
    // The zone counts as filled either with a keys file or when keys are not needed.
    setFilled(keys.has_value() || dump);
    notNeeded_->setVisible(dump);
    notNeededDetail_->setVisible(dump);
    empty_->setVisible(!dump && !keys);
    fileName_->setVisible(!dump && keys);
    folder_->setVisible(!dump && keys);
    if (keys) {
        // For "/a/b/prod.keys" the first line shows "prod.keys" and the second "/a/b". The folder
        // is elided on the left, so its deepest part stays visible.
        const QFileInfo info(*keys);
        fileName_->setText(info.fileName());
        folder_->setText(info.path());
    }
}

// Checks the same cases in the same order as refresh: not needed first, then empty, then the
// chosen file.
QStringList KeysDropZone::shownLines() const {
    if (!notNeeded_->isHidden()) return {notNeeded_->text()->text(), notNeededDetail_->text()};
    if (!empty_->isHidden()) return {empty_->text()};
    return {fileName_->text(), folder_->text()};
}

} // namespace quelm
