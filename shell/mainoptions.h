// The Main Options of the main window: the image's width and height, the
// style's Seamless text, Auto Generate and the Author's Remark. The texts
// show the canvas and the style state at every data exchange; Auto Generate
// is the setting of g_config, which the check box and the menu item only
// show.
#pragma once

#include "feature.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class CMainOptions : public Feature {
public:
    explicit CMainOptions(WindowPort& port);

    bool RunCommand(int id) override;
    void Exchange(bool save) override;

    // The check box (fromMenu false) or the menu item turns Auto Generate
    // on or off, and renders as the setting now says.
    void OnAutoGenerate(bool fromMenu);

private:
    void OnRemarkChanged();

    WindowPort& m_port;
    QLabel* m_widthLabel = nullptr;
    QLabel* m_heightLabel = nullptr;
    QLabel* m_seamlessLabel = nullptr;
    QCheckBox* m_autoGenerateCheck = nullptr;
    QLineEdit* m_remarkEdit = nullptr;
};
