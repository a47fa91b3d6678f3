// The program after an installation: with its install folder set to the
// maker folder where the installer put the help document and the sample
// styles, ve opens a sample from there, its style dialog starts there and
// Help > Contents shows the installed help.
#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>

#include "commands.h"
#include "folders.h"
#include "helpwindow.h"
#include "install.h"
#include "settings.h"
#include "shell_fixture.h"

namespace {

std::string FirstSampleStyle() {
    for (size_t k = 3; k < g_installFileCount; ++k)
        if (FindEmbeddedResource(kPayloadFirstId + static_cast<int>(k))) return std::string(EntryFileName(g_installFiles[k]));
    return {};
}

TEST_F(MainWindowTest, TheProgramFindsTheInstalledSamplesAndHelp) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    qputenv("VE_DRIVE_ROOT", root.path().toUtf8());
    ASSERT_TRUE(QDir().mkpath(root.path() + "/Program Files/Corel/Plugins"));
    const std::string maker = platform::MakerFolder();
    const InstallResult result = InstallPayload(InstallFiles(), {root.path().toStdString() + "/Program Files/Corel/Plugins"},
                                                {platform::WindowsFolder(), maker}, RealInstallIo());
    ASSERT_TRUE(result.ok) << result.error;
    {
        // The program's install path, which its own set-up records.
        QSettings ini(QString::fromStdString(platform::RegistryIniPath()), QSettings::IniFormat);
        ini.setValue("InstallPath", QString::fromStdString(maker));
    }
    const std::string sample = FirstSampleStyle();
    if (!sample.empty()) g_commandLineFile = maker + sample;
    ASSERT_TRUE(Start());
    qunsetenv("VE_DRIVE_ROOT");
    EXPECT_EQ(g_installFolder, maker);
    EXPECT_EQ(DialogFolder(kStyleFolder), maker);
    if (!sample.empty()) {
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Velmora - " + sample);
        EXPECT_GT(g_effectCount, 0);
    } else {
        std::printf("No sample style is in the payload yet: only the folders and the help were checked.\n");
    }
    dialog->OnCommand(cmd::HelpContents);
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_EQ(HelpWindow()->Path(), QString::fromStdString(maker + "ve.chm"));
    EXPECT_TRUE(HelpWindow()->HasPage("dlg_installer.html"));
    delete HelpWindow();
    EXPECT_TRUE(calls.empty());
    g_commandLineFile.clear();
}

}  // namespace
