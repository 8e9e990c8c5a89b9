#include "platform/ProgramFolders.h"
#include "support/ServiceListener.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    quelm::test::listenForReplacedServices();
    // No test finds the programs installed on this machine unless it puts its folders in place.
    quelm::ProgramFolders::set({});
    return RUN_ALL_TESTS();
}
