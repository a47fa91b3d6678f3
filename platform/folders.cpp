/*
 * Maps the folder layout the program expects onto the user's XDG config and data folders, or onto
 * folders under the root named by VE_DRIVE_ROOT when that variable is set. The environment is read
 * again on every call, so a changed variable applies from the next call. Folder results pass
 * through WithTrailingSlash; MakerFolder appends its own '/', and RegistryIniPath is a file path
 * without one. InstallFolder only reads the INI file and falls back to the program's own folder.
 */
#include "folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace platform {

namespace {

QString DriveRoot() { return qEnvironmentVariable("VE_DRIVE_ROOT"); }

QString ConfigHome() {
    // A set, non-empty XDG_CONFIG_HOME wins; otherwise Qt's generic config location is used.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty()) return xdg;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString DataHome() {
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty()) return xdg;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

std::string ToUtf8Folder(const QString& folder) { return WithTrailingSlash(folder.toStdString()); }

}  // namespace

std::string WithTrailingSlash(std::string folder) {
    // An empty text stays empty, so a location Qt cannot find never turns into the root folder
    // "/".
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string WindowsFolder() {
    const QString root = DriveRoot();
    // With VE_DRIVE_ROOT=/tmp/drive the result is "/tmp/drive/Windows/"; when the variable is
    // unset, it is a subfolder of the config home.
    const QString folder = root.isEmpty() ? ConfigHome() + "/Tobrind" : root + "/Windows";
    // mkpath also creates any missing parent folders.
    QDir().mkpath(folder);
    return ToUtf8Folder(folder);
}

std::string ProgramFilesFolder() {
    const QString root = DriveRoot();
    return ToUtf8Folder(root.isEmpty() ? DataHome() : root + "/Program Files");
}

std::string MakerFolder() { return ProgramFilesFolder() + kMakerFolderName + "/"; }

std::string RegistryIniPath() { return (ConfigHome() + "/Tobrind/Velmora v4.7.ini").toStdString(); }

std::string HomeFolder() { return ToUtf8Folder(QDir::homePath()); }

std::string PicturesFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Falls back to the home folder when Qt reports no pictures location or the reported path is
    // not an existing folder.
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? ToUtf8Folder(pictures) : HomeFolder();
}

std::string ProgramFolder() { return ToUtf8Folder(QCoreApplication::applicationDirPath()); }

std::string InstallFolder() {
    const QString ini = QString::fromStdString(RegistryIniPath());
    if (QFileInfo::exists(ini)) {
        // Read only: the program never writes its "registry".
        const QSettings settings(ini, QSettings::IniFormat);
        const QString path = settings.value("InstallPath").toString();
        // A value without a trailing '/' gets one; an empty or absent key falls through to the
        // program's folder.
        if (!path.isEmpty()) return WithTrailingSlash(path.toStdString());
    }
    return ProgramFolder();
}

}  // namespace platform
