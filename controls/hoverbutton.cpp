/*
 * A push button that paints itself with hover feedback. Entering and leaving set m_hot, and
 * paintEvent draws the face, label, image, focus frame and a 3D border from that state. The free
 * functions each decide one thing from plain arguments: the border kind, where the text and image
 * go, and whether the grey image shows. MakeGreyImage derives a grey copy from the image. Images
 * come from numbered resources or from QImages. A toggle button flips m_checked on each left press
 * and paints as pressed while it is checked.
 */
#include "hoverbutton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

HoverBorder HoverBorderFor(int style, bool flat, bool pressed, bool hot, bool disabled) {
    // Style 0 never has a border. Style 1 gives a one-pixel border, and any other style a
    // two-pixel edge.
    if (style == 0) return HoverBorder::None;
    // A flat button shows a border only when pressed, or when hot and enabled. For example, flat,
    // hot and disabled gives None.
    if (flat && !pressed && !(hot && !disabled)) return HoverBorder::None;
    if (style == 1) return pressed ? HoverBorder::ThinSunken : HoverBorder::ThinRaised;
    return pressed ? HoverBorder::EdgeSunken : HoverBorder::EdgeRaised;
}

HoverLayout HoverLayoutFor(QSize button, QSize text, QSize image, bool hasText, bool hasImage, int alignment,
                           bool pressed) {
    const int w = button.width(), h = button.height();
    HoverLayout l;
    if (hasText && !hasImage) {
        // Text only: centred. An 80x24 button with 40x14 text puts the text at (20, 5).
        l.text = {(w - text.width()) / 2, (h - text.height()) / 2};
    } else if (hasText && alignment == 3) {
        const int x = (w - image.width() - text.width() - 3) / 2;
        l.image = {x, (h - image.height()) / 2};
        l.text = {x + image.width() + 3, (h - text.height()) / 2};
    } else if (hasText) {
        // Any other alignment stacks the image above the text with 1 pixel between them, and
        // shifts the block 1 pixel down.
        const int y = (h - image.height() - text.height()) / 2 + 1;
        l.image = {(w - image.width()) / 2, y};
        l.text = {(w - text.width()) / 2, y + image.height() + 1};
    } else {
        // Without text, the image alone is centred.
        l.image = {(w - image.width()) / 2, (h - image.height()) / 2};
    }
    if (pressed) {
        // A pressed look shifts both text and image one pixel right and one pixel down.
        l.text += QPoint(1, 1);
        l.image += QPoint(1, 1);
    }
    return l;
}

bool HoverShowsGreyImage(bool hot, bool hasGrey, bool toggle, bool pressed) {
    // The grey image shows while the mouse is away, unless a toggle button is pressed. A hot
    // button always shows the colour image.
    return !hot && hasGrey && !(toggle && pressed);
}

namespace {

// Integer luma weights of 30, 59 and 11 percent. White stays 255, since (30+59+11)*255/100 = 255.
int Grey(int r, int g, int b) { return (g * 59 + r * 30 + b * 11) / 100; }

QRgb GreyRgb(QRgb c) {
    const int v = Grey(qRed(c), qGreen(c), qBlue(c));
    // Alpha is kept, so transparent pixels stay transparent.
    return qRgba(v, v, v, qAlpha(c));
}

// Top and left lines in one colour, right and bottom in another.
void Draw3dRect(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    p.setPen(topLeft);
    // The top and left lines stop one pixel short, so the right and bottom colour owns the corner
    // pixels.
    p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    p.setPen(bottomRight);
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}

}  // namespace

QImage MakeGreyImage(const QImage& image) {
    switch (image.format()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
        case QImage::Format_Indexed8: {
            QImage out = image.copy();
            QList<QRgb> table = out.colorTable();
            for (QRgb& c : table)
                if ((c & 0xFFFFFF) != 0) c = GreyRgb(c);
            out.setColorTable(table);
            return out;
        }
        case QImage::Format_RGB555: {
            QImage out = image.copy();
            for (int y = 0; y < out.height(); ++y) {
                auto* line = reinterpret_cast<quint16*>(out.scanLine(y));
                for (int x = 0; x < out.width(); ++x) {
                    const int v = line[x];
                    // RGB555 packs 5 bits per channel, so the weights apply to values 0..31. The
                    // grey value is written back to all three fields.
                    const int g = Grey((v >> 10) & 31, (v >> 5) & 31, v & 31);
                    line[x] = static_cast<quint16>((g << 10) | (g << 5) | g);
                }
            }
            return out;
        }
        case QImage::Format_RGB888:
        case QImage::Format_BGR888:
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied: {
            // A premultiplied image comes back as plain Format_ARGB32; the other formats keep
            // theirs.
            QImage out = image.format() == QImage::Format_ARGB32_Premultiplied
                             ? image.convertToFormat(QImage::Format_ARGB32)
                             : image.copy();
            for (int y = 0; y < out.height(); ++y)
                for (int x = 0; x < out.width(); ++x) out.setPixel(x, y, GreyRgb(out.pixel(x, y)));
            return out;
        }
        default:
            // Any other format gives a null image. SetImage then stores no grey image, and
            // paintEvent shows the colour image.
            return {};
    }
}

CHoverButton::CHoverButton(QWidget* parent) : QPushButton(parent) { setAttribute(Qt::WA_Hover, true); }

// Ids of 0 load nothing, so this call clears both images.
CHoverButton::~CHoverButton() { SetImage(0, 0, false, m_kind); }

void CHoverButton::SetBorderStyle(int style) {
    m_borderStyle = style;
    update();
}

void CHoverButton::SetFlat(bool flat) {
    m_flat = flat;
    update();
}

