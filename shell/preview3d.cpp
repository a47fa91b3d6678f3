/*
 * Shows the working image as a texture on a turnable 3D object in a modal dialog. CPreview3D opens
 * C3DPreviewDlg from a button or a menu command. The dialog places a C3DPreviewView only when a
 * test context can be made, loads the chosen mesh file into it, and changes its angles on
 * left-button drags. The view makes its texture in initializeGL once its context exists, and again
 * on each divider change; paintGL then draws the mesh through fixed-function calls. A texture
 * error from initializeGL reaches the dialog through the TextureFailed signal, and later ones
 * through BuildTexture's return value.
 */
#include "preview3d.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPushButton>
#include <QSurfaceFormat>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "commands.h"
#include "helpwindow.h"
#include "imagestore.h"
#include "programfiles.h"
#include "sliderbutton.h"
#include "windowport.h"

namespace {

// The combo lists these names in this order, and index 0 is selected at opening; each name becomes
// a mesh file name through ObjectPath.
const char* const kObjects[] = {"Box", "Torus", "Sphere", "Teapot", "Tube"};

// Whether this platform draws with OpenGL in a widget (the headless
// platforms of the tests do not).
bool WidgetsCanUseOpenGL() {
    // The lambda runs on the first call only; every later call returns the cached answer.
    static const bool can = [] {
        const QString platform = QGuiApplication::platformName();
        // Headless platforms answer false without trying to make a context.
        if (platform == "offscreen" || platform == "minimal") return false;
        // A throwaway context is made only to learn whether creation succeeds.
        QOpenGLContext context;
        return context.create();
    }();
    return can;
}

// The button's control id passes true, so focus moves to the effects tree first; the menu command
// passes false.
const CommandRow<CPreview3D> kCommands[] = {
    {ctl::Preview3D, [](CPreview3D& p) { p.On3DPreview(true); }},
    {cmd::Preview3D, [](CPreview3D& p) { p.On3DPreview(false); }},
};

}  // namespace

// ------------------------------------------------------------------ view

C3DPreviewView::C3DPreviewView(QWidget* parent) : QOpenGLWidget(parent) {
    // Double-buffered RGBA with alpha, depth and stencil; the closest the
    // system offers is taken.
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    // The compatibility profile is needed for the fixed-function calls used below, such as
    // glMatrixMode, glRotated and client-state vertex arrays.
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    setFormat(format);
    // The dialog turns the object: clicks and moves go to it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Deleting the texture needs the context current; when m_ready is false, MakeTexture was never
// called and there is nothing to delete.
C3DPreviewView::~C3DPreviewView() {
    if (m_ready && context()) {
        makeCurrent();
        DeleteTexture();
        doneCurrent();
    }
}

void C3DPreviewView::initializeGL() {
    m_ready = context() && context()->isValid();
    if (!m_ready) return;
    glEnable(GL_TEXTURE_2D);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    // Sets the projection for the current size right away; resizeGL leaves the model-view matrix
    // selected.
    resizeGL(width(), height());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!MakeTexture()) {
        // Not from inside the context's start: the message box waits for
        // the event loop.
        const QString why = m_textureError;
        // The reason is copied into the lambda so the message keeps this text even if a later
        // build changes m_textureError.
        QTimer::singleShot(0, this, [this, why] { emit TextureFailed(why); });
    }
}

void C3DPreviewView::resizeGL(int w, int h) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A 45° vertical field of view with near and far planes at 0.1 and 100; a width of 300 gives
    // aspect 1.5 at height 200, and 1.0 at height 0 instead of a division by zero.
    gluPerspective(45.0, h > 0 ? static_cast<double>(w) / h : 1.0, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
}

void C3DPreviewView::paintGL() {
    if (m_ready) DrawScene();
}

bool C3DPreviewView::BuildTexture() {
    // Before initializeGL has succeeded there is no context to build in, so true is returned with
    // no error; initializeGL builds the texture once the context exists.
    if (!m_ready) return true;
    makeCurrent();
    const bool ok = MakeTexture();
    doneCurrent();
    return ok;
}

