/*
 * Runs all linked tests inside an offscreen Qt application.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "app.h"

int main(int argc, char** argv) {
    // Read when QApplication is constructed, so it is set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CMainApp::InitResources();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
