/*
 * Runs File > New: the dialog collects a name, a size and options, and the command builds the new
 * style from them. The size comes from the edits, from a preset that halves 1024 for each step
 * down the list, or from a picked picture. SizeText and FitSize show the size the store will take
 * while the user types, and OnOK applies the same limits before the results are read. OnFileNew
 * allocates the store first and only then replaces the style, adding the kept picture as the first
 * entry when one was chosen.
 */
#include "newimage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "commands.h"
#include "config.h"
#include "dialogedits.h"
#include "helpwindow.h"
#include "imagestore.h"
#include "ksfiledialog.h"
#include "panelhost.h"
#include "pictureopendialog.h"
#include "programfiles.h"
#include "render.h"
#include "script.h"
#include "settings.h"
#include "stylestate.h"
#include "system.h"
#include "windowport.h"

namespace {

constexpr int kNameId = 1046;
constexpr int kSizeGroupId = 1080;
constexpr int kWidthId = 1047;
constexpr int kHeightId = 1048;
constexpr int kPresetsId = 1049;
constexpr int kSquareId = 1054;
constexpr int kSeamlessBoxId = 1074;
constexpr int kBackgroundId = 1071;
constexpr int kFileId = 1050;

constexpr const char* kPresetNames[] = {"Huge",    "Large",    "Default",  "Average",
                                        "Small",   "Big Icon", "Small Icon", "Symbol"};
constexpr int kDefaultPreset = 2;
constexpr int kBlank = 0, kFile = 1;
constexpr int32_t kBlankSide = 256;

// Sides at least 8, then inside the image store's limits.
void FitSize(int32_t& w, int32_t& h) {
    // FitToStoreLimits may shrink a side below 8, so the minimum is applied again after it; a side
    // raised from below 8 can in turn bring the store's limit into play.
    w = std::max(w, CNewImageDlg::kMinSide);
    h = std::max(h, CNewImageDlg::kMinSide);
    FitToStoreLimits(w, h);
    w = std::max(w, CNewImageDlg::kMinSide);
    h = std::max(h, CNewImageDlg::kMinSide);
}

const CommandRow<CNewImage> kCommands[] = {
    {cmd::FileNew, [](CNewImage& n) { n.OnFileNew(); }},
};

}  // namespace

// ---------------------------------------------------------------- dialog

CNewImageDlg::CNewImageDlg(QWidget* parent) : CDialogBase(parent) {
    setWindowTitle(QStringLiteral("New"));
    // The fixed size is 193 x 173 dialog units, the same units as every position below.
    setFixedSize(platform::DluRect(0, 0, 193, 173).size());
    platform::StaticText(this, "Name:", -1, 7, 9, 24, 8);
    m_nameEdit = DialogEdit(this, kNameId, 33, 7, 153, 12, false);

    m_sizeGroup = platform::GroupBox(this, "Image Size: ", kSizeGroupId, 7, 24, 179, 50);
    platform::StaticText(this, "Width:", -1, 14, 39, 26, 8);
    m_widthEdit = DialogEdit(this, kWidthId, 42, 37, 40, 12, true);
    platform::StaticText(this, "Pixels", -1, 86, 39, 22, 8);
    platform::StaticText(this, "Height:", -1, 14, 55, 26, 8);
    m_heightEdit = DialogEdit(this, kHeightId, 42, 53, 40, 12, true);
    platform::StaticText(this, "Pixels", -1, 86, 55, 22, 8);
    for (QLineEdit* e : {m_widthEdit, m_heightEdit}) e->setAlignment(Qt::AlignCenter);
    m_presets = platform::PlaceControl(new QComboBox(this), kPresetsId, 114, 37, 64, 12);
    m_square = platform::CheckBox(this, QStringLiteral("&Square"), kSquareId, 114, 55, 60, 10);

    platform::GroupBox(this, "Image Options: ", -1, 7, 78, 179, 66);
    m_seamlessBox = platform::CheckBox(this, QStringLiteral("Seamless"), kSeamlessBoxId, 14, 92, 60, 10);
    platform::StaticText(this, "Background:", -1, 14, 108, 42, 8);
    m_background = platform::PlaceControl(new QComboBox(this), kBackgroundId, 60, 106, 60, 12);
    m_fileEdit = DialogEdit(this, kFileId, 14, 124, 164, 12, false);
    m_fileEdit->setEnabled(false);

    QPushButton* ok = platform::PushButton(this, "&OK", platform::kIdOk, 80, 152, 50, 14);
    ok->setDefault(true);
    QPushButton* cancel = platform::PushButton(this, "&Cancel", platform::kIdCancel, 136, 152, 50, 14);

    OnUserEdit(*this, m_widthEdit, [this] { OnSizeEdited(true); });
    OnUserEdit(*this, m_heightEdit, [this] { OnSizeEdited(false); });
    OnUserClick(*this, ok, [this] { OnOK(); });
    OnUserClick(*this, cancel, [this] { OnCancel(); });
    connect(m_presets, &QComboBox::activated, this, [this](int i) {
        // The presets and background lists reach their handlers only when Updating() is false, and
        // then only through RunHandler.
        if (!Updating()) platform::RunHandler([this, i] { OnPresetSelected(i); });
    });
    connect(m_background, &QComboBox::activated, this, [this](int i) {
        if (!Updating()) platform::RunHandler([this, i] { OnBackgroundSelected(i); });
    });
}

