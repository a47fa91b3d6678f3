// The compressor choice of Start Record ("Video Compression"): the
// compressor list (VideoCompressors) and, for a compressor with a quality,
// its quality from 1 to 100. It stands where the system's compression
// options dialog stood, and comes before any file is touched.
#pragma once

#include <functional>

#include "dialog.h"
#include "videocodec.h"

class QComboBox;
class QLabel;
class QSlider;

struct VideoChoice {
    VideoCompressor compressor;
    int quality = 90;
};

class CVideoOptionsDlg : public platform::CDialogBase {
    Q_OBJECT
public:
    explicit CVideoOptionsDlg(QWidget* parent = nullptr);

    // Asks; false for Cancel. choice holds the last choice on entry (the
    // dialog starts from it) and the new one on OK.
    static bool Ask(QWidget* parent, VideoChoice& choice);

    // With a hook installed, Ask calls it instead of showing the dialog.
    using Hook = std::function<bool(VideoChoice&)>;
    static void SetHook(Hook hook);

    const VideoChoice& Choice() const { return m_choice; }
    void SetChoice(const VideoChoice& choice);

protected:
    void DoDataExchange(bool save) override;

private:
    void ShowQuality();

    std::vector<VideoCompressor> m_compressors;
    VideoChoice m_choice;
    QComboBox* m_list = nullptr;
    QSlider* m_quality = nullptr;
    QLabel* m_qualityText = nullptr;
};
