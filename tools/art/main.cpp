// Draws the program's icons, bitmaps (the freehand editor's tool bars among
// them), splash and warning pictures into a folder (resources/images/) and
// the installer's icon into another (resources/installer/):
//   QT_QPA_PLATFORM=offscreen makeart IMAGES [INSTALLER]
// "cmake --build build --target art" runs it on the source tree's folders.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <functional>
#include <initializer_list>

namespace {

// Target folder for every picture except the installer's icon; main sets it before any drawing
// runs, and Save reads it.
QString g_out;

// Starts fully transparent, so any pixel a drawing leaves untouched stays clear in the saved PNG.
QImage Canvas(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

void Save(const QImage& img, const char* name) { img.save(g_out + "/" + name + ".png"); }

// A sine plasma in the palette the program's styles are known for.
QColor Plasma(double x, double y) {
    // Each of the four sines lies in [-1, 1], so v lies in [-4, 4], and t maps it onto [0, 1]; for
    // example, v = 0 gives t = 0.5.
    const double v = std::sin(x * 0.045) + std::sin(y * 0.06 + std::sin(x * 0.02) * 2.0) +
                     std::sin((x + y) * 0.03) + std::sin(std::hypot(x - 120, y - 60) * 0.05);
    const double t = (v + 4.0) / 8.0;
    // Each channel is a base plus an amplitude times a squared sine, so red stays within 20..230,
    // green within 40..170 and blue within 70..220, truncated to int.
    const int r = int(20 + 210 * std::pow(std::sin(t * 3.14159 * 1.3 + 0.2), 2));
    const int g = int(40 + 130 * std::pow(std::sin(t * 3.14159 * 1.0 + 0.5), 2));
    const int b = int(70 + 150 * std::pow(std::sin(t * 3.14159 * 0.8 + 1.3), 2));
    return QColor(r, g, b);
}

// A window icon at 16, 32 and 48 pixels: the plasma (shifted by dx, dy),
// the sign drawn over it at the scale s of a 32-pixel icon, and a frame.
void PlasmaIcon(const QString& folder, double dx, double dy, const std::function<void(QPainter&, double s)>& sign) {
    for (int size : {16, 32, 48}) {
        QImage img = Canvas(size, size);
        // s is 0.5, 1 and 1.5 for the three sizes; the sign callback multiplies its 32-pixel
        // coordinates by it.
        const double s = size / 32.0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) img.setPixelColor(x, y, Plasma(x / s * 4 + dx, y / s * 4 + dy));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        sign(p, s);
        p.setPen(QPen(QColor(20, 20, 40), 1.0));
        p.setBrush(Qt::NoBrush);
        // The frame is drawn after the sign so it always lies on top; the 0.5 offset centres the
        // 1-pixel pen on the outermost pixels.
        p.drawRect(QRectF(0.5, 0.5, size - 1, size - 1));
        // The 32-pixel picture takes the plain name and the other two take a size suffix; the same
        // three names are used in whichever folder is passed.
        const char* name = size == 32 ? "icon128" : (size == 16 ? "icon128_16" : "icon128_48");
        img.save(folder + "/" + name + ".png");
    }
}

void WindowIcon() {
    // A white V whose three points lie on the 32-pixel grid, scaled by s.
    PlasmaIcon(g_out, 0, 0, [](QPainter& p, double s) {
        p.setPen(QPen(QColor(255, 255, 255, 230), 3.2 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath v;
        v.moveTo(7 * s, 7 * s);
        v.lineTo(16 * s, 25 * s);
        v.lineTo(25 * s, 7 * s);
        p.drawPath(v);
    });
}

// The installer's icon: the program's plasma with an arrow down into a tray.
void InstallerIcon(const QString& folder) {
    // Shifting the plasma by 60, 30 gives the installer's icon a different patch of colour from
    // the window icon.
    PlasmaIcon(folder, 60, 30, [](QPainter& p, double s) {
        p.setPen(QPen(QColor(255, 255, 255, 235), 3.0 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(16 * s, 5 * s), QPointF(16 * s, 19 * s));
        QPainterPath head;
        head.moveTo(10 * s, 14 * s);
        head.lineTo(16 * s, 20 * s);
        head.lineTo(22 * s, 14 * s);
        p.drawPath(head);
        QPainterPath tray;
        tray.moveTo(6 * s, 20 * s);
        tray.lineTo(6 * s, 26 * s);
        tray.lineTo(26 * s, 26 * s);
        tray.lineTo(26 * s, 20 * s);
        p.drawPath(tray);
    });
}

// Draws one 16 x 16 transparent, antialiased picture through the callback and saves it under name
// in g_out.
void Category(const char* name, const std::function<void(QPainter&)>& draw) {
    QImage img = Canvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    Save(img, name);
}

void Icons() {
    // 130 Generate: a sparkle over a plasma disc.
    Category("icon130", [](QPainter& p) {
        QRadialGradient g(8, 8, 7);
        g.setColorAt(0, QColor(255, 240, 120));
        g.setColorAt(1, QColor(230, 90, 20));
        p.setBrush(g);
        p.setPen(QPen(QColor(120, 40, 0), 1));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    });
    // 131 Deform: a wave.
    Category("icon131", [](QPainter& p) {
        p.setPen(QPen(QColor(20, 90, 200), 2, Qt::SolidLine, Qt::RoundCap));
        for (int row = 0; row < 2; ++row) {
            QPainterPath w;
            const double y0 = 5 + row * 6;
            w.moveTo(1, y0);
            w.cubicTo(5, y0 - 4, 7, y0 + 4, 11, y0);
            w.quadTo(13, y0 - 2, 15, y0);
            p.drawPath(w);
        }
    });
    // 132 Filters: a funnel.
    Category("icon132", [](QPainter& p) {
        p.setPen(QPen(QColor(40, 110, 40), 1));
        p.setBrush(QColor(110, 200, 90));
        QPolygonF f({{1.5, 2.5}, {14.5, 2.5}, {9.5, 8.5}, {9.5, 14.5}, {6.5, 12.5}, {6.5, 8.5}});
        p.drawPolygon(f);
    });
    // 133 Buffer: a stack of sheets.
    Category("icon133", [](QPainter& p) {
        p.setPen(QPen(QColor(70, 70, 90), 1));
        const QColor fills[] = {QColor(170, 170, 200), QColor(200, 200, 225), QColor(235, 235, 250)};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(fills[i]);
            p.drawRect(QRectF(1.5 + i * 2, 1.5 + i * 2.5, 9, 8));
        }
    });
    // 134 Adjust Colors: three overlapping colour discs.
    Category("icon134", [](QPainter& p) {
        p.setPen(Qt::NoPen);
        // Plus adds the colour channels wherever the discs overlap, so red over green gives (230,
        // 200, 0), and where all three meet the result is near white.
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.setBrush(QColor(230, 0, 0));
        p.drawEllipse(QRectF(1, 1, 9, 9));
        p.setBrush(QColor(0, 200, 0));
        p.drawEllipse(QRectF(6, 1, 9, 9));
        p.setBrush(QColor(0, 0, 255));
        p.drawEllipse(QRectF(3.5, 6, 9, 9));
    });
    // 286 Special FX: a star.
    Category("icon286", [](QPainter& p) {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Even points sit on the outer radius of 7.2 and odd points on the inner radius of
            // 3.0; the angle starts at the top (-pi/2) and steps 36 degrees, giving five tips.
            const double r = (i % 2) ? 3.0 : 7.2, a = -1.5708 + i * 3.14159 / 5;
            star << QPointF(8 + r * std::cos(a), 8.3 + r * std::sin(a));
        }
        p.setPen(QPen(QColor(150, 60, 160), 1));
        p.setBrush(QColor(235, 140, 240));
        p.drawPolygon(star);
    });
    // 135 Disabled entry: a grey disc with a bar.
    Category("icon135", [](QPainter& p) {
        p.setPen(QPen(QColor(120, 120, 120), 1.2));
        p.setBrush(QColor(215, 215, 215));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(QColor(190, 30, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 4.5));
    });
    // 297: kept in the list, never shown.
    Category("icon297", [](QPainter& p) {
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
    });
}

void ZoomButton(const char* name, const QString& sign) {
    QImage img = Canvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Only the exact text "1:1" is written as text; any other sign draws the minus bar, and "+"
    // adds the vertical bar.
    if (sign == "1:1") {
        QFont f("DejaVu Sans Condensed");
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(20, 20, 20));
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, sign);
    } else {
        p.setPen(QPen(QColor(20, 20, 20), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 8), QPointF(12, 8));
        if (sign == "+") p.drawLine(QPointF(8, 4), QPointF(8, 12));
    }
    Save(img, name);
}