QString CNewImageDlg::SizeText(int32_t width, int32_t height) {
    // A side below 8 or an area above kMaxArea shows "# ", since OnOK will correct it. For
    // example, 8 x 7 or 40000 x 30000 (1.2e9 pixels) both show "# ".
    if (width < kMinSide || height < kMinSide || int64_t(width) * height > kMaxArea) return QStringLiteral("# ");
    int32_t w = width, h = height;
    FitSize(w, h);
    // Three bytes a pixel: 256 x 256 gives 196608 bytes, shown as "192.0 Kb".
    QString text = QString::asprintf("%4.1f Kb", double(w) * double(h) * 3 / 1024);
    // The fitted size is added only when the store's limits changed it, so the text names the size
    // the store will really have.
    if (w != width || h != height) text += QString::asprintf(" (fitted to %d x %d)", w, h);
    return text;
}

std::string CNewImageDlg::PlainName(const QString& name) {
    // fileName() drops any folder, so "styles/Rock" gives "Rock"; a trailing slash, "." or ".."
    // leaves no usable name, and "Untitled" is used.
    const QString plain = QFileInfo(name).fileName();
    if (plain.isEmpty() || plain == "." || plain == "..") return "Untitled";
    return plain.toStdString();
}

bool CNewImageDlg::OnInitDialog() {
    m_name = QStringLiteral("Untitled");
    {
        // The guard keeps the list fills and index changes in this block away from the handlers.
        const ExchangeGuard guard(*this);
        for (const char* p : kPresetNames) m_presets->addItem(p);
        m_background->addItems({QStringLiteral("Blank"), QStringLiteral("File")});
        m_background->setCurrentIndex(kBlank);
        m_presets->setCurrentIndex(kDefaultPreset);
    }
    m_newWidth = g_config.initialWidth;
    m_newHeight = g_config.initialHeight;
    m_widthText = QString::number(m_newWidth);
    m_heightText = QString::number(m_newHeight);
    // Square starts checked only when the configured width and height are equal.
    m_squareChecked = m_newWidth == m_newHeight;
    m_seamless = g_config.initialSeamless != 0;
    m_newFromFile = false;
    UpdateData(false);
    ShowSizeText();
    return true;
}

