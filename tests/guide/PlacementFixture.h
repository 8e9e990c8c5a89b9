#pragma once

// The guide with a fake curtain, recorded background waits (the placement worker's clock) and the
// placement log's lines.

#include "emulators/Emulators.h"
#include "guide/FakeGuideCurtain.h"
#include "guide/GuideModelFixture.h"
#include "guide/GuidePlacement.h"
#include "guide/PlacementLog.h"
#include "support/ScopedService.h"
#include "support/fakes/ScopedWaitRecorder.h"

#include <QCoreApplication>
#include <cmath>

namespace quelm::test {

class PlacementTest : public GuideModelTest {
protected:
    PlacementTest() {
        guide.placement().setCurtainFactory(
            [this](GuidePlacement&) { return std::make_unique<FakeGuideCurtain>(curtainCalls); });
        QObject::connect(&guide.capsule(), &GuideCapsule::hudChanged, &guide, [this] {
            if (guide.capsule().hudVisible()) capsules << guide.capsule().hud().text;
        });
    }

    // Moves the manual clock on in small steps, letting background work come back in between.
    void run(double seconds) {
        const int steps = int(std::lround(seconds * 100));
        for (int i = 0; i < steps; ++i) {
            clock.scheduler.advance(0.01);
            Background::waitUntilIdle();
            QCoreApplication::processEvents();
        }
    }
    // The placement log's messages (without their time).
    QStringList log() const {
        QStringList messages;
        for (const QString& line :
             QString::fromUtf8(readFile(placementLogPath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            messages << line.section(QStringLiteral("  "), 1);
        return messages;
    }
    // A game whose window (`bounds`) is not full screen.
    RunningGame playWindowed(const QRectF& bounds) {
        const RunningGame game = playPCSX2();
        windows.windows.clear();
        windows.addWindow(std::int32_t(game.pid()), bounds);
        windows.activateFromOutside(std::int32_t(game.pid()));
        return game;
    }

    ScopedWaitRecorder waits;
    QStringList curtainCalls;
    QStringList capsules;
    QList<RunningApp> forced;
    // A forced end is recorded in `forced` and ends the application.
    Emulators::ForceTerminate killer{[this](const RunningApp& app) {
        forced.append(app);
        apps.end(app);
    }};
    ScopedService<Emulators::ForceTerminate> killerInPlace{killer};
};

} // namespace quelm::test
