// File > New in the stand-alone program: the New dialog (template 155) asks
// for the new style's name, the image size (typed, one of eight square
// presets, or the size of a picked image file) and the image options; the
// command then starts an empty style on a new image store, with the picked
// picture as its first entry, an Image File entry.
//
// The dialog keeps its results for the command. OK never yields a side
// below 8, an area above 900,000,000 pixels or a size the image store
// cannot hold; the background is the picture accepted in the dialog,
// copied when it was accepted. The name becomes a plain file name, so Save
// asks for a folder as it does for "Untitled". The style is replaced only
// once the new store stands: a store the memory cannot hold keeps the old
// style and image.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "dialog.h"
#include "feature.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

class CNewImageDlg : public platform::CDialogBase {
    Q_OBJECT
public:
    static constexpr int32_t kMinSide = 8;
    static constexpr int64_t kMaxArea = 900000000;

    explicit CNewImageDlg(QWidget* parent = nullptr);

    // After OK: the results.
    int32_t NewWidth() const { return m_newWidth; }
    int32_t NewHeight() const { return m_newHeight; }
    bool NewFromFile() const { return m_newFromFile; }
    // The background picture (4 bytes a pixel, rows top-down) while the
    // dialog holds one.
    const std::vector<uint8_t>& Picture() const { return m_picture; }
    int32_t PictureWidth() const { return m_pictureWidth; }
    int32_t PictureHeight() const { return m_pictureHeight; }
    const std::string& StyleName() const { return m_styleName; }
    const std::string& StylePath() const { return m_stylePath; }
    bool Seamless() const { return m_seamless; }

    // "%4.1f Kb" of w x h x 3 bytes, or "# " for a size OK will correct
    // (a side below 8, an area above 900,000,000 pixels); a size the store
    // cannot hold names the size it will have.
    static QString SizeText(int32_t width, int32_t height);
    // The name as a plain file name: no folder, "Untitled" when none is left.
    static std::string PlainName(const QString& name);

    void OnPresetSelected(int index);
    void OnBackgroundSelected(int index);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(bool save) override;
    void OnOK() override;
    void OnHelpInfo() override;
    void showEvent(QShowEvent* event) override;

private:
    void OnSizeEdited(bool widthEdited);
    void ShowSize(int32_t width, int32_t height);
    // The size group's title: the size text of the size in the edits.
    void ShowSizeText();
    void PickBackground();

    QLineEdit* m_nameEdit = nullptr;
    QGroupBox* m_sizeGroup = nullptr;
    QLineEdit* m_widthEdit = nullptr;
    QLineEdit* m_heightEdit = nullptr;
    QComboBox* m_presets = nullptr;
    QCheckBox* m_square = nullptr;
    QCheckBox* m_seamlessBox = nullptr;
    QComboBox* m_background = nullptr;
    QLineEdit* m_fileEdit = nullptr;

    QString m_name;
    QString m_widthText;
    QString m_heightText;
    QString m_fileName;
    bool m_squareChecked = false;

    int32_t m_newWidth = 0;
    int32_t m_newHeight = 0;
    bool m_newFromFile = false;
    std::vector<uint8_t> m_picture;
    int32_t m_pictureWidth = 0;
    int32_t m_pictureHeight = 0;
    std::string m_styleName;
    std::string m_stylePath;
    bool m_seamless = false;
    bool m_focused = false;
};

class CNewImage : public Feature {
public:
    explicit CNewImage(WindowPort& port) : m_port(port) {}

    bool RunCommand(int id) override;
    void OnFileNew();

private:
    WindowPort& m_port;
};
