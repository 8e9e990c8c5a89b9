/*
 * Drives UpdateCardModel through a FakeUpdateOffer and a real LibraryStore and checks what the
 * card derives from them. Each test pushes state into the offer (offer, setPhase, fail, blocked,
 * version) and reads the card's getters, which follow that state without being refreshed by hand.
 * The library's play sessions decide whether installing is held back. The card's own actions
 * (install, later, skip) reach the offer as strings appended to offer.answers, which is how the
 * tests see what was forwarded and what was held.
 */
#include "desktop/UpdateCardModel.h"

#include "FakeUpdateOffer.h"
#include "library/LibraryStore.h"
#include "library/PlaySessions.h"
#include "support/TestSupport.h"

#include <QUuid>
#include <gtest/gtest.h>

using namespace quelm;
using test::FakeUpdateOffer;
using test::releaseWithNotes;
using Area = UpdateCardModel::PhaseArea;
using Kind = UpdatePhase::Kind;

namespace {

class UpdateCardModelTest : public test::HomeTest {
protected:
    UpdateCardModelTest() {
        // The card reads the library's sessions, so each test starts only once the library has
        // finished loading; the wait's result is not checked here.
        test::waitUntil([&] { return !library.loading(); });
    }
    LibraryStore library{LibraryStore::Environment{}};
    // Shared by every card in a test; tests set its version, blocked and keepsFailedRelease fields
    // directly and read answers afterwards.
    FakeUpdateOffer offer;
};

} // namespace

// With no release ever offered the card stays hidden, and a failed check before any offer must not
// make it appear.
TEST_F(UpdateCardModelTest, NoReleaseNoCard) {
    UpdateCardModel card(&offer, &library);
    EXPECT_FALSE(card.visible());
    // A failed check that showed nothing shows nothing.
    offer.fail(QStringLiteral("offline"));
    EXPECT_FALSE(card.visible());
}

TEST_F(UpdateCardModelTest, AnOfferShowsItsVersionSizeAndButtons) {
    UpdateCardModel card(&offer, &library);
    // releaseWithNotes(3) carries version 1.5 and a 48.2 MB size; the offer's own version is 1.4,
    // and both are joined on one line with a middle dot.
    offer.offer(releaseWithNotes(3));
    ASSERT_TRUE(card.visible());
    EXPECT_EQ(card.title(), QStringLiteral("Quelm 1.5 is available"));
    EXPECT_EQ(card.versionLine(), QStringLiteral("You have version 1.4 · 48.2 MB"));
    EXPECT_EQ(card.phaseArea(), Area::buttons);
    EXPECT_TRUE(card.laterShown());
    EXPECT_TRUE(card.installShown());
    EXPECT_TRUE(card.installEnabled());
    EXPECT_TRUE(card.skipShown());
    EXPECT_FALSE(card.notice());

    // Without a size, and without a version of our own.
    offer.version = QStringLiteral("—");
    offer.offer(releaseWithNotes(0, std::nullopt));
    EXPECT_EQ(card.versionLine(), QStringLiteral("You have version —"));
    EXPECT_TRUE(card.shownNotes().isEmpty());
}

// Up to four notes show whole with no toggle text; from five on, four show and the toggle counts
// them all, and toggling twice returns to four.
TEST_F(UpdateCardModelTest, FourNotesShowWholeFiveBehindSeeAll) {
    UpdateCardModel card(&offer, &library);
    offer.offer(releaseWithNotes(4));
    EXPECT_EQ(card.shownNotes().size(), 4);
    EXPECT_FALSE(card.toggleText());
    offer.offer(releaseWithNotes(5));
    EXPECT_EQ(card.shownNotes().size(), 4);
    EXPECT_EQ(card.toggleText(), QStringLiteral("See all changes (5)"));
    card.toggleNotes();
    EXPECT_EQ(card.shownNotes().size(), 5);
    EXPECT_EQ(card.toggleText(), QStringLiteral("Show less"));
    card.toggleNotes();
    EXPECT_EQ(card.shownNotes().size(), 4);
}

