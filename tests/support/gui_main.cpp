#include "platform/ProgramFolders.h"
#include "support/ServiceListener.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    quelm::test::listenForReplacedServices();
    // No test finds the programs installed on this machine unless it puts its folders in place.
    quelm::ProgramFolders::set({});
    return RUN_ALL_TESTS();
}
