// The 3D preview (template 315, "3D Preview"): the working image as a
// texture on a box, torus, sphere, teapot or tube that the left mouse
// button turns, repeated 1 to 16 times across the object by the divider.
// OpenGL 1.1 and GLU draw it into the frame of the dialog.
//
// The objects are the mesh files "Objects/" + the object's name + ".x" of
// the install folder, read when an object is chosen (the box at opening); a
// file that is missing or malformed gives a message and an empty view. The
// texture is made from the image at opening and at each divider change
// (the old one is deleted), scaled down first where the implementation's
// largest texture is smaller than the image; the preview does not follow
// later renders.
//
// The feature puts the "3D" button of the View Options and View > 3D
// Preview on the main window of the stand-alone program.
#pragma once

#include <QOpenGLWidget>
#include <QPoint>
#include <QSize>
#include <QString>

#include "dialog.h"
#include "feature.h"
#include "mesh.h"

class QComboBox;
class wcSliderButton;

// The drawing area (control 1045): the mesh with its angles and texture.
class C3DPreviewView : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit C3DPreviewView(QWidget* parent = nullptr);
    ~C3DPreviewView() override;

    Mesh& Object() { return m_mesh; }
    double angleX = 0, angleY = 0, angleZ = 0;
    // The divider: texture coordinates are multiplied by it.
    double textureScale = 1;

    // Makes the texture from the working image again (when the context
    // stands; otherwise the context's start makes it). False, with the
    // reason in TextureError(), when it could not be made.
    bool BuildTexture();
    // The size handed to GLU for the last texture (the image's, or smaller).
    QSize TextureSize() const { return m_textureSize; }
    // The texture's OpenGL name (0: none).
    unsigned TextureName() const { return m_texture; }
    const QString& TextureError() const { return m_textureError; }
    // The context could be made: false means nothing is ever drawn.
    bool CanDraw() const { return m_ready; }

signals:
    // The texture could not be made (from the context's start).
    void TextureFailed(const QString& why);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    // Draws the mesh with the current angles and texture.
    void DrawScene();
    bool MakeTexture();
    void DeleteTexture();

    Mesh m_mesh;
    unsigned m_texture = 0;
    QSize m_textureSize;
    QString m_textureError;
    bool m_ready = false;
};

class C3DPreviewDlg : public platform::CDialogBase {
    Q_OBJECT
public:
    enum : int { kFrame = 1045, kObjectCombo = 1046, kDivider = 1049 };
    static constexpr int kMinDivider = 1, kMaxDivider = 16;

    explicit C3DPreviewDlg(QWidget* parent = nullptr);

    // The drawing area; null where the platform has no OpenGL for widgets
    // (the frame then stays empty).
    C3DPreviewView* View() const { return m_view; }
    QComboBox* ObjectCombo() const { return m_objectCombo; }
    wcSliderButton* Divider() const { return m_divider; }

    // The object's path: the install folder's "Objects/" + name + ".x".
    static std::string ObjectPath(const QString& name);

    void OnObjectChanged();
    void OnDividerChanged();

protected:
    bool OnInitDialog() override;
    void OnHelpInfo() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ShowTextureError(const QString& why);

    C3DPreviewView* m_view = nullptr;
    QComboBox* m_objectCombo = nullptr;
    wcSliderButton* m_divider = nullptr;
    QPoint m_last;
    bool m_captured = false;
};

class CPreview3D : public Feature {
public:
    explicit CPreview3D(WindowPort& port);
    bool RunCommand(int id) override;

    // The "3D" button (the effects tree takes the focus first) and View >
    // 3D Preview.
    void On3DPreview(bool fromButton);

private:
    WindowPort& m_port;
};
