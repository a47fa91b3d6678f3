// Installer: writes the filter plug-in, the image library, the help file and
// the sample styles to their places.
#include <QApplication>

#include "installerapp.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName("Installer");
    theApp.InitInstance();
    return 0;
}
