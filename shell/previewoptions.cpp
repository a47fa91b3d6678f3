/*
 * Edits the full-screen preview's sample-text settings held in g_config. OnInitDialog copies them
 * into members, UpdateData(false) puts the members into the controls, and EnableControls ties the
 * size, colour and text fields to their check boxes. A click on a check box reads the controls
 * back and enables again. OnOK reads everything, clamps and trims it, writes it to g_config and
 * closes the dialog; the font is written only when the user chose a face.
 */
#include "previewoptions.h"

#include <QCheckBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "colorpicker.h"
#include "config.h"
#include "configtext.h"
#include "fontnamecombo.h"
#include "fullscreenpreview.h"
#include "helpwindow.h"
#include "programfiles.h"

CPreviewOptionsDlg::CPreviewOptionsDlg(QWidget* parent) : platform::CDialogBase(parent) {
    setWindowTitle("Preview Options");
    setObjectName(QStringLiteral("CPreviewOptionsDlg"));
    setFixedSize(platform::DluRect(0, 0, 197, 122).size());

    platform::StaticText(this, "Font:", -1, 7, 9, 30, 8);
    m_fontCombo = platform::PlaceControl(new CFontNameCombo(this), kFontCombo, 40, 7, 150, 12);
    m_fixedSizeCheck = platform::CheckBox(this, "Fixed Size", kFixedSize, 7, 27, 60, 10);
    m_sizeEdit = platform::PlaceControl(new QLineEdit(this), kTextSize, 70, 25, 30, 12);
    // The validator accepts 0 to 99999, but OnOK clamps the value: 2 is stored as 4, and 900 as
    // 500.
    m_sizeEdit->setValidator(new QIntValidator(0, 99999, m_sizeEdit));
    platform::StaticText(this, "pixels", -1, 104, 27, 30, 8);
    m_fixedColorCheck = platform::CheckBox(this, "Fixed Color", kFixedColor, 7, 45, 60, 10);
    m_colorPicker = platform::PlaceControl(new CCJColorPicker(this), kColorPicker, 70, 43, 30, 14);
    m_displayTextCheck = platform::CheckBox(this, "Display Text", kDisplayText, 7, 63, 80, 10);
    m_userTextCheck = platform::CheckBox(this, "User Defined", kUserDefined, 7, 81, 60, 10);
    m_textEdit = platform::PlaceControl(new QLineEdit(this), kText, 70, 79, 120, 12);
    // The 255-character limit matches the left(255) applied in OnOK.
    m_textEdit->setMaxLength(255);
    auto* ok = platform::PushButton(this, "OK", platform::kIdOk, 86, 101, 50, 14);
    auto* cancel = platform::PushButton(this, "Cancel", platform::kIdCancel, 140, 101, 50, 14);
    ok->setDefault(true);

    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // All four check boxes share one handler, which reads back every control, not only the one
    // clicked.
    for (QCheckBox* box : {m_fixedSizeCheck, m_fixedColorCheck, m_displayTextCheck, m_userTextCheck})
        connect(box, &QCheckBox::clicked, this, [this] {
            if (!Updating()) OnCheckClicked();
        });
    connect(m_fontCombo, &QComboBox::activated, this, [this] { m_standIn = -1; });
    // Typed text is read back into the members at once; UpdateData(true) reads all the controls,
    // not only this one.
    connect(m_textEdit, &QLineEdit::textEdited, this, [this] {
        if (!Updating()) UpdateData(true);
    });
}

bool CPreviewOptionsDlg::OnInitDialog() {
    m_fontCombo->SetDisplayMode(1);
    m_fontCombo->FillFontList();
    m_colorPicker->SetPlainColorMode(true);
    m_colorPicker->SetColor(static_cast<uint32_t>(g_config.previewTextColor));
    m_colorPicker->SetCustomText("More Colors");
    m_fixedSize = g_config.previewFixedSize != 0;
    m_textSize = g_config.previewTextSize;
    m_fixedColor = g_config.previewFixedColor != 0;
    m_displayText = g_config.previewDisplayText != 0;
    m_userText = g_config.previewUserText != 0;
    m_text = ConfigText(g_config.previewText);
    UpdateData(false);
    EnableControls();
    // A face that is not installed shows as the font the preview draws in
    // its place, and stays stored until the user chooses a face.
    const QString face = ConfigText(g_config.previewFont);
    m_standIn = -1;
    // SelectString gives a negative result when the stored face is not in the list; the entry that
    // PreviewTextFont picks for that name and size is then selected, and its index is kept so that
    // OK leaves the stored face alone.
    if (m_fontCombo->SelectString(face) < 0) m_standIn = m_fontCombo->SelectFace(PreviewTextFont(face, m_textSize));
    return true;
}

void CPreviewOptionsDlg::DoDataExchange(bool save) {
    if (save) {
        m_fixedSize = m_fixedSizeCheck->isChecked();
        m_fixedColor = m_fixedColorCheck->isChecked();
        m_displayText = m_displayTextCheck->isChecked();
        m_userText = m_userTextCheck->isChecked();
        m_textSize = platform::TextToInt(m_sizeEdit->text());
        m_text = m_textEdit->text();
        return;
    }
    m_fixedSizeCheck->setChecked(m_fixedSize);
    m_fixedColorCheck->setChecked(m_fixedColor);
    m_displayTextCheck->setChecked(m_displayText);
    m_userTextCheck->setChecked(m_userText);
    m_sizeEdit->setText(QString::number(m_textSize));
    m_textEdit->setText(m_text);
}

void CPreviewOptionsDlg::EnableControls() {
    m_sizeEdit->setEnabled(m_fixedSize);
    m_colorPicker->setEnabled(m_fixedColor);
    m_textEdit->setEnabled(m_userText);
}

void CPreviewOptionsDlg::OnCheckClicked() {
    UpdateData(true);
    EnableControls();
}

void CPreviewOptionsDlg::OnOK() {
    UpdateData(true);
    g_config.previewFixedSize = m_fixedSize ? 1 : 0;
    // The size is clamped only here, so m_textSize may hold any value the validator let through.
    g_config.previewTextSize = std::clamp(m_textSize, kMinTextSize, kMaxTextSize);
    g_config.previewFixedColor = m_fixedColor ? 1 : 0;
    g_config.previewTextColor = static_cast<int32_t>(m_colorPicker->GetColor());
    g_config.previewDisplayText = m_displayText ? 1 : 0;
    g_config.previewUserText = m_userText ? 1 : 0;
    StoreConfigText(g_config.previewText, m_text.left(255));
    if (m_fontCombo->currentIndex() >= 0 && m_fontCombo->currentIndex() != m_standIn)
        StoreConfigText(g_config.previewFont, m_fontCombo->currentText());
    EndDialog(platform::kIdOk);
}

void CPreviewOptionsDlg::OnHelpInfo() {
    ShowHelp(this, HelpFilePath(), QStringLiteral("dlg_preview_options.html"));
}
