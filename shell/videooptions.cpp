/*
 * Builds the Video Compression dialog from the compressor list and moves a VideoChoice in and out
 * of its controls through DoDataExchange. SetChoice loads the controls, and OK saves them back
 * into the choice that Choice returns. Ask either runs an installed hook or shows the dialog
 * modally, so the choice can be answered without any window.
 */
#include "videooptions.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace {

// The hook lives in a function-local static that every Ask shares; an empty function means the
// dialog is shown.
CVideoOptionsDlg::Hook& TheHook() {
    static CVideoOptionsDlg::Hook hook;
    return hook;
}

constexpr int kListId = 1000, kQualityId = 1001, kQualityTextId = 1002;

}  // namespace

void CVideoOptionsDlg::SetHook(Hook hook) { TheHook() = std::move(hook); }

CVideoOptionsDlg::CVideoOptionsDlg(QWidget* parent) : platform::CDialogBase(parent) {
    setWindowTitle(QStringLiteral("Video Compression"));
    setObjectName(QStringLiteral("CVideoOptionsDlg"));
    // The size is given in dialog units, 200 by 74.
    setFixedSize(platform::DluRect(0, 0, 200, 74).size());
    m_compressors = VideoCompressors();
    // A drop-down list's template height is that of its open list: the box
    // itself is as high as its font makes it.
    QLabel* compressorLabel = platform::StaticText(this, "&Compressor:", -1, 7, 9, 45, 8);
    m_list = platform::PlaceControl(new QComboBox(this), kListId, 55, 7, 138, 60);
    m_list->resize(m_list->width(), m_list->sizeHint().height());
    compressorLabel->setBuddy(m_list);
    for (const VideoCompressor& c : m_compressors) m_list->addItem(QString::fromStdString(c.name));
    QLabel* qualityLabel = platform::StaticText(this, "Compression &Quality:", -1, 7, 30, 74, 8);
    m_quality = platform::PlaceControl(new QSlider(Qt::Horizontal, this), kQualityId, 84, 28, 82, 12);
    m_quality->setRange(1, 100);
    qualityLabel->setBuddy(m_quality);
    m_qualityText = platform::ValueText(this, kQualityTextId, 170, 29, 23, 10, true);
    QPushButton* ok = platform::PushButton(this, "OK", platform::kIdOk, 86, 52, 50, 14);
    QPushButton* cancel = platform::PushButton(this, "Cancel", platform::kIdCancel, 143, 52, 50, 14);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // activated fires only for a choice made by the user, not for setCurrentIndex.
    connect(m_list, &QComboBox::activated, this, [this] {
        if (!Updating()) ShowQuality();
    });
    connect(m_quality, &QSlider::valueChanged, this, [this] {
        if (!Updating()) ShowQuality();
    });
}

void CVideoOptionsDlg::SetChoice(const VideoChoice& choice) {
    m_choice = choice;
    UpdateData(false);
}

void CVideoOptionsDlg::ShowQuality() {
    const int row = m_list->currentIndex();
    // A row outside the list (-1 for an empty combo box) counts as a compressor without quality.
    const bool has = row >= 0 && row < int(m_compressors.size()) && m_compressors[size_t(row)].hasQuality;
    m_quality->setEnabled(has);
    m_qualityText->setText(has ? QString::number(m_quality->value()) : QString());
}

void CVideoOptionsDlg::DoDataExchange(bool save) {
    if (save) {
        const int row = m_list->currentIndex();
        // A row outside the list keeps the compressor already in the choice; the quality is taken
        // even when the slider is disabled.
        if (row >= 0 && row < int(m_compressors.size())) m_choice.compressor = m_compressors[size_t(row)];
        m_choice.quality = m_quality->value();
        return;
    }
    int row = 0;
    // Compressors are matched by name. With no match the first row is chosen, and with equal names
    // the last one wins.
    for (size_t i = 0; i < m_compressors.size(); ++i)
        if (m_compressors[i].name == m_choice.compressor.name) row = int(i);
    m_list->setCurrentIndex(row);
    m_quality->setValue(m_choice.quality);
    ShowQuality();
}

bool CVideoOptionsDlg::Ask(QWidget* parent, VideoChoice& choice) {
    // With a hook, the dialog is never built, and the hook alone decides the answer and the
    // choice.
    if (TheHook()) return TheHook()(choice);
    CVideoOptionsDlg dialog(parent);
    dialog.SetChoice(choice);
    // On Cancel, choice is left as it came in.
    if (dialog.DoModal() != platform::kIdOk) return false;
    choice = dialog.Choice();
    return true;
}
