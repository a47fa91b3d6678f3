#include "freehandpanel.h"

#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <algorithm>
#include <cstring>

#include "brush.h"
#include "colorpicker.h"
#include "colorref.h"
#include "config.h"
#include "dialog.h"
#include "ellipse.h"
#include "fontdlg.h"
#include "host.h"
#include "imagestore.h"
#include "picture.h"
#include "render.h"
#include "script.h"
#include "sliderbutton.h"
#include "smalliconcombo.h"

uint8_t g_freehandShown = 0;

namespace {

CFreehandLayerDlg* g_shownPanel = nullptr;

constexpr int kForegroundId = 1097, kBackgroundId = 1098;
constexpr int kSizeId = 1104, kHardnessId = 1105, kStepId = 1106, kShapeId = 1112;
constexpr int kZoomOutId = 1084, kZoomBarId = 1085, kZoomInId = 1086, kZoom1Id = 1087, kZoomTextId = 1080;

struct ToolRow {
    int command;
    const char* tip;
    FreehandTool tool;
};
// The tool bar's buttons in order.
constexpr ToolRow kTools[] = {
    {fhcmd::Move, "Move Tool", FreehandTool::Move},
    {fhcmd::Pencil, "Pencil Tool", FreehandTool::Pencil},
    {fhcmd::Eraser, "Eraser Tool", FreehandTool::Eraser},
    {fhcmd::Line, "Line Tool", FreehandTool::Line},
    {fhcmd::Ellipse, "Ellipse Tool", FreehandTool::Ellipse},
    {fhcmd::FilledEllipse, "Filled Ellipse Tool", FreehandTool::FilledEllipse},
    {fhcmd::Rectangle, "Rectangle Tool", FreehandTool::Rectangle},
    {fhcmd::FilledRectangle, "Filled Rectangle Tool", FreehandTool::FilledRectangle},
    {fhcmd::Type, "Type Tool", FreehandTool::Type},
    {fhcmd::FloodFill, "Flood Fill Tool", FreehandTool::FloodFill},
    {fhcmd::Dropper, "Dropper Tool", FreehandTool::Dropper},
};

// The sixteen-pixel pictures of the tool bars' buttons.
QIcon ButtonIcon(int command) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(30, 30, 30);
    p.setPen(QPen(ink, 1.5));
    switch (command) {
        case fhcmd::Move:
            p.drawLine(8, 1, 8, 15);
            p.drawLine(1, 8, 15, 8);
            p.drawPolyline(QPolygon({{5, 4}, {8, 1}, {11, 4}}));
            p.drawPolyline(QPolygon({{5, 12}, {8, 15}, {11, 12}}));
            p.drawPolyline(QPolygon({{4, 5}, {1, 8}, {4, 11}}));
            p.drawPolyline(QPolygon({{12, 5}, {15, 8}, {12, 11}}));
            break;
        case fhcmd::Pencil:
            p.drawLine(3, 13, 13, 3);
            p.drawLine(2, 14, 4, 14);
            break;
        case fhcmd::Eraser:
            p.setBrush(QColor(240, 170, 190));
            p.drawPolygon(QPolygon({{2, 11}, {9, 4}, {14, 9}, {7, 15}}));
            break;
        case fhcmd::Line: p.drawLine(2, 14, 14, 2); break;
        case fhcmd::Ellipse: p.drawEllipse(QRectF(2, 4, 12, 8)); break;
        case fhcmd::FilledEllipse:
            p.setBrush(ink);
            p.drawEllipse(QRectF(2, 4, 12, 8));
            break;
        case fhcmd::Rectangle: p.drawRect(QRectF(2.5, 3.5, 11, 9)); break;
        case fhcmd::FilledRectangle: p.fillRect(QRect(2, 3, 12, 10), ink); break;
        case fhcmd::Type: {
            QFont f(QStringLiteral("DejaVu Serif"));
            f.setPixelSize(14);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("A"));
            break;
        }
        case fhcmd::FloodFill:
            p.drawPolygon(QPolygon({{2, 8}, {7, 3}, {12, 8}, {7, 13}}));
            p.setBrush(QColor(40, 90, 200));
            p.drawEllipse(QRectF(11.5, 9.5, 3.5, 5));
            break;
        case fhcmd::Dropper:
            p.drawLine(3, 13, 10, 6);
            p.setBrush(ink);
            p.drawEllipse(QRectF(9, 2, 5, 5));
            break;
        case fhcmd::Undo:
        case fhcmd::Redo: {
            QPainterPath path;
            const bool undo = command == fhcmd::Undo;
            path.moveTo(undo ? 4 : 12, 6);
            path.cubicTo(undo ? 10 : 6, 2, undo ? 16 : 0, 10, undo ? 9 : 7, 13);
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
            p.setBrush(ink);
            p.drawPolygon(undo ? QPolygon({{1, 6}, {6, 2}, {6, 9}}) : QPolygon({{15, 6}, {10, 2}, {10, 9}}));
            break;
        }
        case fhcmd::Grid:
            p.setPen(QPen(ink, 1));
            for (int i = 2; i <= 14; i += 4) {
                p.drawLine(i, 1, i, 15);
                p.drawLine(1, i, 15, i);
            }
            break;
        case fhcmd::Snap:
            p.setPen(QPen(ink, 1));
            for (int i = 2; i <= 14; i += 6)
                for (int j = 2; j <= 14; j += 6) p.drawPoint(i, j);
            p.setPen(QPen(QColor(200, 30, 30), 2));
            p.drawPoint(8, 8);
            break;
        default: break;
    }
    return QIcon(pm);
}