void CHoverButton::SetToggle(bool toggle) {
    m_toggle = toggle;
    // Changing the toggle setting always starts the button unchecked.
    m_checked = false;
    update();
}

void CHoverButton::SetFocusRectangle(bool show) { m_focusRect = show; }

void CHoverButton::SetHotTextColor(bool blue) { m_hotTextColor = blue; }

void CHoverButton::SetAlignment(int alignment) {
    m_alignment = alignment;
    update();
}

void CHoverButton::SetChecked(bool checked) {
    if (checked == m_checked) return;
    m_checked = checked;
    update();
}

void CHoverButton::SetImage(int imageId, int greyId, bool makeGrey, ImageKind kind) {
    const char* form = kind == Icon ? ":/images/icon%1.png" : ":/images/bitmap%1.png";
    // Id 0 means no image. Otherwise the id goes into the resource name: bitmap 120 loads
    // :/images/bitmap120.png.
    const QImage image = imageId ? QImage(QString::asprintf(form, imageId)) : QImage();
    const QImage grey = greyId ? QImage(QString::asprintf(form, greyId)) : QImage();
    SetImage(image, grey, makeGrey, kind);
}

void CHoverButton::SetImage(const QImage& image, const QImage& grey, bool makeGrey, ImageKind kind) {
    // Both images are cleared first, so a null image leaves the button with no image at all.
    m_image = QImage();
    m_grey = QImage();
    m_kind = kind;
    if (image.isNull()) return;
    m_image = image;
    // With makeGrey, a supplied grey image is used in place of the computed one. Without makeGrey
    // no grey image is kept, so the colour image always shows.
    if (makeGrey) m_grey = grey.isNull() ? MakeGreyImage(image) : grey;
    update();
}

void CHoverButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QString label = text();
    const bool disabled = !isEnabled();
    // A checked toggle paints exactly like a held-down button.
    const bool pressed = m_checked || isDown();
    const QFontMetrics metrics(font());
    const QSize textSize(metrics.horizontalAdvance(label), metrics.height());
    const HoverLayout layout =
        HoverLayoutFor(size(), textSize, m_image.size(), !label.isEmpty(), !m_image.isNull(), m_alignment, pressed);

    // A pressed toggle button away from the mouse has a halftone face.
    p.fillRect(rect(), palette().color(QPalette::Button));
    if (m_toggle && pressed && !m_hot) p.fillRect(rect(), QBrush(palette().color(QPalette::Light), Qt::Dense4Pattern));

    if (!label.isEmpty()) {
        const QRect r(layout.text, textSize);
        if (disabled) {
            // Embossed, as the system draws disabled text.
            p.setPen(palette().color(QPalette::Light));
            // The light copy is drawn one pixel down and right, then the dark text is drawn on top
            // of it.
            p.drawText(r.translated(1, 1), Qt::AlignLeft | Qt::AlignTop, label);
            p.setPen(palette().color(QPalette::Dark));
        } else {
            // With SetHotTextColor(true) the label turns pure blue while the mouse is over the
            // button.
            p.setPen(m_hotTextColor && m_hot ? QColor(0, 0, 255) : palette().color(QPalette::ButtonText));
        }
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop, label);
    }
    if (!m_image.isNull()) {
        const QImage& shown = HoverShowsGreyImage(m_hot, !m_grey.isNull(), m_toggle, pressed) ? m_grey : m_image;
        QPixmap pixmap = QPixmap::fromImage(shown);
        if (disabled) {
            QStyleOption option;
            option.initFrom(this);
            // A disabled image goes through the style's disabled-icon filter, after the choice
            // between grey and colour.
            pixmap = style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
        }
        p.drawPixmap(layout.image, pixmap);
    }
    if (m_focusRect && hasFocus() && !disabled) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // The focus frame sits 3 pixels inside the edges, inside the border of at most two pixels
        // that is drawn afterwards.
        option.rect = rect().adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
    const QRect r = rect();
    const QPalette& pal = palette();
    // The border is drawn last, so it lies on top of the face, label and image.
    switch (HoverBorderFor(m_borderStyle, m_flat, pressed, m_hot, disabled)) {
        case HoverBorder::None: break;
        case HoverBorder::ThinRaised: Draw3dRect(p, r, pal.color(QPalette::Light), pal.color(QPalette::Dark)); break;
        case HoverBorder::ThinSunken: Draw3dRect(p, r, pal.color(QPalette::Dark), pal.color(QPalette::Light)); break;
        case HoverBorder::EdgeRaised:
            Draw3dRect(p, r, pal.color(QPalette::Light), pal.color(QPalette::Shadow));
            Draw3dRect(p, r.adjusted(1, 1, -1, -1), pal.color(QPalette::Midlight), pal.color(QPalette::Dark));
            break;
        case HoverBorder::EdgeSunken:
            Draw3dRect(p, r, pal.color(QPalette::Dark), pal.color(QPalette::Light));
            Draw3dRect(p, r.adjusted(1, 1, -1, -1), pal.color(QPalette::Shadow), pal.color(QPalette::Midlight));
            break;
    }
}

void CHoverButton::enterEvent(QEnterEvent* event) {
    // A repaint is requested only when the hot state changes.
    if (!m_hot) {
        m_hot = true;
        update();
    }
    QPushButton::enterEvent(event);
}

void CHoverButton::leaveEvent(QEvent* event) {
    m_hot = false;
    update();
    QPushButton::leaveEvent(event);
}

void CHoverButton::mousePressEvent(QMouseEvent* event) {
    if (m_toggle && event->button() == Qt::LeftButton) {
        // The check flips on the left press, before the base class handles it, so it stays flipped
        // even if the mouse is released elsewhere.
        m_checked = !m_checked;
        update();
    }
    QPushButton::mousePressEvent(event);
}