void C3DPreviewView::DeleteTexture() {
    // Zero means no texture, so a second call does nothing.
    if (m_texture != 0) glDeleteTextures(1, &m_texture);
    m_texture = 0;
}

bool C3DPreviewView::MakeTexture() {
    // Cleared first so that a successful build leaves no stale reason.
    m_textureError.clear();
    glEnable(GL_TEXTURE_2D);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glShadeModel(GL_SMOOTH);
    // The old texture is freed before a new name is generated.
    DeleteTexture();
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // Minification uses mipmaps; the levels come from gluBuild2DMipmaps below.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    const int w = g_canvasWidth, h = g_canvasHeight;
    if (!g_image || w <= 0 || h <= 0) {
        m_textureError = "There is no image.";
        return false;
    }
    // Every row mirrored left to right; rows keep their top-down order.
    QImage mirrored;
    // The 64-bit product cannot overflow for large images; 1000 × 800, for example, needs
    // 3,200,000 bytes, and a need above MemoryBudget() leaves the image null.
    if (uint64_t(w) * uint64_t(h) * 4 <= MemoryBudget()) mirrored = QImage(w, h, QImage::Format_RGB32);
    if (mirrored.isNull()) {
        m_textureError = "Not enough memory.";
        return false;
    }
    const uint32_t* src = reinterpret_cast<const uint32_t*>(g_image);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(mirrored.scanLine(y));
        const uint32_t* in = src + static_cast<size_t>(y) * w;
        // With w = 4, output pixel 0 takes input pixel 3, and output pixel 3 takes input pixel 0.
        for (int x = 0; x < w; ++x) row[x] = in[w - 1 - x];
    }
    // A picture larger than the implementation takes is scaled down to fit.
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // With a largest size of 2048, a 3000 × 1000 image becomes 2048 × 1000; each side is clamped
    // on its own and the aspect ratio is not kept.
    if (largest > 0 && (w > largest || h > largest))
        mirrored = mirrored.scaled(std::min(w, int(largest)), std::min(h, int(largest)), Qt::IgnoreAspectRatio,
                                   Qt::SmoothTransformation);
    if (mirrored.isNull()) {
        m_textureError = "Not enough memory.";
        return false;
    }
    m_textureSize = mirrored.size();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The row length is given in pixels (bytesPerLine / 4) so padded scanlines are read correctly;
    // it is reset to 0 after the upload.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(mirrored.bytesPerLine() / 4));
    // Format_RGB32 stores 0xffRRGGBB words, which on little-endian machines lie in memory as B, G,
    // R, A bytes; this matches GL_BGRA with four components.
    const GLint result = gluBuild2DMipmaps(GL_TEXTURE_2D, 4, mirrored.width(), mirrored.height(), GL_BGRA,
                                           GL_UNSIGNED_BYTE, mirrored.constBits());
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (result != 0) {
        // GLU's out-of-memory code gets the same text as the checks above; any other code is
        // described through gluErrorString.
        m_textureError = result == GLU_OUT_OF_MEMORY
                             ? QStringLiteral("Not enough memory.")
                             : QStringLiteral("The texture cannot be made: %1.")
                                   .arg(reinterpret_cast<const char*>(gluErrorString(static_cast<GLenum>(result))));
        // The failed texture is freed so that DrawScene sees no texture and draws only the cleared
        // frame.
        DeleteTexture();
        return false;
    }
    return true;
}