// The painting cursor: a thin cross with an open centre.
QCursor PaintCursor() {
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
    for (QAction* a : bar->actions())
        if (QWidget* button = bar->widgetForAction(a)) button->setFixedWidth(23);
    const int width = std::max(place.width(), bar->sizeHint().width());
    bar->setGeometry(std::max(place.x() - (width - place.width()) / 2, 0), place.y(), width, place.height());
}

// The panel's own keys: Ctrl+Z and Ctrl+Y are its Undo and Redo.
int PanelKeyCommand(const QKeyEvent& key) {
    if (key.modifiers() != Qt::ControlModifier) return 0;
    return key.key() == Qt::Key_Z ? fhcmd::Undo : key.key() == Qt::Key_Y ? fhcmd::Redo : 0;
}

QString PointText(QPoint a) { return QString::asprintf("(%d, %d)", a.x(), a.y()); }
QString ArrowText(int a, int b, int c, int d) { return QString::asprintf("(%d, %d) -> (%d, %d)", a, b, c, d); }

}  // namespace

CFreehandLayerDlg* ShownFreehandPanel() { return g_shownPanel; }

CFreehandLayerDlg::CFreehandLayerDlg(int position, const PanelTable* desc)
    : CEffectPanel(position, desc), m_viewImage(FreehandView::kSide, FreehandView::kSide, QImage::Format_RGB32) {
    m_viewImage.fill(Qt::gray);
}

CFreehandLayerDlg::~CFreehandLayerDlg() {
    if (g_shownPanel == this) {
        g_shownPanel = nullptr;
        g_freehandShown = 0;
    }
}

