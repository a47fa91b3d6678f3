/*
 * Runs every installer test under an offscreen Qt application, with the installer's resources
 * loaded first.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "installerapp.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CInstallerApp::InitResources();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