void C3DPreviewView::DrawScene() {
    const qreal ratio = devicePixelRatio();
    // The viewport is in device pixels: a 200-wide widget at ratio 1.5 gives w = 300.
    const int w = static_cast<int>(width() * ratio), h = static_cast<int>(height() * ratio);
    glViewport(1, 1, w - 1, h - 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The object is moved 5.6 units away, inside the near and far planes; it is then turned about
    // its own centre, around X, then Y, then Z, with the angles in degrees.
    glTranslated(0.0, 0.0, -5.6);
    glRotated(angleX, 1.0, 0.0, 0.0);
    glRotated(angleY, 0.0, 1.0, 0.0);
    glRotated(angleZ, 0.0, 0.0, 1.0);
    // With no mesh or no texture, the cleared frame is all that shows.
    if (m_mesh.Empty() || m_texture == 0) return;

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // The divider multiplies the texture coordinates.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScaled(textureScale, textureScale, 1.0);
    glMatrixMode(GL_MODELVIEW);
    // Each vertex is kFloatsPerVertex floats, with the position at offset 0, the normal at 3 and
    // the texture coordinates at 6, matching the three pointers below.
    const GLsizei stride = Mesh::kFloatsPerVertex * sizeof(float);
    const float* v = m_mesh.vertices.data();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, v);
    glNormalPointer(GL_FLOAT, stride, v + 3);
    glTexCoordPointer(2, GL_FLOAT, stride, v + 6);
    // faces holds vertex indices, three per triangle, so its size is the index count passed here.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_mesh.faces.size()), GL_UNSIGNED_INT, m_mesh.faces.data());
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
}

// ---------------------------------------------------------------- dialog

C3DPreviewDlg::C3DPreviewDlg(QWidget* parent) : platform::CDialogBase(parent) {
    setWindowTitle("3D Preview");
    setObjectName(QStringLiteral("C3DPreviewDlg"));
    // The size comes from dialog units, and the dialog cannot be resized.
    setFixedSize(platform::DluRect(0, 0, 214, 217).size());
    // Without OpenGL the frame stays empty and nothing is drawn.
    if (WidgetsCanUseOpenGL()) {
        // The view takes the frame's rectangle and control id.
        m_view = platform::PlaceControl(new C3DPreviewView(this), kFrame, 7, 7, 200, 180);
    } else {
        auto* frame = platform::PlaceControl(new QFrame(this), kFrame, 7, 7, 200, 180);
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    }
    platform::StaticText(this, "Object:", -1, 7, 197, 26, 8);
    m_objectCombo = platform::PlaceControl(new QComboBox(this), kObjectCombo, 36, 195, 70, 12);
    platform::StaticText(this, "Divider:", -1, 120, 197, 28, 8);
    m_divider = new wcSliderButton(this);
    // Fails only without a parent.
    static_cast<void>(m_divider->CreateEdit(0, "1", platform::DluRect(152, 195, 40, 12), this, kDivider));
    m_divider->setAlignment(Qt::AlignCenter);
    // Every move remembers the pointer's position, with a button or without.
    setMouseTracking(true);

    // Both handlers are skipped while Updating() is true and otherwise run through RunHandler.
    connect(m_objectCombo, &QComboBox::activated, this, [this] {
        if (!Updating()) platform::RunHandler([this] { OnObjectChanged(); });
    });
    connect(m_divider, &wcSliderButton::ValueChanged, this, [this] {
        if (!Updating()) platform::RunHandler([this] { OnDividerChanged(); });
    });
    if (m_view)
        connect(m_view, &C3DPreviewView::TextureFailed, this, [this](const QString& why) { ShowTextureError(why); });
}

std::string C3DPreviewDlg::ObjectPath(const QString& name) {
    // For "Torus" this gives the install folder followed by "Objects/Torus.x".
    return g_installFolder + "Objects/" + name.toStdString() + ".x";
}

bool C3DPreviewDlg::OnInitDialog() {
    {
        // The controls are filled inside the guard's scope, which ends before the view is touched.
        ExchangeGuard guard(*this);
        m_divider->SetRange(kMinDivider, kMaxDivider);
        // The divider runs from 1 to 16 and starts at 1, which means no repetition.
        m_divider->SetValue(1);
        for (const char* name : kObjects) m_objectCombo->addItem(name);
        m_objectCombo->setCurrentIndex(0);
    }
    if (!m_view) return true;
    m_view->angleX = m_view->angleY = m_view->angleZ = 0;
    m_last = QPoint(0, 0);
    m_view->textureScale = 1;
    // The texture is made once the drawing area's context stands.
    OnObjectChanged();
    return true;
}

