// Tools > Options (Ctrl+W): the Options dialog (template 227) edits fields of
// the settings record and stores every change at once, while the edit keeps
// the text as typed; Esc keeps what was typed as OK does.
//
// The program's layout has the video frame rate and the initial image
// settings; the plug-in's shorter one has neither. Each profile lists the
// feature of its layout.
#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

#include "config.h"
#include "dialog.h"
#include "feature.h"

class QCheckBox;
class QLineEdit;

// An edit of the dialog: its field and the range a number is stored in.
struct OptionsEdit {
    int id;
    const char* label;
    int32_t ConfigRecord::*field;
    int32_t min, max;
    bool digitsOnly;
    int maxLength;  // 0: no limit
};
struct OptionsCheck {
    int id;
    const char* text;
    int32_t ConfigRecord::*field;
};
// A group box of the dialog, its edits above its check boxes.
struct OptionsGroup {
    const char* title;
    std::span<const OptionsEdit> edits;
    std::span<const OptionsCheck> checks;
};
struct OptionsLayout {
    int height;  // dialog units; the width is 151
    std::span<const OptionsGroup> groups;
};

extern const OptionsLayout kProgramOptionsLayout;
extern const OptionsLayout kPlugInOptionsLayout;

class COptionsDlg : public platform::CDialogBase {
    Q_OBJECT
public:
    explicit COptionsDlg(const OptionsLayout& layout, QWidget* parent = nullptr);

    // The edit of this id, or null when the layout has none.
    QLineEdit* Edit(int id) const;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(bool save) override;
    void OnOK() override;
    void OnHelpInfo() override;
    void showEvent(QShowEvent* event) override;

private:
    struct BoundEdit {
        const OptionsEdit* row;
        QLineEdit* edit;
        QString text;
    };
    struct BoundCheck {
        const OptionsCheck* row;
        QCheckBox* box;
    };
    void OnEditChanged(BoundEdit& edit);
    void OnCheckClicked(const BoundCheck& check);

    std::vector<BoundEdit> m_edits;
    std::vector<BoundCheck> m_checks;
    bool m_focused = false;
};

// The command of the program's layout, and of the plug-in's. After OK the
// window port broadcasts SettingsChanged (the freehand editor's grid).
class COptions : public Feature {
public:
    explicit COptions(WindowPort& port, const OptionsLayout& layout = kProgramOptionsLayout)
        : m_port(port), m_layout(layout) {}

    bool RunCommand(int id) override;
    void OnOptions();

private:
    WindowPort& m_port;
    const OptionsLayout& m_layout;
};
class CPlugInOptions : public COptions {
public:
    explicit CPlugInOptions(WindowPort& port) : COptions(port, kPlugInOptionsLayout) {}
};
