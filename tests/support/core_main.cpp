#include "support/ServiceListener.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    quelm::test::listenForReplacedServices();
    return RUN_ALL_TESTS();
}