// The product's name in white, bold, centred in r, over its shadow moved by
// shadow pixels right and down.
void Title(QPainter& p, const QRect& r, int pixelSize, int shadow, int shadowAlpha) {
    QFont title("DejaVu Sans");
    title.setPixelSize(pixelSize);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0, 0, 0, shadowAlpha));
    p.drawText(r.translated(shadow, shadow), Qt::AlignHCenter, "Velmora");
    p.setPen(QColor(255, 255, 255));
    p.drawText(r, Qt::AlignHCenter, "Velmora");
}

void Splash() {
    // Opaque RGB32, since the plasma loop fills every pixel and a splash needs no transparency.
    QImage img(358, 206, QImage::Format_RGB32);
    for (int y = 0; y < 206; ++y)
        for (int x = 0; x < 358; ++x) img.setPixelColor(x, y, Plasma(x, y));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The shade runs from transparent at y 120 to alpha 170 at the bottom; above y 120 the
    // gradient's padding keeps it transparent.
    QLinearGradient shade(0, 120, 0, 206);
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 170));
    p.fillRect(img.rect(), shade);
    Title(p, QRect(0, 108, 358, 56), 46, 2, 120);
    QFont sub("DejaVu Sans Condensed");
    sub.setPixelSize(13);
    p.setFont(sub);
    p.setPen(QColor(235, 235, 245));
    p.drawText(QRect(0, 162, 358, 18), Qt::AlignHCenter, "Procedural texture generator  \u2022  Version 4.7");
    p.setPen(QColor(200, 200, 215));
    // Right-aligned in a rectangle 354 wide, which leaves a 4-pixel margin before the frame.
    p.drawText(QRect(0, 182, 354, 18), Qt::AlignRight, "Tobrind");
    p.setPen(QColor(20, 20, 30));
    // The integer rectangle 357 x 205 outlines the outermost pixels of the 358 x 206 image.
    p.drawRect(0, 0, 357, 205);
    Save(img, "splash221");
}


