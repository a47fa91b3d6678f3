// Tools > Batch Processing (Ctrl+B, also in the plug-in without a menu
// item): the batch dialog, its input list, output settings and list files,
// and the run with its progress window.
//
// Start! runs the committed script over every input (core/batch.h) with the
// progress window showing "Processing file i of n". The windows stay
// responsive meanwhile (they repaint), but take no input: Esc is the only
// key that counts, polled once per input before it is loaded. Afterwards
// the style's image store is made again at the style's own size, through
// the window's replaced-canvas path, rendered in full and cached, and the
// end messages are shown.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "dialog.h"
#include "feature.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;

// The progress window of a batch run (221 x 41 dialog units), centred over
// its parent.
class CBatchProgressDlg : public platform::CDialogBase {
    Q_OBJECT
public:
    enum : int { kProgress = 1121, kText = 1122 };

    explicit CBatchProgressDlg(QWidget* parent);

    // "Processing file i + 1 of n", at once, and the bar at i of 0 .. n - 1.
    void ShowStep(int32_t index, int32_t count);
    const QString& Text() const { return m_text; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(bool save) override;
    // Esc belongs to the run's poll; the window never closes by itself.
    void OnCancel() override {}
    void OnOK() override {}

private:
    QString m_text = QStringLiteral("Processing file 5 of 20");
    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
};

class WindowPort;

// The batch dialog (282 x 234 dialog units, "Batch Processing").
class CBatchProcessingDlg : public platform::CDialogBase {
    Q_OBJECT
public:
    enum : int {
        kInputList = 1114,
        kAdd = 1115,
        kAddFolder = 1116,
        kRemove = 1117,
        kRemoveAll = 1118,
        kChooseOutput = 1119,
        kOutputFolder = 1120,
        kSaveList = 1121,
        kAddList = 1122,
        kFileFormat = 1127,
        kSuffix = 1128,
    };

    CBatchProcessingDlg(WindowPort& port, QWidget* parent);

    // The input list, in list order.
    QStringList Inputs() const;

    void OnAdd();
    void OnAddFolder();
    void OnRemove();
    void OnRemoveAll();
    void OnChooseOutput();
    void OnSaveList();
    void OnAddList();
    // A typed output folder is kept as one chosen with "..." is.
    void OnOutputFolderChanged();
    void OnSuffixChanged();
    void OnFormatChanged(int position);

    // Tests: called for every input once its progress is shown, before the
    // stop poll (an Esc posted here is seen by that poll).
    using StepHook = std::function<void(int32_t index, int32_t count)>;
    static void SetStepHook(StepHook hook);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(bool save) override;
    // Start!: checks the output, runs the batch, rebuilds the style, reports.
    void OnOK() override;
    void OnHelpInfo() override;

private:
    QString AskListFile(bool open);

    WindowPort& m_port;
    QString m_outputFolder;
    QString m_suffix;
    QListWidget* m_list = nullptr;
    QLineEdit* m_folderEdit = nullptr;
    QLineEdit* m_suffixEdit = nullptr;
    QComboBox* m_format = nullptr;
};

// The feature: the command opens the dialog, unless an effect is pending.
class CBatchProcessing : public Feature {
public:
    explicit CBatchProcessing(WindowPort& port) : m_port(port) {}

    bool RunCommand(int id) override;
    void OnBatchProcessing();

private:
    WindowPort& m_port;
};
