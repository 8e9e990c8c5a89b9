/*
 * Builds the rows of the controller help panel and keeps the controller's product page address.
 * Each call makes new rows: the lambda localizes the title and text at that moment, and every row
 * gets a fresh id from its default member. The address is built once and shared by every caller.
 */
#include "ui/WhyXbox.h"

#include "l10n/Localization.h"
#include "ui/Palette.h"

namespace quelm {

QList<WhyXboxRow> whyXboxRows() {
    using Kind = WhyXboxRow::Keys::Kind;
    // Read once and shared by the two symbol rows.
    const QColor splashBlue = Palette::splashBlue();
    auto row = [](WhyXboxRow::Keys keys, const char* title, const char* text) {
        WhyXboxRow r;
        r.keys = std::move(keys);
        r.title = localized(QString::fromUtf8(title));
        r.text = localized(QString::fromUtf8(text));
        return r;
    };
    // Only symbol rows carry a symbol name and colour; the face buttons row has size 0.
    return {
        row({Kind::menuGlyph, 26, {}, {}}, "Big Picture mode",
            "In Quelm, press Menu (≡): the whole app becomes a console screen, played from the couch. Menu again or B "
            "to leave."),
        row({Kind::shareGlyph, 16, {}, {}}, "The in-game menu",
            "During a game, hold View (⧉) and press Menu (≡): resume, save or load a state, screenshot, settings, back "
            "to Quelm, quit. The game pauses meanwhile."),
        row({Kind::faceButtons, 0, {}, {}}, "Every screen speaks Xbox",
            "A plays or picks, B goes back, X opens the details, Y adds to favorites, LB / RB switch shelves, the "
            "D-pad moves. The hints at the bottom of each screen show the Xbox buttons."),
        row({Kind::symbol, 22, QStringLiteral("gamecontroller.fill"), splashBlue}, "Set up for you",
            "Quelm sets the Xbox controller up by itself in PCSX2 and DuckStation; most other emulators find it alone, "
            "and each game's page shows the few steps for the rest."),
        row({Kind::symbol, 20, QStringLiteral("camera.fill"), splashBlue}, "The Share button",
            "One press during a game: a screenshot of that exact moment. They're all in your Profile, game by game."),
    };
}

const QUrl& controllerPageURL() {
    // Made on the first call; the reference stays valid for the rest of the program.
    static const QUrl url(QStringLiteral("https://www.xbox.com/accessories/controllers/xbox-wireless-controller"));
    return url;
}

} // namespace quelm