// The add-pending warning's picture: the script box with a pending entry and
// the Add and Cancel buttons that must be pressed first.
void AddPendingWarning() {
    const int w = 196, h = 119;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(239, 239, 239));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font("DejaVu Sans Condensed");
    font.setPixelSize(11);
    p.setFont(font);

    // The script list with one committed and one pending row.
    const QRectF list(10.5, 8.5, 110, 62);
    p.setPen(QColor(130, 130, 130));
    p.setBrush(Qt::white);
    p.drawRect(list);
    // The lambda captures the painter and the base font by reference and restores that font after
    // each row, so a bold pending row does not leak into the text that follows.
    const auto row = [&](int y, const QColor& icon, const QString& text, bool pending) {
        // Only the pending row gets the blue selection band, and its text turns white and bold.
        if (pending) p.fillRect(QRectF(12, y - 1, 107, 17), QColor(48, 140, 198));
        p.setPen(QPen(icon.darker(160), 1));
        p.setBrush(icon);
        p.drawEllipse(QRectF(16.5, y + 2.5, 11, 11));
        QFont f = font;
        f.setBold(pending);
        p.setFont(f);
        p.setPen(pending ? Qt::white : QColor(20, 20, 20));
        p.drawText(QRectF(33, y, 84, 16), Qt::AlignVCenter | Qt::AlignLeft, text);
        p.setFont(font);
    };
    row(12, QColor(240, 150, 40), "Lines", false);
    row(30, QColor(240, 150, 40), "Circles", true);

    // The two buttons, lit.
    const auto button = [&](const QRectF& r, const QString& text) {
        // The glow reaches three quarters of the button's width and fades to transparent; it fills
        // a rounded area grown by 9 and 7 pixels around the button, drawn before the face so the
        // face covers its middle.
        QRadialGradient glow(r.center(), r.width() * 0.75);
        glow.setColorAt(0, QColor(255, 214, 60, 200));
        glow.setColorAt(1, QColor(255, 214, 60, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawRoundedRect(r.adjusted(-9, -7, 9, 7), 10, 10);
        QLinearGradient face(r.topLeft(), r.bottomLeft());
        face.setColorAt(0, QColor(252, 252, 252));
        face.setColorAt(1, QColor(222, 222, 222));
        p.setBrush(face);
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.drawRoundedRect(r, 3, 3);
        p.setPen(QColor(10, 10, 10));
        p.drawText(r, Qt::AlignCenter, text);
    };
    const QRectF add(18.5, 86.5, 56, 20), cancel(92.5, 86.5, 56, 20);
    button(add, "Add");
    button(cancel, "Cancel");

    // An arrow from the side to the buttons.
    p.setPen(QPen(QColor(200, 40, 30), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath arrow;
    arrow.moveTo(184, 22);
    arrow.cubicTo(186, 60, 176, 84, 158, 94);
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrow);
    QPolygonF head;
    // The triangle's points sit around the curve's end at (158, 94), so the head caps the stroke.
    head << QPointF(152, 97) << QPointF(163, 86) << QPointF(166, 99);
    p.setBrush(QColor(200, 40, 30));
    p.setPen(QPen(QColor(200, 40, 30), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolygon(head);
    Save(img, "bitmap306");
}

// 207: the Image File panel's file button, an open folder holding a picture.
void ImageFileIcon() {
    QImage img = Canvas(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(130, 95, 20), 1));
    p.setBrush(QColor(235, 190, 80));
    p.drawRect(QRectF(2.5, 8.5, 25, 19));
    p.drawRect(QRectF(2.5, 5.5, 10, 4));
    QRectF picture(8.5, 4.5, 18, 14);
    p.setPen(QPen(QColor(40, 40, 60), 1));
    p.setBrush(Qt::NoBrush);
    // These plasma pixels, sampled every 9 plasma units, cover x 9..25 and y 5..17, just inside
    // the picture rectangle, whose frame is drawn over them next.
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 17; ++x) img.setPixelColor(9 + x, 5 + y, Plasma(x * 9, y * 9));
    p.drawRect(picture);
    p.setPen(QPen(QColor(130, 95, 20), 1));
    p.setBrush(QColor(250, 210, 110));
    // The front flap is drawn last, so it hides the lower part of the picture and the folder's
    // back.
    QPolygonF flap({{6.5, 14.5}, {30.5, 14.5}, {26.5, 27.5}, {2.5, 27.5}});
    p.drawPolygon(flap);
    Save(img, "icon207");
}

// The About box's picture (dialog 159): a seamless plasma under rows of
// worms, as a style renders them, with the product's name, lighter at the
// top than at the bottom.
void AboutPicture() {
    const int w = 358, h = 206;
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QColor c = Plasma(x * 0.8 + 300, y * 0.8 + 140);
            // The channels are rotated so that the plasma's blue becomes red and its red becomes
            // blue; for example, (20, 40, 70) becomes (70, 30, 20).
            img.setPixelColor(x, y, QColor(c.blue(), (c.red() + c.green()) / 2, c.red()));
        }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Worms: sine strokes in two colours, each a little thinner than the last.
    for (int i = 0; i < 14; ++i) {
        QPainterPath worm;
        // The rows start at y 12 and are 14 pixels apart, so row 13 sits at y 194; each row's wave
        // is shifted 0.9 radians from the one before.
        const double y0 = 12 + i * 14.0, phase = i * 0.9;
        worm.moveTo(-10, y0);
        // The path runs from 10 pixels left of the image to 10 pixels past its right edge, so the
        // round caps fall outside the picture.
        for (int x = -10; x <= w + 10; x += 6) worm.lineTo(x, y0 + 9 * std::sin(x * 0.035 + phase));
        // Odd rows are amber and even rows blue, both at alpha 70; the width cycles 5, 4, 3 with
        // the row number.
        p.setPen(QPen(i % 2 ? QColor(255, 210, 120, 70) : QColor(140, 220, 255, 70), 5 - i % 3, Qt::SolidLine,
                      Qt::RoundCap));
        p.drawPath(worm);
    }
    QLinearGradient light(0, 0, 0, h);
    light.setColorAt(0, QColor(255, 255, 255, 60));
    // The middle stop at 0.45 leaves the centre untouched, between the lighter top and the darker
    // bottom behind the text.
    light.setColorAt(0.45, QColor(0, 0, 0, 0));
    light.setColorAt(1, QColor(0, 0, 0, 190));
    p.fillRect(img.rect(), light);
    Title(p, QRect(0, 60, w, 64), 50, 3, 130);
    QFont sub("DejaVu Sans Condensed");
    sub.setPixelSize(13);
    p.setFont(sub);
    p.setPen(QColor(240, 240, 248));
    p.drawText(QRect(0, 124, w, 18), Qt::AlignHCenter, "Procedural image generator  \u2022  Version 4.7");
    p.setPen(QColor(210, 210, 222));
    p.drawText(QRect(0, 170, w, 18), Qt::AlignHCenter, "\u00a9 Tobrind. Click to close.");
    p.setPen(QColor(15, 15, 25));
    p.drawRect(0, 0, w - 1, h - 1);
    Save(img, "about159");
}

// 291 and 292: the freehand editor's brush shapes, round and square.
void BrushShapes() {
    Category("icon291", [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 30, 30));
        p.drawEllipse(QRectF(3, 3, 10, 10));
    });
    Category("icon292", [](QPainter& p) {
        // Antialiasing is turned off so the square brush has hard pixel edges, unlike the round
        // one.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRect(3, 3, 10, 10), QColor(30, 30, 30));
    });
}

