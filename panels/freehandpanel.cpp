/*
 * Builds the Freehand Layer panel's controls and turns mouse and key input into strokes on the
 * layer. A press fills m_stroke and hands it to PressFreehandTool. Each move with a button held
 * updates it for MoveFreehandTool. The release of a tool whose row stores copies g_layerDibBits
 * into the entry's picture, takes an undo snapshot and renders the style again. Undo and Redo read
 * a state from the ring into g_layerDibBits and copy it back the same way. OnInitDialog must run
 * before OnShowWindow, because showing and Reload use the zoom bar, pickers, sliders and combo it
 * creates.
 */
#include "freehandpanel.h"

#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <algorithm>
#include <cstring>

#include "colorpicker.h"
#include "config.h"
#include "dialog.h"
#include "fontdlg.h"
#include "host.h"
#include "imagestore.h"
#include "picture.h"
#include "render.h"
#include "script.h"
#include "sliderbutton.h"
#include "smalliconcombo.h"

// Set at the end of OnShowWindow(true), and cleared on hide and in the destructor only while it
// points at this panel, so another panel's value is never wiped.
CFreehandLayerDlg* g_freehandShown = nullptr;

namespace {

// Control ids given to platform::SetControlId; kSizeId and kHardnessId are also what OnSliderValue
// compares to choose the head field.
constexpr int kForegroundId = 1097, kBackgroundId = 1098;
constexpr int kSizeId = 1104, kHardnessId = 1105, kStepId = 1106, kShapeId = 1112;
constexpr int kZoomOutId = 1084, kZoomBarId = 1085, kZoomInId = 1086, kZoom1Id = 1087, kZoomTextId = 1080;

// Button i of a tool bar: picture i of its bitmap, a strip of 16-pixel
// pictures in button order.
QIcon ToolBarIcon(const QImage& strip, int i) { return QIcon(QPixmap::fromImage(strip.copy(i * 16, 0, 16, 16))); }

// The painting cursor: a thin cross with an open centre.
QCursor PaintCursor() {
    // Black and white lines lie side by side so the cross shows on any background; the gap from 12
    // to 18 leaves the hotspot at (15, 15) uncovered.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawLine(15, 4, 15, 12);
    p.drawLine(15, 18, 15, 26);
    p.drawLine(4, 15, 12, 15);
    p.drawLine(18, 15, 26, 15);
    p.setPen(Qt::white);
    p.drawLine(16, 4, 16, 12);
    p.drawLine(16, 18, 16, 26);
    p.drawLine(4, 16, 12, 16);
    p.drawLine(18, 16, 26, 16);
    return QCursor(pm, 15, 15);
}

// A tool bar at its place, its buttons as wide as toolbar buttons of 16-pixel
// pictures are; a style whose margins and spacing need more room than the
// place gives widens the bar about its centre, so no button goes into the
// bar's overflow.
void PlaceToolBar(QToolBar* bar, QRect place) {
    // Every button gets a fixed width of 23 before the size hint is read, so the hint reflects
    // those widths.
    for (QAction* a : bar->actions())
        if (QWidget* button = bar->widgetForAction(a)) button->setFixedWidth(23);
    // Example: a place 264 wide whose bar hints 280 gives width 280 and x = 11 - 8 = 3; the x is
    // clamped at 0 so the bar never starts left of the panel.
    const int width = std::max(place.width(), bar->sizeHint().width());
    bar->setGeometry(std::max(place.x() - (width - place.width()) / 2, 0), place.y(), width, place.height());
}

struct ZoomControls {
    QPushButton *out, *in, *one;
    QScrollBar* bar;
    QLabel* text;
};
// The zoom controls under the view: "Zoom:", halve, the bar (1 to 32),
// double, 1:1 and the "%d:1" text.
ZoomControls PlaceZoomControls(QWidget* panel) {
    auto* label = new QLabel(QStringLiteral("Zoom:"), panel);
    label->setGeometry(13, 271, 32, 14);
    const auto button = [panel](int id, int icon, int x, int width) {
        auto* b = new QPushButton(panel);
        platform::SetControlId(b, id);
        b->setGeometry(x, 268, width, 20);
        b->setIcon(platform::ResourceIcon(icon));
        b->setIconSize(QSize(16, 16));
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    // Value-initialised, so every pointer starts null before the controls are made.
    ZoomControls c{};
    c.out = button(kZoomOutId, 146, 46, 22);
    c.bar = new QScrollBar(Qt::Horizontal, panel);
    platform::SetControlId(c.bar, kZoomBarId);
    c.bar->setGeometry(70, 271, 110, 14);
    // The range 1 to 32 matches the clamp in SetZoom.
    c.bar->setRange(1, 32);
    c.bar->setPageStep(10);
    c.in = button(kZoomInId, 145, 182, 22);
    c.one = button(kZoom1Id, 175, 206, 30);
    c.text = new QLabel(QStringLiteral("1:1"), panel);
    platform::SetControlId(c.text, kZoomTextId);
    c.text->setGeometry(240, 271, 34, 14);
    return c;
}

// The seamless flag of the entry being edited: whether the tools wrap.
bool EntryWraps() {
    // A negative or too-large index gives false, and only a flag of exactly 1 wraps.
    return g_currentEffect >= 0 && static_cast<size_t>(g_currentEffect) < g_seamlessFlags.size() &&
           g_seamlessFlags[static_cast<size_t>(g_currentEffect)] == 1;
}

void ShowStatus(const QString& text) { Host().SetStatusText(text.toStdString()); }

// The panel's own keys: Ctrl+Z and Ctrl+Y are its Undo and Redo.
int PanelKeyCommand(const QKeyEvent& key) {
    // The modifiers must be exactly Ctrl: Ctrl+Shift+Z yields 0 and falls through to the normal
    // key handling.
    if (key.modifiers() != Qt::ControlModifier) return 0;
    return key.key() == Qt::Key_Z ? fhcmd::Undo : key.key() == Qt::Key_Y ? fhcmd::Redo : 0;
}

}  // namespace

CFreehandLayerDlg::CFreehandLayerDlg(int position, const PanelTable* desc)
    : CEffectPanel(position, desc), m_viewImage(FreehandView::kSide, FreehandView::kSide, QImage::Format_RGB32) {
    // The view stays grey until the first BuildView writes it.
    m_viewImage.fill(Qt::gray);
}

CFreehandLayerDlg::~CFreehandLayerDlg() {
    if (g_freehandShown == this) g_freehandShown = nullptr;
}

bool CFreehandLayerDlg::OnInitDialog() {
    CEffectPanel::OnInitDialog();
    // The table's controls ("Additional Controls:") go below the tool bars.
    const int shift = 364 - platform::DluToPixelsY(4);
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->move(w->pos() + QPoint(0, shift));

    const ZoomControls zoom = PlaceZoomControls(this);
    m_zoomBar = zoom.bar;
    m_zoomText = zoom.text;
    connect(zoom.out, &QPushButton::clicked, this, [this] {
        // Halving truncates: zoom 3 gives 1.5 then 1, and zoom 1 gives 0, which max lifts back to
        // 1. Doubling 20 gives 40, which min cuts to 32.
        platform::RunHandler([this] { SetZoom(std::max(static_cast<int>(m_view.zoom * 0.5f), 1)); });
    });
    connect(zoom.in, &QPushButton::clicked, this, [this] {
        platform::RunHandler([this] { SetZoom(std::min(static_cast<int>(m_view.zoom * 2.0f), 32)); });
    });
    connect(zoom.one, &QPushButton::clicked, this, [this] { platform::RunHandler([this] { SetZoom(1); }); });
    // The new zoom is worked out from the scroll action and the slider's current position; SetZoom
    // then writes the bar back with its signals blocked.
    connect(m_zoomBar, &QAbstractSlider::actionTriggered, this, [this](int action) {
        platform::RunHandler([&] {
            SetZoom(ScrolledPosition(ScrollCodeOf(action), *m_zoomBar, m_zoomBar->sliderPosition()));
        });
    });

    BuildTools();

    // Colours, brush and shape between the tool bars.
    m_foreground = new CCJColorPicker(this);
    m_background = new CCJColorPicker(this);
    // Worked placement: the pickers sit at x 11 and 55, the sliders at 99, 144 and 189, and the
    // combo at 234 gets the remaining width 275 - 234 = 41.
    int x = 11;
    for (auto [picker, id, tip] : {std::tuple{m_foreground, kForegroundId, "Foreground Color"},
                                   std::tuple{m_background, kBackgroundId, "Background Color"}}) {
        platform::SetControlId(picker, id);
        picker->setGeometry(x, 316, 40, 20);
        picker->setToolTip(QString::fromLatin1(tip));
        picker->SetPlainColorMode(true);
        picker->SetCustomText(QStringLiteral("More Colors"));
        // A chosen colour goes into the head's foreground or background field and straight into
        // the record through StoreHead, without a render.
        connect(picker, &CCJColorPicker::ColorSelected, this, [this, picker](uint32_t colorref, int) {
            platform::RunHandler([&] { OnColorChosen(picker, colorref); });
        });
        x += 44;
    }
    const std::tuple<int, const char*, int, int> sliders[] = {
        {kSizeId, "Brush Size", 1, 64}, {kHardnessId, "Brush Hardness", 1, 100}, {kStepId, "Brush Step", 1, 128}};
    // The index order (size, hardness, step) is the order OnShowWindow uses when it loads the
    // values from the head.
    for (int i = 0; i < 3; ++i) {
        const auto& [id, tip, lo, hi] = sliders[i];
        auto* edit = new wcSliderButton(this);
        // Fails only without a parent.
        static_cast<void>(edit->CreateEdit(0, QStringLiteral("1"), QRect(x, 316, 42, 20), this, id));
        edit->SetRange(lo, hi);
        edit->setToolTip(QString::fromLatin1(tip));
        connect(edit, &wcSliderButton::ValueChanged, this,
                [this](int value, int id) { platform::RunHandler([&] { OnSliderValue(id, value); }); });
        m_sliders[i] = edit;
        x += 45;
    }
    m_shapeCombo = new CSmallIconComboBox(this);
    platform::SetControlId(m_shapeCombo, kShapeId);
    m_shapeCombo->setGeometry(x, 316, 275 - x, 20);
    m_shapeCombo->setToolTip(QStringLiteral("Brush Shape"));
    m_shapeCombo->AddIcon(291);
    m_shapeCombo->AddIcon(292);
    // Index 1 is Square and every other index is Round, the same mapping SetBrushShape uses in
    // reverse.
    connect(m_shapeCombo, &QComboBox::activated, this, [this](int index) {
        platform::RunHandler([&] { m_shape = index == 1 ? BrushShape::Square : BrushShape::Round; });
    });

    // The filter goes on every line edit, including ones made by the base panel and the slider
    // buttons, so Ctrl+Z and Ctrl+Y inside them reach eventFilter.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->installEventFilter(this);
    m_font = QFont(QStringLiteral("Arial"));
    m_font.setPixelSize(10);
    // Mouse tracking delivers moves with no button held, which update the cursor and the status
    // text.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    return true;
}

void CFreehandLayerDlg::BuildTools() {
    m_tools = new QToolBar(this);
    // Actions are named "id" followed by their command; Action finds them by that name later.
    m_tools->setObjectName(QStringLiteral("id258"));
    m_tools->setIconSize(QSize(16, 16));
    auto* group = new QActionGroup(m_tools);
    // The exclusive group keeps at most one tool checked when the user clicks.
    group->setExclusive(true);
    const QImage tools(QStringLiteral(":/images/bitmap258.png"));
    int i = 0;
    // Icon i of the strip belongs to row i, so the strip must follow the order of FreehandTools.
    for (const FreehandToolRow& row : FreehandTools()) {
        QAction* a = m_tools->addAction(ToolBarIcon(tools, i++), QString());
        a->setObjectName(QStringLiteral("id%1").arg(row.command));
        a->setToolTip(QString::fromLatin1(row.tip));
        a->setCheckable(true);
        group->addAction(a);
        const int command = row.command;
        connect(a, &QAction::triggered, this, [this, command] { platform::RunHandler([&] { OnToolCommand(command); }); });
    }
    m_edit = new QToolBar(this);
    m_edit->setObjectName(QStringLiteral("id278"));
    m_edit->setIconSize(QSize(16, 16));
    const std::pair<int, const char*> edits[] = {
        {fhcmd::Undo, "Undo (Ctrl+Z)"}, {fhcmd::Redo, "Redo (Ctrl+Y)"}, {fhcmd::Grid, "Grid"}, {fhcmd::Snap, "Snap to Grid"}};
    const QImage edit(QStringLiteral(":/images/bitmap278.png"));
    i = 0;
    for (const auto& [command, tip] : edits) {
        QAction* a = m_edit->addAction(ToolBarIcon(edit, i++), QString());
        a->setObjectName(QStringLiteral("id%1").arg(command));
        a->setToolTip(QString::fromLatin1(tip));
        // Only Grid and Snap stay pressed; Undo and Redo are plain buttons whose enabled state
        // follows the ring.
        a->setCheckable(command == fhcmd::Grid || command == fhcmd::Snap);
        // The buttons hold Grid and Snap to Grid; the view and the mouse
        // mapping follow them, however they are pressed.
        if (command == fhcmd::Grid) connect(a, &QAction::toggled, this, [this](bool on) { m_view.grid = on; });
        if (command == fhcmd::Snap) connect(a, &QAction::toggled, this, [this](bool on) { m_view.snap = on; });
        const int id = command;
        connect(a, &QAction::triggered, this, [this, id] { platform::RunHandler([&] { OnToolCommand(id); }); });
    }
    // Placed after every action is added, so the size hint counts all the buttons.
    PlaceToolBar(m_tools, QRect(11, 290, 264, 24));
    PlaceToolBar(m_edit, QRect(101, 340, 113, 23));
}

QAction* CFreehandLayerDlg::Action(int command) const {
    // Both bars are searched; the result is null before BuildTools or when no action carries that
    // command.
    const QString name = QStringLiteral("id%1").arg(command);
    for (QToolBar* bar : {m_tools, m_edit})
        if (bar)
            for (QAction* a : bar->actions())
                if (a->objectName() == name) return a;
    return nullptr;
}

void CFreehandLayerDlg::OnShowWindow(bool show, int) {
    // Hiding clears the status only when this panel was the shown one, ends any stroke and closes
    // the ring.
    if (!show) {
        if (g_freehandShown == this) {
            ShowStatus(QString());
            g_freehandShown = nullptr;
        }
        m_drawing = false;
        m_ring.Close();
        return;
    }
    CreatePictureRecord();
    // When adding the effect failed, the panel returns early and is not registered in
    // g_freehandShown.
    if (g_addingEffect == 1 && g_addFailed == 1) return;
    m_font = QFont(QStringLiteral("Arial"));
    m_font.setPixelSize(10);
    g_typeText = QStringLiteral("Text");
    LoadControls();
    // Each showing starts on the Pencil tool, and the shape is reset to Round below.
    SelectTool(FreehandTool::Pencil);
    if (QAction* grid = Action(fhcmd::Grid)) grid->setChecked(g_config.showGrid != 0);
    if (QAction* snap = Action(fhcmd::Snap)) snap->setChecked(g_config.snapToGrid != 0);
    // Head is the working copy seen as a FreehandLayerRecord; the colours and the three slider
    // values come from it.
    const FreehandLayerRecord& head = Head();
    m_foreground->SetColor(static_cast<uint32_t>(head.foreground));
    m_background->SetColor(static_cast<uint32_t>(head.background));
    m_sliders[0]->SetValue(head.brushSize);
    m_sliders[1]->SetValue(head.brushHardness);
    m_sliders[2]->SetValue(head.brushStep);
    SetBrushShape(BrushShape::Round);
    // Registered before Reload so the panel counts as shown while it loads.
    g_freehandShown = this;
    Reload();
}

void CFreehandLayerDlg::Reload() {
    m_drawing = false;
    // Zoom returns to 1 and pan to 0 on every reload.
    m_view.zoom = 1.0f;
    m_view.panX = m_view.panY = 0;
    {
        // The blocker stops the bar's signals while its value is set, so no zoom handler runs
        // again.
        const QSignalBlocker block(m_zoomBar);
        m_zoomBar->setValue(1);
    }
    m_zoomText->setText(QStringLiteral("1:1"));
    // The layer starts from the record's picture; a record without a picture
    // of the canvas leaves an empty layer that is never stored.
    const uint8_t* picture = EntryPicture();
    // Without a layer buffer nothing is copied; without a picture the layer is zeroed.
    if (g_layerDibBits) {
        if (picture)
            FastCopy(g_layerDibBits, picture, static_cast<size_t>(g_imageBytes));
        else
            FillBytes(g_layerDibBits, 0, static_cast<size_t>(g_imageBytes));
    }
    // The ring is opened on the picture as it stands, the state the first Undo returns to.
    OpenRing();
    RebuildView();
}

void CFreehandLayerDlg::OpenRing() {
    const uint8_t* picture = EntryPicture();
    // With no picture the ring is left untouched; a failed open closes it and reports, and the
    // buttons then follow CanUndo and CanRedo.
    if (picture && !m_ring.Open(picture, static_cast<uint64_t>(g_imageBytes))) {
        m_ring.Close();
        ShowStatus(QStringLiteral("Undo is not available: the temporary file cannot be written."));
    }
    UpdateUndoButtons();
}

void CFreehandLayerDlg::RebuildView() {
    m_view.gridX = g_config.gridSpacingX;
    m_view.gridY = g_config.gridSpacingY;
    BuildView();
    DrawView();
}

void CFreehandLayerDlg::UpdateUndoButtons() {
    if (QAction* a = Action(fhcmd::Undo)) a->setEnabled(m_ring.CanUndo());
    if (QAction* a = Action(fhcmd::Redo)) a->setEnabled(m_ring.CanRedo());
}

void CFreehandLayerDlg::SelectTool(FreehandTool tool) {
    m_tool = tool;
    for (const FreehandToolRow& row : FreehandTools())
        if (QAction* a = Action(row.command)) a->setChecked(row.tool == tool);
}

void CFreehandLayerDlg::SetBrushShape(BrushShape shape) {
    m_shape = shape;
    m_shapeCombo->setCurrentIndex(shape == BrushShape::Square ? 1 : 0);
}

void CFreehandLayerDlg::SetZoom(int zoom) {
    // Out-of-range values are clamped: 40 becomes 32 and 0 becomes 1.
    zoom = std::clamp(zoom, 1, 32);
    m_view.zoom = static_cast<float>(zoom);
    {
        const QSignalBlocker block(m_zoomBar);
        m_zoomBar->setValue(zoom);
    }
    // Example text: zoom 4 shows "4:1".
    m_zoomText->setText(QString::asprintf("%d:1", zoom));
    BuildView();
    DrawView();
}

void CFreehandLayerDlg::OnToolCommand(int command) {
    switch (command) {
        case fhcmd::Undo: FreehandUndo(); return;
        case fhcmd::Redo: FreehandRedo(); return;
        case fhcmd::Grid:
        case fhcmd::Snap:
            BuildView();
            DrawView();
            return;
        case fhcmd::Type: OnTypeTool(); return;
        default: break;
    }
    // Every other command selects the tool whose row carries it; an unknown command changes
    // nothing.
    for (const FreehandToolRow& row : FreehandTools())
        if (row.command == command) SelectTool(row.tool);
}

void CFreehandLayerDlg::OnTypeTool() {
    SelectTool(FreehandTool::Type);
    // The dialog is modal, so this call returns only after it closes.
    MyFontDlg dialog(m_font, nullptr);
    dialog.DoModal();
    // Whatever the answer, the dialog's font and text are kept.
    m_font = dialog.currentFont();
}

void CFreehandLayerDlg::StoreHead() {
    // An index outside g_effectList leaves the record untouched.
    if (g_currentEffect < 0 || static_cast<size_t>(g_currentEffect) >= g_effectList.size()) return;
    EffectRecord* entry = g_effectList[static_cast<size_t>(g_currentEffect)];
    // Bytes 4 up to kPictureHeadBytes are copied, and the first 4 bytes of the entry are kept;
    // entries of another effect or too short are skipped.
    if (entry && entry->effectId == kFreehandLayerId && entry->size >= kPictureHeadBytes)
        std::memcpy(entry->bytes() + 4, WorkingCopy()->bytes() + 4, kPictureHeadBytes - 4);
}

void CFreehandLayerDlg::OnColorChosen(CCJColorPicker* picker, uint32_t colorref) {
    (picker == m_foreground ? Head().foreground : Head().background) = static_cast<int32_t>(colorref);
    StoreHead();
}

void CFreehandLayerDlg::OnSliderValue(int id, int value) {
    FreehandLayerRecord& head = Head();
    (id == kSizeId ? head.brushSize : id == kHardnessId ? head.brushHardness : head.brushStep) = value;
    StoreHead();
}

// Build writes the view's pixels; DrawView then lays the grid on top and repaints.
void CFreehandLayerDlg::BuildView() { m_view.Build(reinterpret_cast<uint32_t*>(m_viewImage.bits())); }

void CFreehandLayerDlg::DrawView() {
    if (m_view.grid) m_view.DrawGrid(reinterpret_cast<uint32_t*>(m_viewImage.bits()));
    // repaint redraws only the view's square and does it at once, so each move shows before the
    // next event.
    repaint(QRect(FreehandView::kAt, QSize(FreehandView::kSide, FreehandView::kSide)));
}

void CFreehandLayerDlg::paintEvent(QPaintEvent* event) {
    CEffectPanel::paintEvent(event);
    QPainter p(this);
    p.drawImage(FreehandView::kAt, m_viewImage);
}

void CFreehandLayerDlg::ButtonDown(QPoint at, bool left) {
    // A press outside the picture area, or with no picture or layer, starts no stroke and leaves
    // m_drawing false.
    if (!m_view.PictureArea().contains(at) || !EntryPicture() || !g_layerDibBits) return;
    m_drawing = true;
    // The stroke is reset on each press; it keeps pointers to this panel's view, head and font.
    m_stroke = FreehandStroke{};
    m_stroke.view = &m_view;
    m_stroke.head = &Head();
    m_stroke.font = &m_font;
    m_stroke.left = left;
    m_stroke.client = m_stroke.at = at;
    // The press and the latest point both start at the canvas point under the cursor; client and
    // at keep the panel point for panning and trails.
    m_stroke.press = m_stroke.to = m_view.ToCanvas(at);
    m_stroke.shape = m_shape;
    m_stroke.wrap = EntryWraps();
    PressFreehandTool(FreehandToolRowOf(m_tool), m_stroke);
    // Only the Dropper sets picked; the picker of the pressed button then shows the colour.
    if (m_stroke.picked) (left ? m_foreground : m_background)->SetColor(*m_stroke.picked);
    BuildView();
    DrawView();
}

void CFreehandLayerDlg::MouseMove(QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    const bool over = m_view.PictureArea().contains(at);
    if (over)
        setCursor(m_tool == FreehandTool::Move ? QCursor(Qt::SizeAllCursor) : PaintCursor());
    else
        unsetCursor();
    const QPoint q = m_view.ToCanvas(at);
    // Without a stroke in progress or with no button held, a move only updates the status.
    if (!m_drawing || !(buttons & (Qt::LeftButton | Qt::RightButton))) {
        ShowStatus(over ? FreehandPointStatus(m_tool, q) : QString());
        return;
    }
    m_stroke.at = at;
    m_stroke.to = q;
    m_stroke.shift = modifiers & Qt::ShiftModifier;
    m_stroke.shape = m_shape;
    m_stroke.wrap = EntryWraps();
    // before is the record's picture, which holds the layer as of the last commit; shape tools
    // restart from it on each move.
    m_stroke.before = EntryPicture();
    // A null status means the tool had nothing to report, so the status bar is left as it was.
    m_stroke.status = QString();
    const bool changed = MoveFreehandTool(FreehandToolRowOf(m_tool), m_stroke);
    if (!m_stroke.status.isNull()) ShowStatus(m_stroke.status);
    // When the tool reports no change, the view is not rebuilt.
    if (!changed) return;
    BuildView();
    DrawView();
}

void CFreehandLayerDlg::ButtonUp() {
    if (!m_drawing) return;
    m_drawing = false;
    g_noWaitCursor = 0;
    // Only rows marked stores commit; the Move and Dropper tools end without a snapshot.
    if (FreehandToolRowOf(m_tool).stores) CommitStroke();
}

void CFreehandLayerDlg::CommitStroke() {
    uint8_t* picture = EntryPicture();
    if (!picture || !g_layerDibBits) return;
    // The record's picture is updated first, then the same pixels go to the ring.
    FastCopy(picture, g_layerDibBits, static_cast<size_t>(g_imageBytes));
    // The message shows only when the ring breaks during this snapshot, not again on later
    // strokes.
    const bool wasOk = !m_ring.Broken();
    m_ring.Snapshot(g_layerDibBits);
    if (wasOk && m_ring.Broken())
        ShowStatus(QStringLiteral("Undo is not available: the temporary file cannot be written."));
    ShowNewPicture();
}

void CFreehandLayerDlg::ShowNewPicture() {
    UpdateUndoButtons();
    BuildView();
    // The style is rendered again without the wait cursor.
    g_noWaitCursor = 1;
    // The render runs with g_noWaitCursor set to 1, and the flag is cleared straight after.
    Apply();
    g_noWaitCursor = 0;
    DrawView();
}

void CFreehandLayerDlg::AfterRingChange(bool ok) {
    uint8_t* picture = EntryPicture();
    if (!picture || !g_layerDibBits) return;
    // On success the layer holds the restored state and the record receives it; on failure the
    // record's picture is copied back into the layer.
    if (ok) {
        FastCopy(picture, g_layerDibBits, static_cast<size_t>(g_imageBytes));
    } else {
        // A failed read leaves the picture as it was.
        FastCopy(g_layerDibBits, picture, static_cast<size_t>(g_imageBytes));
        if (m_ring.Broken())
            ShowStatus(QStringLiteral("Undo is not available: the temporary file cannot be read."));
    }
    ShowNewPicture();
}

void CFreehandLayerDlg::FreehandUndo() {
    // Undo is refused during a stroke, when the ring has nothing to undo, or without a layer or
    // picture.
    if (m_drawing || !m_ring.CanUndo() || !g_layerDibBits || !EntryPicture()) return;
    AfterRingChange(m_ring.Undo(g_layerDibBits));
}

void CFreehandLayerDlg::FreehandRedo() {
    if (m_drawing || !m_ring.CanRedo() || !g_layerDibBits || !EntryPicture()) return;
    AfterRingChange(m_ring.Redo(g_layerDibBits));
}

void CFreehandLayerDlg::mousePressEvent(QMouseEvent* event) {
    // Middle and other buttons are ignored; left decides foreground or background.
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
    const QPoint at = event->position().toPoint();
    platform::RunHandler([&] { ButtonDown(at, event->button() == Qt::LeftButton); });
}

void CFreehandLayerDlg::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    platform::RunHandler([&] { MouseMove(at, event->buttons(), event->modifiers()); });
}

void CFreehandLayerDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
    platform::RunHandler([&] { ButtonUp(); });
}

void CFreehandLayerDlg::RunKeyCommand(int command) {
    // Any command other than Undo runs Redo; PanelKeyCommand yields only Undo, Redo or 0, and 0
    // never arrives here.
    platform::RunHandler([this, command] { command == fhcmd::Undo ? FreehandUndo() : FreehandRedo(); });
}

void CFreehandLayerDlg::keyPressEvent(QKeyEvent* event) {
    if (const int command = PanelKeyCommand(*event)) {
        RunKeyCommand(command);
        return;
    }
    // Keys that are not the panel's go to the base panel's handling.
    CEffectPanel::keyPressEvent(event);
}

bool CFreehandLayerDlg::eventFilter(QObject* watched, QEvent* event) {
    // The panel's keys come before its edits' own: Ctrl+Z and Ctrl+Y typed
    // into an edit undo and redo the picture, not the edit's text.
    const QEvent::Type type = event->type();
    // A ShortcutOverride is accepted so the key reaches the edit as a KeyPress, which this filter
    // then takes and runs.
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress)
        if (const int command = PanelKeyCommand(*static_cast<QKeyEvent*>(event))) {
            // Taken as a key of the focused edit, which the filter then
            // handles here, rather than as the window's shortcut.
            if (type == QEvent::ShortcutOverride)
                event->accept();
            else
                RunKeyCommand(command);
            return true;
        }
    // Every other event goes on to the base panel's filter.
    return CEffectPanel::eventFilter(watched, event);
}
