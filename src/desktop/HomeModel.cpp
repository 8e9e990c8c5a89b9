#include "desktop/HomeModel.h"

#include "l10n/DateTexts.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"

namespace quelm {

namespace {

QList<GameEntry> cut(QList<GameEntry> games) {
    if (games.size() > kShelfCut) games.resize(kShelfCut);
    return games;
}

} // namespace

QList<HomeShelf> homeShelves(const LibraryStore& library) {
    QList<HomeShelf> shelves;
    const QList<GameEntry> recent = library.recentlyPlayed();
    const QList<GameEntry> favorites = library.favorites();
    if (!recent.isEmpty())
        shelves.append({HomeShelfKind::continuePlaying, localized(QStringLiteral("Continue playing")), cut(recent)});
    if (!favorites.isEmpty())
        shelves.append({HomeShelfKind::favorites, QStringLiteral("♥ ") + localized(QStringLiteral("Favorites")), favorites});
    const QList<GameEntry> toFinish = library.gamesWithStatus(GameStatus::backlog);
    if (!toFinish.isEmpty())
        shelves.append({HomeShelfKind::toFinish, localized(QStringLiteral("To finish")), toFinish});
    if (recent.isEmpty() && favorites.isEmpty() && !library.games().isEmpty()) {
        QList<GameEntry> first = library.games().mid(0, kShelfCut);
        shelves.append({HomeShelfKind::yourGames, localized(QStringLiteral("Your games")), first});
    }
    return shelves;
}

std::optional<HomeTotals> homeTotals(const LibraryStore& library) {
    if (library.games().isEmpty()) return std::nullopt;
    HomeTotals totals;
    totals.total = durationText(library.totalPlaySeconds());
    totals.week = durationText(library.weekPlaySeconds());
    totals.games = QString::number(library.games().size());
    const std::optional<GameEntry> most = library.mostPlayed();
    totals.mostPlayed = most ? most->title : QStringLiteral("—");
    return totals;
}

QColor heroAccent(const GameEntry& game) {
    const std::optional<Console> console = Console::find(game.consoleID);
    return console ? color(console->maker) : Palette::blue();
}

QString heroStatusLine(const GameEntry& game) {
    QStringList parts;
    if (game.playSeconds && *game.playSeconds >= 60)
        parts << format(localized(QStringLiteral("%@ played")), durationText(*game.playSeconds));
    if (game.lastPlayed)
        parts << format(localized(QStringLiteral("Last played %@")), relativeDateText(*game.lastPlayed));
    if (parts.isEmpty()) return localized(QStringLiteral("Ready to play"));
    return parts.join(QStringLiteral(" · "));
}

HeroTags heroTags(const GameEntry& game) {
    HeroTags tags;
    tags.console = Console::find(game.consoleID);
    tags.favorite = game.isFavorite();
    tags.fps60 = game.settings && game.settings->fps60 && tags.console && tags.console->engine == Engine::emulator &&
                 !game.path.endsWith(QStringLiteral(".app"));
    return tags;
}

// ---- HeroCarouselModel -------------------------------------------------------------------------------

HeroCarouselModel::HeroCarouselModel(AppState* appState, QObject* parent)
    : QObject(parent),
      appState_(appState) {}

HeroCarouselModel::~HeroCarouselModel() {
    if (timer_) Scheduler::shared().cancel(*timer_);
}

void HeroCarouselModel::setGames(const QList<GameEntry>& games) {
    const bool countChanged = given_ && games.size() != games_.size();
    given_ = true;
    games_ = games;
    Q_EMIT gamesChanged();
    if (countChanged) clampIndex();
}

int HeroCarouselModel::shownIndex() const {
    if (games_.isEmpty()) return 0;
    return std::min(index_, int(games_.size()) - 1);
}

std::optional<GameEntry> HeroCarouselModel::shownGame() const {
    if (games_.isEmpty()) return std::nullopt;
    return games_[shownIndex()];
}

void HeroCarouselModel::setHover(bool hover) {
    if (hover_ == hover) return;
    hover_ = hover;
    Q_EMIT hoverChanged();
}

void HeroCarouselModel::setIndex(int index, bool animated) {
    const int from = shownIndex();
    index_ = index;
    Q_EMIT indexChanged(from, shownIndex(), animated);
}

void HeroCarouselModel::select(int n) {
    if (n < 0 || n >= pageCount()) return;
    setIndex(n, true);
    if (appState_) appState_->setGlow(heroAccent(games_[n]));
}

void HeroCarouselModel::next() {
    if (pageCount() == 0) return;
    select((index_ + 1) % pageCount());
}

void HeroCarouselModel::previous() {
    if (pageCount() == 0) return;
    select((index_ - 1 + pageCount()) % pageCount());
}

void HeroCarouselModel::autoAdvance() {
    if (!hover_ && pageCount() >= 2) next();
}

void HeroCarouselModel::clampIndex() {
    if (index_ >= pageCount()) setIndex(0, false);
}

void HeroCarouselModel::appear() {
    if (appState_ && !games_.isEmpty()) appState_->setGlow(heroAccent(games_[shownIndex()]));
}

void HeroCarouselModel::startTimer() {
    if (timer_) return;
    QPointer<HeroCarouselModel> self(this);
    timer_ = Scheduler::shared().every(kAdvanceSeconds, [self] {
        if (self) self->autoAdvance();
    });
}

bool HeroCarouselModel::timerRunning() const { return timer_ && Scheduler::shared().isPending(*timer_); }

} // namespace quelm