bool CFreehandLayerDlg::OnInitDialog() {
    CEffectPanel::OnInitDialog();
    // The table's controls ("Additional Controls:") go below the tool bars.
    const int shift = 364 - platform::DluToPixelsY(4);
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->move(w->pos() + QPoint(0, shift));

    // Zoom controls under the view.
    auto* zoomLabel = new QLabel(QStringLiteral("Zoom:"), this);
    zoomLabel->setGeometry(13, 271, 32, 14);
    const auto zoomButton = [this](int id, int icon, int x, int width) {
        auto* b = new QPushButton(this);
        platform::SetControlId(b, id);
        b->setGeometry(x, 268, width, 20);
        b->setIcon(QIcon(QStringLiteral(":/images/icon%1.png").arg(icon)));
        b->setIconSize(QSize(16, 16));
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    QPushButton* out = zoomButton(kZoomOutId, 146, 46, 22);
    m_zoomBar = new QScrollBar(Qt::Horizontal, this);
    platform::SetControlId(m_zoomBar, kZoomBarId);
    m_zoomBar->setGeometry(70, 271, 110, 14);
    m_zoomBar->setRange(1, 32);
    m_zoomBar->setPageStep(10);
    QPushButton* in = zoomButton(kZoomInId, 145, 182, 22);
    QPushButton* one = zoomButton(kZoom1Id, 175, 206, 30);
    m_zoomText = new QLabel(QStringLiteral("1:1"), this);
    platform::SetControlId(m_zoomText, kZoomTextId);
    m_zoomText->setGeometry(240, 271, 34, 14);
    connect(out, &QPushButton::clicked, this, [this] {
        platform::RunHandler([this] { SetZoom(std::max(static_cast<int>(m_view.zoom * 0.5f), 1)); });
    });
    connect(in, &QPushButton::clicked, this, [this] {
        platform::RunHandler([this] { SetZoom(std::min(static_cast<int>(m_view.zoom * 2.0f), 32)); });
    });
    connect(one, &QPushButton::clicked, this, [this] { platform::RunHandler([this] { SetZoom(1); }); });
    connect(m_zoomBar, &QAbstractSlider::actionTriggered, this,
            [this](int action) { platform::RunHandler([&] { OnZoomBar(action); }); });

    BuildTools();

    // Colours, brush and shape between the tool bars.
    m_foreground = new CCJColorPicker(this);
    m_background = new CCJColorPicker(this);
    int x = 11;
    for (auto [picker, id, tip] : {std::tuple{m_foreground, kForegroundId, "Foreground Color"},
                                   std::tuple{m_background, kBackgroundId, "Background Color"}}) {
        platform::SetControlId(picker, id);
        picker->setGeometry(x, 316, 40, 20);
        picker->setToolTip(QString::fromLatin1(tip));
        picker->SetPlainColorMode(true);
        picker->SetCustomText(QStringLiteral("More Colors"));
        connect(picker, &CCJColorPicker::ColorSelected, this, [this, picker](uint32_t colorref, int) {
            platform::RunHandler([&] { OnColorChosen(picker, colorref); });
        });
        x += 44;
    }
    const std::tuple<int, const char*, int, int> sliders[] = {
        {kSizeId, "Brush Size", 1, 64}, {kHardnessId, "Brush Hardness", 1, 100}, {kStepId, "Brush Step", 1, 128}};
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
    connect(m_shapeCombo, &QComboBox::activated, this, [this](int index) {
        platform::RunHandler([&] { m_shape = index == 1 ? BrushShape::Square : BrushShape::Round; });
    });

    for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->installEventFilter(this);
    m_font = QFont(QStringLiteral("Arial"));
    m_font.setPixelSize(10);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    return true;
}

void CFreehandLayerDlg::BuildTools() {
    m_tools = new QToolBar(this);
    m_tools->setObjectName(QStringLiteral("id258"));
    m_tools->setIconSize(QSize(16, 16));
    auto* group = new QActionGroup(m_tools);
    group->setExclusive(true);
    for (const ToolRow& row : kTools) {
        QAction* a = m_tools->addAction(ButtonIcon(row.command), QString());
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
    for (const auto& [command, tip] : edits) {
        QAction* a = m_edit->addAction(ButtonIcon(command), QString());
        a->setObjectName(QStringLiteral("id%1").arg(command));
        a->setToolTip(QString::fromLatin1(tip));
        a->setCheckable(command == fhcmd::Grid || command == fhcmd::Snap);
        // The buttons hold Grid and Snap to Grid; the view and the mouse
        // mapping follow them, however they are pressed.
        if (command == fhcmd::Grid) connect(a, &QAction::toggled, this, [this](bool on) { m_view.grid = on; });
        if (command == fhcmd::Snap) connect(a, &QAction::toggled, this, [this](bool on) { m_view.snap = on; });
        const int id = command;
        connect(a, &QAction::triggered, this, [this, id] { platform::RunHandler([&] { OnToolCommand(id); }); });
    }
    PlaceToolBar(m_tools, QRect(11, 290, 264, 24));
    PlaceToolBar(m_edit, QRect(101, 340, 113, 23));
}

QAction* CFreehandLayerDlg::Action(int command) const {
    const QString name = QStringLiteral("id%1").arg(command);
    for (QToolBar* bar : {m_tools, m_edit})
        if (bar)
            for (QAction* a : bar->actions())
                if (a->objectName() == name) return a;
    return nullptr;
}

void CFreehandLayerDlg::OnShowWindow(bool show, int) {
    if (!show) {
        if (g_shownPanel == this) {
            ShowStatus(QString());
            g_freehandShown = 0;
            g_shownPanel = nullptr;
        }
        m_drawing = false;
        m_ring.Close();
        return;
    }
    CreatePictureRecord();
    if (g_addingEffect == 1 && g_addFailed == 1) return;
    m_font = QFont(QStringLiteral("Arial"));
    m_font.setPixelSize(10);
    g_typeText = QStringLiteral("Text");
    LoadControls();
    SelectTool(FreehandTool::Pencil);
    if (QAction* grid = Action(fhcmd::Grid)) grid->setChecked(g_config.showGrid != 0);
    if (QAction* snap = Action(fhcmd::Snap)) snap->setChecked(g_config.snapToGrid != 0);
    const FreehandLayerRecord& head = Head();
    m_foreground->SetColor(static_cast<uint32_t>(head.foreground));
    m_background->SetColor(static_cast<uint32_t>(head.background));
    m_sliders[0]->SetValue(head.brushSize);
    m_sliders[1]->SetValue(head.brushHardness);
    m_sliders[2]->SetValue(head.brushStep);
    SetBrushShape(BrushShape::Round);
    g_shownPanel = this;
    g_freehandShown = 1;
    Reload();
}

void CFreehandLayerDlg::Reload() {
    m_drawing = false;
    m_view.zoom = 1.0f;
    m_view.panX = m_view.panY = 0;
    {
        const QSignalBlocker block(m_zoomBar);
        m_zoomBar->setValue(1);
    }
    m_zoomText->setText(QStringLiteral("1:1"));
    // The layer starts from the record's picture; a record without a picture
    // of the canvas leaves an empty layer that is never stored.
    const uint8_t* picture = EntryPicture();
    if (g_layerDibBits) {
        if (picture)
            FastCopy(g_layerDibBits, picture, static_cast<size_t>(g_imageBytes));
        else
            FillBytes(g_layerDibBits, 0, static_cast<size_t>(g_imageBytes));
    }
    OpenRing();
    RebuildView();
}

void CFreehandLayerDlg::OpenRing() {
    const uint8_t* picture = EntryPicture();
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
    for (const ToolRow& row : kTools)
        if (QAction* a = Action(row.command)) a->setChecked(row.tool == tool);
}

void CFreehandLayerDlg::SetBrushShape(BrushShape shape) {
    m_shape = shape;
    m_shapeCombo->setCurrentIndex(shape == BrushShape::Square ? 1 : 0);
}

void CFreehandLayerDlg::SetZoom(int zoom) {
    zoom = std::clamp(zoom, 1, 32);
    m_view.zoom = static_cast<float>(zoom);
    {
        const QSignalBlocker block(m_zoomBar);
        m_zoomBar->setValue(zoom);
    }
    m_zoomText->setText(QString::asprintf("%d:1", zoom));
    BuildView();
    DrawView();
}

void CFreehandLayerDlg::OnZoomBar(int action) {
    SetZoom(ScrolledPosition(ScrollCodeOf(action), *m_zoomBar, m_zoomBar->sliderPosition()));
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
    for (const ToolRow& row : kTools)
        if (row.command == command) SelectTool(row.tool);
}

void CFreehandLayerDlg::OnTypeTool() {
    SelectTool(FreehandTool::Type);
    MyFontDlg dialog(m_font, nullptr);
    dialog.DoModal();
    // Whatever the answer, the dialog's font and text are kept.
    m_font = dialog.currentFont();
}

void CFreehandLayerDlg::StoreHead() {
    if (g_currentEffect < 0 || static_cast<size_t>(g_currentEffect) >= g_effectList.size()) return;
    EffectRecord* entry = g_effectList[static_cast<size_t>(g_currentEffect)];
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

bool CFreehandLayerDlg::Wrap() const {
    return g_currentEffect >= 0 && static_cast<size_t>(g_currentEffect) < g_seamlessFlags.size() &&
           g_seamlessFlags[static_cast<size_t>(g_currentEffect)] == 1;
}

void CFreehandLayerDlg::ShowStatus(const QString& text) { Host().SetStatusText(text.toStdString()); }

void CFreehandLayerDlg::BuildView() { m_view.Build(reinterpret_cast<uint32_t*>(m_viewImage.bits())); }

void CFreehandLayerDlg::DrawView() {
    if (m_view.grid) m_view.DrawGrid(reinterpret_cast<uint32_t*>(m_viewImage.bits()));
    repaint(QRect(FreehandView::kAt, QSize(FreehandView::kSide, FreehandView::kSide)));
}

void CFreehandLayerDlg::paintEvent(QPaintEvent* event) {
    CEffectPanel::paintEvent(event);
    QPainter p(this);
    p.drawImage(FreehandView::kAt, m_viewImage);
}

void CFreehandLayerDlg::PrepareBrush() {
    const FreehandLayerRecord& head = Head();
    SetBrushFromRecord(head.brushSize, head.brushHardness);
    g_lineStep = head.brushStep;
    BuildBrush();
    SetDrawColor(Rgb{int32_t(m_brush & 0xFF), int32_t(m_brush >> 8 & 0xFF), int32_t(m_brush >> 16 & 0xFF)});
    g_drawTarget = g_layerDibBits;
}

void CFreehandLayerDlg::DrawText(QPoint at) {
    if (!g_layerDibBits) return;
    QString text = g_typeText;
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QFontMetrics metrics(m_font);
    // Qt's text drawing writes byte 3 of the pixels it touches; the layer
    // keeps what its own plotting leaves there.
    const QRect canvas(0, 0, g_canvasWidth, g_canvasHeight);
    const QRect touched =
        metrics.boundingRect(text).translated(at + QPoint(0, metrics.ascent())).adjusted(-4, -4, 4, 4) & canvas;
    std::vector<uint8_t> saved;
    saved.reserve(size_t(std::max(touched.width(), 0)) * size_t(std::max(touched.height(), 0)));
    for (int y = touched.top(); y <= touched.bottom(); ++y)
        for (int x = touched.left(); x <= touched.right(); ++x) saved.push_back(PixelAt(g_layerDibBits, x, y)[3]);
    {
        QImage target(g_layerDibBits, g_canvasWidth, g_canvasHeight, g_imageStride, QImage::Format_RGB32);
        QPainter p(&target);
        p.setClipRect(touched);
        p.setFont(m_font);
        p.setPen(ColorFromColorref(m_current));
        p.drawText(QPointF(at.x(), at.y() + metrics.ascent()), text);
    }
    size_t i = 0;
    for (int y = touched.top(); y <= touched.bottom(); ++y)
        for (int x = touched.left(); x <= touched.right(); ++x) PixelAt(g_layerDibBits, x, y)[3] = saved[i++];
}

void CFreehandLayerDlg::ButtonDown(QPoint at, bool left) {
    if (!m_view.PictureArea().contains(at) || !EntryPicture() || !g_layerDibBits) return;
    m_drawing = true;
    m_left = left;
    m_lastClient = at;
    m_press = m_view.ToCanvas(at);
    const FreehandLayerRecord& head = Head();
    const uint32_t fg = static_cast<uint32_t>(head.foreground), bg = static_cast<uint32_t>(head.background);
    m_current = left ? fg : bg;
    m_brush = m_tool == FreehandTool::Eraser ? (left ? bg : fg) : m_current;
    PrepareBrush();
    const bool wrap = Wrap();
    const QPoint p = m_press;
    // The points the fill and the dropper read: a snapped point on the right
    // or bottom edge is the last column or row; others outside do nothing.
    const auto inside = [](QPoint q, QPoint& out) {
        if (q.x() == g_canvasWidth) q.rx() -= 1;
        if (q.y() == g_canvasHeight) q.ry() -= 1;
        out = q;
        return q.x() >= 0 && q.y() >= 0 && q.x() < g_canvasWidth && q.y() < g_canvasHeight;
    };
    QPoint q;
    switch (m_tool) {
        case FreehandTool::Pencil:
        case FreehandTool::Eraser:
        case FreehandTool::Line:
        case FreehandTool::Ellipse:
        case FreehandTool::Rectangle: StampBrush(m_shape, wrap, p.x(), p.y()); break;
        case FreehandTool::Type: DrawText(p); break;
        case FreehandTool::FloodFill:
            if (inside(p, q)) FloodFillLayer(q.x(), q.y(), PixelOfColorref(m_current));
            break;
        case FreehandTool::Dropper:
            if (inside(p, q)) {
                const uint32_t c = GetLayerColor(q.x(), q.y());
                (left ? Head().foreground : Head().background) = static_cast<int32_t>(c);
                (left ? m_foreground : m_background)->SetColor(c);
            }
            break;
        default: break;
    }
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
    if (!m_drawing || !(buttons & (Qt::LeftButton | Qt::RightButton))) {
        if (!over) {
            ShowStatus(QString());
        } else if (m_tool == FreehandTool::Dropper && q.x() >= 0 && q.y() >= 0 && q.x() < g_canvasWidth &&
                   q.y() < g_canvasHeight && g_layerDibBits) {
            const uint32_t c = GetLayerColor(q.x(), q.y());
            ShowStatus(QString::asprintf("(%d, %d) -> (%d, %d, %d)", q.x(), q.y(), int(c & 0xFF), int(c >> 8 & 0xFF),
                                         int(c >> 16 & 0xFF)));
        } else {
            ShowStatus(PointText(q));
        }
        return;
    }
    if (m_tool == FreehandTool::Move || m_tool == FreehandTool::Pencil || m_tool == FreehandTool::Eraser ||
        m_tool == FreehandTool::Type)
        ShowStatus(PointText(q));
    if (m_tool == FreehandTool::Move) {
        m_view.panX += m_lastClient.x() - at.x();
        m_view.panY += m_lastClient.y() - at.y();
        m_lastClient = at;
        BuildView();
        DrawView();
        return;
    }
    if (q == m_press) return;
    const uint8_t* before = EntryPicture();
    if (!before) return;
    const bool shaped = m_tool != FreehandTool::Pencil && m_tool != FreehandTool::Eraser &&
                        m_tool != FreehandTool::FloodFill;
    // The shapes follow the mouse: each move starts from the picture as it
    // was at the press.
    if (shaped) FastCopy(g_layerDibBits, before, static_cast<size_t>(g_imageBytes));
    PrepareBrush();
    const bool wrap = Wrap(), shift = modifiers & Qt::ShiftModifier;
    const int px = m_press.x(), py = m_press.y();
    int qx = q.x(), qy = q.y();
    switch (m_tool) {
        case FreehandTool::Pencil:
        case FreehandTool::Eraser: {
            const QPoint from = m_view.ToCanvas(m_lastClient);
            BrushLine(m_shape, wrap, from.x(), from.y(), qx, qy);
            m_lastClient = at;
            break;
        }
        case FreehandTool::Line:
            if (shift) ConstrainLine(px, py, q.x(), q.y(), qx, qy);
            BrushLine(m_shape, wrap, px, py, qx, qy);
            ShowStatus(ArrowText(px, py, qx, qy));
            break;
        case FreehandTool::Ellipse:
        case FreehandTool::FilledEllipse: {
            const int rx = std::abs(qx - px), ry = shift ? rx : std::abs(qy - py);
            if (m_tool == FreehandTool::Ellipse)
                EllipseOutline(m_shape, wrap, px, py, rx, ry);
            else
                FillEllipse(g_layerDibBits, wrap, px, py, rx, ry, PixelOfColorref(m_current));
            ShowStatus(ArrowText(px, py, rx, ry));
            break;
        }
        case FreehandTool::Rectangle: {
            const int bottom = shift ? py + (qx - px) : qy;
            BrushLine(m_shape, wrap, px, py, qx, py);
            BrushLine(m_shape, wrap, px, py, px, bottom);
            BrushLine(m_shape, wrap, qx, py, qx, bottom);
            BrushLine(m_shape, wrap, px, bottom, qx, bottom);
            ShowStatus(ArrowText(px, py, qx, bottom));
            break;
        }
        case FreehandTool::FilledRectangle:
            if (shift) qy = py + (qx - px);
            FillLayerRect(wrap, px, py, qx, qy, PixelOfColorref(m_current));
            ShowStatus(ArrowText(px, py, std::abs(qx - px), std::abs(qy - py)));
            break;
        case FreehandTool::Type: DrawText(q); break;
        default: break;
    }
    BuildView();
    DrawView();
}

void CFreehandLayerDlg::ButtonUp() {
    if (!m_drawing) return;
    m_drawing = false;
    g_noWaitCursor = 0;
    if (m_tool != FreehandTool::Move && m_tool != FreehandTool::Dropper) CommitStroke();
}

void CFreehandLayerDlg::CommitStroke() {
    uint8_t* picture = EntryPicture();
    if (!picture || !g_layerDibBits) return;
    FastCopy(picture, g_layerDibBits, static_cast<size_t>(g_imageBytes));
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
    Apply();
    g_noWaitCursor = 0;
    DrawView();
}

void CFreehandLayerDlg::AfterRingChange(bool ok) {
    uint8_t* picture = EntryPicture();
    if (!picture || !g_layerDibBits) return;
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
    if (m_drawing || !m_ring.CanUndo() || !g_layerDibBits || !EntryPicture()) return;
    AfterRingChange(m_ring.Undo(g_layerDibBits));
}

void CFreehandLayerDlg::FreehandRedo() {
    if (m_drawing || !m_ring.CanRedo() || !g_layerDibBits || !EntryPicture()) return;
    AfterRingChange(m_ring.Redo(g_layerDibBits));
}

void CFreehandLayerDlg::mousePressEvent(QMouseEvent* event) {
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
    platform::RunHandler([this, command] { command == fhcmd::Undo ? FreehandUndo() : FreehandRedo(); });
}

void CFreehandLayerDlg::keyPressEvent(QKeyEvent* event) {
    if (const int command = PanelKeyCommand(*event)) {
        RunKeyCommand(command);
        return;
    }
    CEffectPanel::keyPressEvent(event);
}

bool CFreehandLayerDlg::eventFilter(QObject* watched, QEvent* event) {
    // The panel's keys come before its edits' own: Ctrl+Z and Ctrl+Y typed
    // into an edit undo and redo the picture, not the edit's text.
    const QEvent::Type type = event->type();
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
    return CEffectPanel::eventFilter(watched, event);
}
