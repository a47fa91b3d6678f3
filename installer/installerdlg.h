// The installer's one dialog (template 102, 392 x 178 dialog units): the
// folder list with its check boxes, Find Programs, Add Folder, Check All,
// Clear All, Help, Install and Exit, every button a hover button.
//
// Find Programs scans "Program Files" in a thread of its own, so the window
// keeps painting and Exit stays usable: the status line shows each folder as
// it is reached, the matches are put at the top of the list (the last match
// first) and the other buttons wait until the scan is over. Exit stops a
// running scan before the dialog closes.
#pragma once

#include <QString>
#include <QTreeWidget>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "dialog.h"
#include "install.h"
#include "scan.h"

class CHoverButton;
class QLabel;

// The folders of the installation, set by OnInitDialog: the Windows folder
// (ends with '/') and "Program Files" (without a trailing '/').
extern std::string g_windowsFolder;
extern std::string g_programFilesFolder;

class CInstallerDlg : public platform::CDialogBase {
    Q_OBJECT
public:
    static constexpr int kFindPrograms = 1000, kFolderList = 1001, kAddFolder = 1002, kCheckAll = 1003,
                         kClearAll = 1004, kStatusLine = 1006, kHelp = 1007;

    explicit CInstallerDlg(QWidget* parent = nullptr);
    ~CInstallerDlg() override;

    // Tests: where the scan lists folders and how Install reads and writes.
    void SetFolderLister(FolderLister lister) { m_lister = std::move(lister); }
    void SetInstallIo(InstallIo io) { m_io = std::move(io); }

    QTreeWidget* FolderList() const { return m_list; }
    bool IsScanning() const { return m_scanThread.joinable(); }

    void OnFindPrograms();
    void OnAddFolder();
    void OnCheckAll();
    void OnClearAll();
    void OnHelpButton();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(bool save) override;
    // Install; the dialog stays open.
    void OnOK() override;
    void OnCancel() override;
    void OnHelpInfo() override { OnHelpButton(); }

private:
    void InsertFolder(const QString& path, bool ticked);
    void SetAllChecks(bool ticked);
    void SetStatus(const std::string& text);
    void EndScan();
    void StopScan();
    void EnableCommands(bool enable);

    std::vector<CHoverButton*> m_buttons;
    QTreeWidget* m_list = nullptr;
    QLabel* m_statusLine = nullptr;
    QString m_status;

    FolderLister m_lister = ListSubfolders;
    InstallIo m_io = RealInstallIo();
    std::thread m_scanThread;
    std::atomic<bool> m_stopScan = false;
    // Reports of a scan that was stopped are dropped.
    int m_scanNumber = 0;
};