// Each phase decides the card's right end and which buttons it shows. A downloading phase with no
// fraction gives the plain downloading area, and any fraction gives the progress area. The percent
// is truncated, so 0.999 reads 99% and only 1.0 reads 100%. Skip is shown only in the available
// phase; checking and idle still show Later and Install.
TEST_F(UpdateCardModelTest, PhasesDecideTheRightEnd) {
    UpdateCardModel card(&offer, &library);
    offer.offer(releaseWithNotes(1));
    struct Case {
        UpdatePhase phase;
        Area area;
        QString text;
        bool later, install, skip;
    };
    const Case cases[] = {
        {{Kind::downloading, std::nullopt, {}}, Area::downloading, QStringLiteral("Downloading…"), false, false, false},
        {{Kind::downloading, 0.0, {}}, Area::progress, QStringLiteral("Downloading… 0%"), false, false, false},
        {{Kind::downloading, 0.999, {}}, Area::progress, QStringLiteral("Downloading… 99%"), false, false, false},
        {{Kind::downloading, 1.0, {}}, Area::progress, QStringLiteral("Downloading… 100%"), false, false, false},
        {{Kind::installing, std::nullopt, {}},
         Area::installing,
         QStringLiteral("Installing… Quelm is about to restart."),
         false,
         false,
         false},
        {{Kind::available, std::nullopt, {}}, Area::buttons, QString(), true, true, true},
        {{Kind::checking, std::nullopt, {}}, Area::buttons, QString(), true, true, false},
        {{Kind::idle, std::nullopt, {}}, Area::buttons, QString(), true, true, false},
    };
    for (const Case& c : cases) {
        offer.setPhase(c.phase);
        // Streaming the case's text labels a failure with the phase it came from, since the phases
        // themselves print no name.
        EXPECT_EQ(card.phaseArea(), c.area) << c.text.toStdString();
        // Texts are compared only where the area shows them: progressText for progress, phaseText
        // for the downloading and installing areas.
        if (c.area == Area::progress) EXPECT_EQ(card.progressText(), c.text);
        if (c.area == Area::downloading || c.area == Area::installing) EXPECT_EQ(card.phaseText(), c.text);
        EXPECT_EQ(card.laterShown(), c.later);
        EXPECT_EQ(card.installShown(), c.install);
        EXPECT_EQ(card.skipShown(), c.skip);
    }
}

// One running session is enough to hold the install: the card becomes busy, disables Install,
// explains why, and emits changed when the sessions change.
TEST_F(UpdateCardModelTest, ARunningGameHoldsTheInstallAndSaysWhy) {
    UpdateCardModel card(&offer, &library);
    offer.offer(releaseWithNotes(2));
    int changes = 0;
    // Counting changed signals shows that setRunning reaches the card on its own, with no call
    // into the card.
    QObject::connect(&card, &UpdateCardModel::changed, [&] { ++changes; });
    library.sessions().setRunning({QUuid::createUuid()});
    EXPECT_GT(changes, 0);
    EXPECT_TRUE(card.busy());
    EXPECT_FALSE(card.installEnabled());
    EXPECT_EQ(card.notice(), QStringLiteral("Quit your game to install: Quelm restarts during the update."));
    card.install();
    // Install while a game runs is swallowed: nothing reaches the offer.
    EXPECT_TRUE(offer.answers.isEmpty());
    // Later and Skip still work; when the last game ends the button comes back.
    library.sessions().setRunning({});
    EXPECT_TRUE(card.installEnabled());
    EXPECT_FALSE(card.notice());
    card.install();
    EXPECT_EQ(offer.answers, QStringList{QStringLiteral("install")});
    EXPECT_EQ(card.phaseArea(), Area::downloading);
}