void C3DPreviewDlg::OnObjectChanged() {
    if (!m_view) return;
    const QString name = m_objectCombo->currentText();
    const std::string path = ObjectPath(name);
    Mesh mesh;
    std::string why;
    if (LoadMesh(path, mesh, &why) == MeshError::None) {
        // Object() returns a reference, so the loaded mesh is moved straight into the view.
        m_view->Object() = std::move(mesh);
    } else {
        // On failure the view gets an empty mesh, so it shows only its cleared background.
        m_view->Object() = Mesh{};
        platform::MessageBox(this,
                             QStringLiteral("The object \"%1\" cannot be shown: %2.")
                                 .arg(QString::fromStdString(path), QString::fromStdString(why)),
                             "Error", platform::MsgIcon::Exclamation);
    }
    // Each newly chosen object starts turned 45° around X and Y.
    m_view->angleX = m_view->angleY = 45;
    m_view->angleZ = 0;
    m_last = QPoint(0, 0);
    m_view->update();
}

void C3DPreviewDlg::OnDividerChanged() {
    if (!m_view) return;
    update();
    // A divider of 4, for example, repeats the image four times in each direction.
    m_view->textureScale = m_divider->Value();
    // Unlike the build in initializeGL, this one runs outside the context's start, so the message
    // is shown directly.
    if (!m_view->BuildTexture()) ShowTextureError(m_view->TextureError());
    m_view->update();
}

void C3DPreviewDlg::ShowTextureError(const QString& why) {
    platform::MessageBox(this, why, "Error", platform::MsgIcon::Exclamation);
}

void C3DPreviewDlg::OnHelpInfo() {
    ShowHelp(this, HelpFilePath(), QStringLiteral("dlg_3d_preview.html"));
}

void C3DPreviewDlg::mousePressEvent(QMouseEvent* event) {
    // The view is a child of the dialog, so its geometry and the event position are in the same
    // coordinates; a press outside the view does not start a drag.
    if (m_view && event->button() == Qt::LeftButton && m_view->geometry().contains(event->position().toPoint())) {
        // Grabbing keeps move and release events coming while the pointer is outside the dialog.
        grabMouse();
        m_captured = true;
    }
}

void C3DPreviewDlg::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (m_view && (event->buttons() & Qt::LeftButton)) {
        setCursor(Qt::SizeAllCursor);
        // The picture shows the angles of the move before.
        m_view->repaint();
        // A move from (100, 50) to (110, 47) adds 10° around Y and −3° around X.
        m_view->angleY += p.x() - m_last.x();
        m_view->angleX += p.y() - m_last.y();
    }
    // Mouse tracking is on, so m_last follows every hover; a drag's first step is measured from
    // the last position the pointer reached.
    m_last = p;
}

void C3DPreviewDlg::mouseReleaseEvent(QMouseEvent* event) {
    // The grab is released only if this dialog took it on a press inside the view.
    if (event->button() == Qt::LeftButton && m_captured) {
        releaseMouse();
        m_captured = false;
    }
}

// --------------------------------------------------------------- feature

CPreview3D::CPreview3D(WindowPort& port) : m_port(port) {
    // The "3D" button is placed in the window's client area and sends ctl::Preview3D.
    platform::PushButton(port.Client(), "3D", ctl::Preview3D, 109, 210, 15, 13)->setToolTip("3D Preview");
}

// The id is looked up in kCommands; the result is whatever RunCommandRow returns for it.
bool CPreview3D::RunCommand(int id) { return RunCommandRow(kCommands, *this, id); }

void CPreview3D::On3DPreview(bool fromButton) {
    if (fromButton)
        if (QWidget* tree = platform::FindControl(m_port.Client(), ctl::EffectsTree)) tree->setFocus();
    // The dialog lives on the stack with the main window as parent and is destroyed once DoModal
    // returns.
    C3DPreviewDlg preview(&m_port.Window());
    preview.DoModal();
}
