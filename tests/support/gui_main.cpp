#include "platform/ProgramFolders.h"
#include "support/ScopedMotion.h"
#include "support/ScopedService.h"
#include "support/ServiceListener.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // No test finds the programs installed on this machine unless it puts its folders in place.
    quelm::ProgramFolders::Folders noFolders;
    quelm::test::ScopedService<quelm::ProgramFolders::Folders> noFoldersInPlace{noFolders};
    // Screens jump to the end of every animation unless a test turns motion on for itself.
    const quelm::test::ScopedMotion motionOff(false);
    quelm::test::listenForReplacedServices();
    return RUN_ALL_TESTS();
}
