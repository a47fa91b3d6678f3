// The generator's window inside the plug-in: the main window with the
// plug-in's profile, run modally over the imported host picture.
//
// A host without a Qt application gets one that lives as long as the
// library (which is never unloaded). Whatever a command throws is carried
// over the event loop by the window and thrown again here, where PluginMain
// turns it into the host's result.
#include <QApplication>
#include <exception>

#include "handover.h"
#include "mainwindow.h"
#include "pluginapp.h"
#include "profile.h"

static void InitPlugInResources() { Q_INIT_RESOURCE(resources); }

namespace {

void EnsureApplication() {
    if (QCoreApplication::instance()) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            throw FilterTextError{"The generator window needs a widget application."};
        return;
    }
    static int argc = 1;
    static char name[] = "veplugin";
    static char* argv[] = {name, nullptr};
    // Kept for the rest of the process: the host may call again.
    new QApplication(argc, argv);
}

// The profile of the plug-in while the window runs; the one before after it.
class ProfileScope {
public:
    ProfileScope() : m_previous(&Profile()) { SetProfile(&kPlugInProfile); }
    ~ProfileScope() { SetProfile(m_previous); }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    const ProgramProfile* m_previous;
};

void RunGeneratorWindow(CMFCPlugInApp& app) {
    EnsureApplication();
    static const bool resources = (InitPlugInResources(), true);
    (void)resources;
    const ProfileScope profile;
    std::exception_ptr error;
    {
        CMainDlg window;
        // The apply button hands the image over before the exit path frees it.
        if (CHandOver* apply = window.FindFeature<CHandOver>()) apply->SetHandOver([&app] { return app.ApplyResult(); });
        window.DoModal();
        error = window.TakeError();
    }
    if (error) std::rethrow_exception(error);
}

// Installed when the library is loaded.
const bool g_windowInstalled = (SetFilterWindow(RunGeneratorWindow), true);

}  // namespace