// 310: the font combo's mark of scalable fonts, one 15-pixel image on white.
void TrueTypeMark() {
    QImage img(15, 12, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QFont f("DejaVu Serif");
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(120, 120, 120));
    // The grey T, drawn first and offset by 4 and 1, is the back letter; the blue T at the origin
    // overlaps it.
    p.drawText(QRect(4, 1, 11, 11), Qt::AlignCenter, "T");
    p.setPen(QColor(0, 0, 160));
    p.drawText(QRect(0, 0, 11, 11), Qt::AlignCenter, "T");
    Save(img, "bitmap310");
}

// 258 and 278: the freehand editor's tool bars, strips of 16-pixel buttons
// in bar order: Move, Pencil, Eraser, Line, Ellipse, Filled Ellipse,
// Rectangle, Filled Rectangle, Type, Flood Fill and Dropper; then Undo,
// Redo, Grid and Snap to Grid.
enum class Button {
    // This order does not set the strips; ToolBarStrip places the buttons in the order of the list
    // it is given.
    Move, Pencil, Eraser, Line, Ellipse, FilledEllipse, Rectangle, FilledRectangle, Type, FloodFill, Dropper,
    Undo, Redo, Grid, Snap,
};

// Each case sets any brush it needs itself; ToolBarStrip hands it a new painter for every button,
// so state set here cannot carry over.
void DrawButton(QPainter& p, Button button) {
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(30, 30, 30);
    p.setPen(QPen(ink, 1.5));
    switch (button) {
        case Button::Move:
            p.drawLine(8, 1, 8, 15);
            p.drawLine(1, 8, 15, 8);
            p.drawPolyline(QPolygon({{5, 4}, {8, 1}, {11, 4}}));
            p.drawPolyline(QPolygon({{5, 12}, {8, 15}, {11, 12}}));
            p.drawPolyline(QPolygon({{4, 5}, {1, 8}, {4, 11}}));
            p.drawPolyline(QPolygon({{12, 5}, {15, 8}, {12, 11}}));
            break;
        case Button::Pencil:
            p.drawLine(3, 13, 13, 3);
            p.drawLine(2, 14, 4, 14);
            break;
        case Button::Eraser:
            p.setBrush(QColor(240, 170, 190));
            p.drawPolygon(QPolygon({{2, 11}, {9, 4}, {14, 9}, {7, 15}}));
            break;
        case Button::Line: p.drawLine(2, 14, 14, 2); break;
        case Button::Ellipse: p.drawEllipse(QRectF(2, 4, 12, 8)); break;
        case Button::FilledEllipse:
            p.setBrush(ink);
            p.drawEllipse(QRectF(2, 4, 12, 8));
            break;
        case Button::Rectangle: p.drawRect(QRectF(2.5, 3.5, 11, 9)); break;
        // fillRect ignores the pen, so this rectangle has no outline, unlike the plain rectangle
        // above.
        case Button::FilledRectangle: p.fillRect(QRect(2, 3, 12, 10), ink); break;
        case Button::Type: {
            QFont f(QStringLiteral("DejaVu Serif"));
            f.setPixelSize(14);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("A"));
            break;
        }
        case Button::FloodFill:
            p.drawPolygon(QPolygon({{2, 8}, {7, 3}, {12, 8}, {7, 13}}));
            p.setBrush(QColor(40, 90, 200));
            p.drawEllipse(QRectF(11.5, 9.5, 3.5, 5));
            break;
        case Button::Dropper:
            p.drawLine(3, 13, 10, 6);
            p.setBrush(ink);
            p.drawEllipse(QRectF(9, 2, 5, 5));
            break;
        case Button::Undo:
        case Button::Redo: {
            QPainterPath path;
            const bool undo = button == Button::Undo;
            // Redo mirrors Undo about x = 8: each x coordinate c becomes 16 - c (4 and 12, 10 and
            // 6, 16 and 0, 9 and 7), and the arrowhead moves to the other side.
            path.moveTo(undo ? 4 : 12, 6);
            path.cubicTo(undo ? 10 : 6, 2, undo ? 16 : 0, 10, undo ? 9 : 7, 13);
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
            p.setBrush(ink);
            p.drawPolygon(undo ? QPolygon({{1, 6}, {6, 2}, {6, 9}}) : QPolygon({{15, 6}, {10, 2}, {10, 9}}));
            break;
        }
        case Button::Grid:
            p.setPen(QPen(ink, 1));
            // Lines at 2, 6, 10 and 14 in both directions make a 4 x 4-pixel grid.
            for (int i = 2; i <= 14; i += 4) {
                p.drawLine(i, 1, i, 15);
                p.drawLine(1, i, 15, i);
            }
            break;
        case Button::Snap:
            p.setPen(QPen(ink, 1));
            // Dots at 2, 8 and 14 in each direction; the red centre dot is then drawn over the
            // grey one at (8, 8).
            for (int i = 2; i <= 14; i += 6)
                for (int j = 2; j <= 14; j += 6) p.drawPoint(i, j);
            p.setPen(QPen(QColor(200, 30, 30), 2));
            p.drawPoint(8, 8);
            break;
    }
}