// Later and Skip each hide the card and are forwarded in the order pressed.
TEST_F(UpdateCardModelTest, LaterAndSkipClearTheCard) {
    UpdateCardModel card(&offer, &library);
    offer.offer(releaseWithNotes(2));
    card.later();
    EXPECT_FALSE(card.visible());
    offer.offer(releaseWithNotes(2));
    card.skip();
    EXPECT_FALSE(card.visible());
    EXPECT_EQ(offer.answers, (QStringList{QStringLiteral("later"), QStringLiteral("skip")}));
}

// The updater drops its release when a download or installation fails; the card keeps what it showed
// and tells the failure, with Later alone, which clears it.
TEST_F(UpdateCardModelTest, AFailedInstallIsToldNotSwallowed) {
    // Runs once with the offer dropping its release on failure and once with it keeping it; the
    // card must behave the same both ways.
    for (const bool offerKeepsIt : {false, true}) {
        offer.keepsFailedRelease = offerKeepsIt;
        offer.answers.clear();
        UpdateCardModel card(&offer, &library);
        offer.offer(releaseWithNotes(5));
        // Notes are expanded before installing, so the five still shown after the failure prove
        // the card kept its state through the phases.
        card.toggleNotes();
        card.install();
        offer.setPhase({Kind::downloading, 0.5, {}});
        offer.setPhase({Kind::installing, std::nullopt, {}});
        offer.fail(QStringLiteral("Updates aren't available in this build."));
        ASSERT_TRUE(card.visible());
        EXPECT_EQ(card.title(), QStringLiteral("Quelm 1.5 is available"));
        EXPECT_TRUE(card.failed());
        EXPECT_EQ(card.notice(), QStringLiteral("Updates aren't available in this build."));
        // After a failure only Later remains; Install and Skip are both hidden.
        EXPECT_TRUE(card.laterShown());
        EXPECT_FALSE(card.installShown());
        EXPECT_FALSE(card.skipShown());
        EXPECT_EQ(card.shownNotes().size(), 5);

        card.later();
        EXPECT_FALSE(card.visible());
        EXPECT_EQ(offer.answers.last(), QStringLiteral("later"));
        // A new offer starts afresh.
        offer.offer(releaseWithNotes(5));
        EXPECT_TRUE(card.visible());
        // After Later, a new offer starts with the notes collapsed again.
        EXPECT_FALSE(card.showAll());
        // Clears the offer directly so the next round begins with no release showing.
        offer.later();
    }
    // A card made after the failure (the tab shown again) tells it too.
    offer.offer(releaseWithNotes(1));
    // The failure happens before this card exists, so the card must read it from the offer when
    // constructed rather than from a signal.
    offer.installNow();
    offer.fail(QStringLiteral("Updates aren't available in this build."));
    UpdateCardModel fresh(&offer, &library);
    EXPECT_TRUE(fresh.visible());
    EXPECT_EQ(fresh.notice(), QStringLiteral("Updates aren't available in this build."));
}

TEST_F(UpdateCardModelTest, ACopyThatCannotReplaceItselfSaysHowItIsUpdatedAndOffersNoInstall) {
    // Set before the card is built. A blocked copy hides and disables Install and shows the
    // blocked text as its notice; install() forwards nothing, while Later and Skip stay.
    offer.blocked = QStringLiteral("Update it with your package manager.");
    UpdateCardModel card(&offer, &library);
    offer.offer(releaseWithNotes(2));
    ASSERT_TRUE(card.visible());
    EXPECT_FALSE(card.installShown());
    EXPECT_FALSE(card.installEnabled());
    EXPECT_TRUE(card.laterShown());
    EXPECT_TRUE(card.skipShown());
    EXPECT_EQ(card.notice(), offer.blocked);
    card.install();
    EXPECT_TRUE(offer.answers.isEmpty());
    card.later();
    EXPECT_EQ(offer.answers, QStringList{QStringLiteral("later")});
}