void CNewImageDlg::DoDataExchange(bool save) {
    if (save) {
        m_name = m_nameEdit->text();
        m_widthText = m_widthEdit->text();
        m_heightText = m_heightEdit->text();
        m_squareChecked = m_square->isChecked();
        m_seamless = m_seamlessBox->isChecked();
        return;
    }
    SetEditText(m_nameEdit, m_name);
    SetEditText(m_widthEdit, m_widthText);
    SetEditText(m_heightEdit, m_heightText);
    SetEditText(m_fileEdit, m_fileName);
    m_square->setChecked(m_squareChecked);
    m_seamlessBox->setChecked(m_seamless);
}

void CNewImageDlg::ShowSize(int32_t width, int32_t height) {
    m_newWidth = width;
    m_newHeight = height;
    m_widthText = QString::number(width);
    m_heightText = QString::number(height);
    UpdateData(false);
    ShowSizeText();
}

void CNewImageDlg::ShowSizeText() { m_sizeGroup->setTitle("Image Size: " + SizeText(m_newWidth, m_newHeight)); }

void CNewImageDlg::OnPresetSelected(int index) {
    // Indexes outside the eight presets are ignored.
    if (index < 0 || index >= int(std::size(kPresetNames))) return;
    UpdateData(true);
    // The side halves per index: Huge (0) is 1024, Default (2) is 256, Symbol (7) is 8.
    const int32_t side = 1024 >> index;
    ShowSize(side, side);
}

void CNewImageDlg::OnSizeEdited(bool widthEdited) {
    UpdateData(true);
    // With Square checked, the edited side's text is copied to the other side, so typing 300 as
    // the width also sets the height to 300.
    if (m_squareChecked) {
        if (widthEdited) m_heightText = m_widthText;
        else m_widthText = m_heightText;
    }
    // The numbers are taken from the text after the copy, so both sides agree before the size text
    // is refreshed.
    m_newWidth = platform::TextToInt(m_widthText);
    m_newHeight = platform::TextToInt(m_heightText);
    UpdateData(false);
    ShowSizeText();
}

void CNewImageDlg::OnBackgroundSelected(int index) {
    UpdateData(true);
    if (index == kFile) {
        PickBackground();
        return;
    }
    // Any index other than File or Blank changes nothing.
    if (index != kBlank) return;
    m_fileName.clear();
    m_newFromFile = false;
    // Blank drops the kept picture and its memory, then returns to 256 x 256.
    m_picture.clear();
    m_picture.shrink_to_fit();
    ShowSize(kBlankSide, kBlankSide);
}

void CNewImageDlg::PickBackground() {
    MyFileDialog picker(true, QString(), QString(), ofn::HideReadOnly | ofn::PathMustExist | ofn::LongNames,
                        kImageImportFilter, this);
    picker.SetInitialFolder(QString::fromStdString(DialogFolder(kImageFolder)));
    ShowHelpOnF1(&picker, HelpFilePath(), QStringLiteral("dlg_picture_open.html"));
    // Cancelled, not loaded or smaller than 8 x 8: the dialog stays as it was.
    if (picker.DoModal() != platform::kIdOk || !picker.PictureChosen() || !g_pickedImage) return;
    // A picture smaller than 8 on either side is refused, and the earlier background stays.
    if (g_pickedImageWidth < kMinSide || g_pickedImageHeight < kMinSide) return;
    RememberFolder(kImageFolder, QFileInfo(picker.GetPathName()).absolutePath().toStdString());
    // The dialog's own copy: the picked picture may be replaced by the next
    // use of the file dialog before OK.
    const size_t bytes = size_t(g_pickedImageWidth) * size_t(g_pickedImageHeight) * 4;
    // Four bytes a pixel: a 640 x 480 picture copies 1,228,800 bytes.
    m_picture.assign(g_pickedImage, g_pickedImage + bytes);
    m_pictureWidth = g_pickedImageWidth;
    m_pictureHeight = g_pickedImageHeight;
    m_newFromFile = true;
    m_fileName = QFileInfo(picker.GetPathName()).fileName();
    // The size edits take the picture's size; OnOK can still fit it to the store's limits.
    ShowSize(m_pictureWidth, m_pictureHeight);
}