// Each button drawn on a transparent 16 x 16 picture of its own, then put
// into the strip.
void ToolBarStrip(const char* name, std::initializer_list<Button> buttons) {
    // Sixteen pixels per button: 11 buttons give a 176-pixel strip and 4 give 64.
    QImage strip(16 * static_cast<int>(buttons.size()), 16, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    // Source copies each button's pixels, alpha included, instead of blending them; the buttons
    // never overlap, so each cell holds exactly its own picture.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    int x = 0;
    for (Button button : buttons) {
        QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        DrawButton(painter, button);
        // The button's painter is ended before its picture is copied, so the copy holds the
        // finished drawing.
        painter.end();
        p.drawImage(x, 0, picture);
        x += 16;
    }
    // The painter is ended before saving, so all the painting is in the strip when it is written.
    p.end();
    Save(strip, name);
}

void FreehandToolBars() {
    ToolBarStrip("bitmap258", {Button::Move, Button::Pencil, Button::Eraser, Button::Line, Button::Ellipse,
                               Button::FilledEllipse, Button::Rectangle, Button::FilledRectangle, Button::Type,
                               Button::FloodFill, Button::Dropper});
    ToolBarStrip("bitmap278", {Button::Undo, Button::Redo, Button::Grid, Button::Snap});
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // With no argument the pictures go to the current folder.
    g_out = argc > 1 ? argv[1] : ".";
    WindowIcon();
    Icons();
    ZoomButton("icon145", "+");
    ZoomButton("icon146", "-");
    ZoomButton("icon175", "1:1");
    Splash();
    AddPendingWarning();
    ImageFileIcon();
    TrueTypeMark();
    AboutPicture();
    BrushShapes();
    FreehandToolBars();
    // The installer's icon is drawn only when a second folder is given; it reuses the window
    // icon's file names in that folder.
    if (argc > 2) InstallerIcon(argv[2]);
    return 0;
}
