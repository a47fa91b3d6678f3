// ve: the stand-alone style generator.
#include <QApplication>

#include "app.h"

// CMainApp is built after the application object, so it is destroyed first and never outlives it.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName("Velmora");
    CMainApp app;
    app.InitApplication();
    app.InitInstance(QApplication::arguments());
    return 0;
}