void CNewImageDlg::OnOK() {
    UpdateData(true);
    // The factor is about 1/900,000,000, so s is the square root of the area over kMaxArea.
    // Dividing both sides by s keeps the aspect and brings the area to about the limit: 60000 x
    // 30000 gives s of about 1.414 and about 42426 x 21213.
    const double s = std::sqrt(double(m_newWidth) * double(m_newHeight) * double(1.1111111e-9f));
    int32_t w = std::max(m_newWidth, kMinSide);
    int32_t h = std::max(m_newHeight, kMinSide);
    // Only an area above kMaxArea is scaled; smaller sizes go straight to FitSize.
    if (int64_t(w) * h > kMaxArea) {
        w = static_cast<int32_t>(w / s);
        h = static_cast<int32_t>(h / s);
    }
    FitSize(w, h);
    m_newWidth = w;
    m_newHeight = h;
    // m_name comes from the edit in the UpdateData above; the style name is its plain file name.
    m_styleName = PlainName(m_name);
    m_stylePath = m_styleName;
    // A name with no dot gets ".vef", so "Rock" gives "Rock.vef", while "Rock.old" stays as it is.
    if (m_stylePath.find('.') == std::string::npos) m_stylePath += ".vef";
    EndDialog(platform::kIdOk);
}

void CNewImageDlg::OnHelpInfo() { ShowHelp(this, HelpFilePath(), QStringLiteral("dlg_new.html")); }

void CNewImageDlg::showEvent(QShowEvent* event) {
    CDialogBase::showEvent(event);
    // Once when the dialog opens, on the name with its whole text.
    if (m_focused) return;
    m_focused = true;
    m_nameEdit->setFocus();
    m_nameEdit->selectAll();
}

// --------------------------------------------------------------- command

bool CNewImage::RunCommand(int id) { return RunCommandRow(kCommands, *this, id); }

void CNewImage::OnFileNew() {
    // If AskToSave returns false, the command ends before the dialog opens.
    if (!m_port.AskToSave()) return;
    CNewImageDlg dialog(&m_port.Window());
    if (dialog.DoModal() != platform::kIdOk) return;

    // The window is repainted after the modal dialog closes, before the wait cursor and the
    // allocation.
    m_port.RepaintWindow();
    const platform::WaitCursor wait;
    const int32_t buffers = g_bufferCount;
    // The store is allocated with the configured buffer count; the previous count is kept so that
    // a failure can restore it.
    g_bufferCount = g_config.totalBuffers;
    // The memory cannot hold the store ("Not enough memory." shown): the old
    // store and style stay.
    if (AllocImageStore(dialog.NewWidth(), dialog.NewHeight())) {
        g_bufferCount = buffers;
        return;
    }
    g_styleName = dialog.StyleName();
    g_stylePath = dialog.StylePath();
    g_defaultSeamless = dialog.Seamless() ? 1 : 0;
    StartEmptyStyle(m_port, [&] {
        // With no picture picked, the new style stays empty.
        if (!dialog.NewFromFile()) return;
        // The picture as the first entry, through the Image File panel's
        // record creation, resampled over the whole image.
        g_addingEffect = 1;
        g_currentEffect = 0;
        // On success the picture is the only entry, with the current entry after it and a full
        // render requested.
        if (AddImageFileRecord(dialog.Picture().data(), dialog.PictureWidth(), dialog.PictureHeight())) {
            g_currentEffect = 1;
            g_effectCount = 1;
            g_fullRender = 1;
        } else if (g_addFailed == 1) {
            platform::MessageBox(&m_port.Window(), "Not enough memory.", "Error", platform::MsgIcon::Exclamation);
        }
        g_addingEffect = 0;
    });
}
