// Preview Options (template 309): the font, size and colour of the
// full-screen preview's sample text, whether it shows when the preview
// opens, and the user's own text instead of the alphabet. OK stores them in
// g_config (the size brought into 4..500, the text to 255 characters, the
// face as the combo's selection); Cancel changes nothing. A stored face that
// is not installed shows as the installed font the preview draws instead,
// and OK keeps it unless the user chose a face in the box.
#pragma once

#include <QString>

#include "dialog.h"

class CCJColorPicker;
class CFontNameCombo;
class QCheckBox;
class QLineEdit;

class CPreviewOptionsDlg : public platform::CDialogBase {
    Q_OBJECT
public:
    enum : int {
        kFixedColor = 1074,
        kColorPicker = 1136,
        kFixedSize = 1137,
        kDisplayText = 1138,
        kFontCombo = 1140,
        kTextSize = 1141,
        kUserDefined = 1146,
        kText = 1147,
    };
    static constexpr int kMinTextSize = 4, kMaxTextSize = 500;

    explicit CPreviewOptionsDlg(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(bool save) override;
    void OnOK() override;
    void OnHelpInfo() override;

private:
    // A check box that enables a control was clicked (or another value
    // changed): the values are read back and the controls enabled by them.
    void OnCheckClicked();
    void EnableControls();

    CFontNameCombo* m_fontCombo = nullptr;
    CCJColorPicker* m_colorPicker = nullptr;
    QCheckBox* m_fixedSizeCheck = nullptr;
    QCheckBox* m_fixedColorCheck = nullptr;
    QCheckBox* m_displayTextCheck = nullptr;
    QCheckBox* m_userTextCheck = nullptr;
    QLineEdit* m_sizeEdit = nullptr;
    QLineEdit* m_textEdit = nullptr;

    bool m_fixedSize = false;
    bool m_fixedColor = false;
    bool m_displayText = false;
    bool m_userText = false;
    int m_textSize = 14;
    QString m_text;
    // The entry shown for a stored face that is not installed, until the
    // user chooses one; else -1.
    int m_standIn = -1;
};
