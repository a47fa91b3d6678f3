/*
 * Supplies dialog plumbing: dialog units converted to pixels, control ids kept in object names, an
 * etched group box, helpers that place and size common controls, and CDialogBase, which runs
 * OnInitDialog once and routes OK, Cancel, Enter, Escape, F1 and the close box through overridable
 * handlers. Handler exceptions can be sent to a shared sink instead of escaping. TextToInt parses
 * integers leniently and clamps them to the 32-bit range.
 */
#include "dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Template loaders round x * base / 4 and y * base / 8 half away from zero,
// with base units of 6 by 13 pixels.
int MulDivRound(int value, int num, int den) {
    // The 64-bit product keeps value * num from overflowing, and adding den / 2 to the magnitude
    // rounds half away from zero: 3 units in X give 18 / 4 = 4.5, rounded to 5, and -3 gives -5.
    const long long p = static_cast<long long>(value) * num;
    return static_cast<int>(p >= 0 ? (p + den / 2) / den : -((-p + den / 2) / den));
}
}  // namespace

int DluToPixelsX(int units) { return MulDivRound(units, 6, 4); }
int DluToPixelsY(int units) { return MulDivRound(units, 13, 8); }

QRect DluRect(int x, int y, int w, int h) {
    const int left = DluToPixelsX(x), top = DluToPixelsY(y);
    // The width comes from the rounded right edge less the rounded left, so rectangles that touch
    // in units also touch in pixels: x 1, w 1 gives left 2 and right 3, width 1, not the 2 that
    // rounding 1.5 alone would give.
    return QRect(left, top, DluToPixelsX(x + w) - left, DluToPixelsY(y + h) - top);
}

QFont DialogFont() {
    QFont font("DejaVu Sans Condensed");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

QString ControlName(int id) { return QStringLiteral("id%1").arg(id); }

void SetControlId(QWidget* control, int id) { control->setObjectName(ControlName(id)); }

// Any name not of the form "id" plus a number gives 0, so 0 stands for "no id".
int ControlId(const QWidget* control) {
    const QString name = control->objectName();
    if (!name.startsWith(QLatin1String("id"))) return 0;
    bool ok = false;
    const int id = name.mid(2).toInt(&ok);
    return ok ? id : 0;
}

void CGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    // Starting the frame half a text line down runs its top edge through the title's middle.
    const int top = metrics.height() / 2;
    // An etched frame: a dark line with a light one beside it.
    const QRect frame = rect().adjusted(0, top, -1, -1);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, 0, 0));
    if (title().isEmpty()) return;
    const QString text = QString(title()).remove('&');
    const QRect textRect(6, 0, metrics.horizontalAdvance(text) + 4, metrics.height());
    // Filling the title area with the window colour hides the frame lines behind the text.
    painter.fillRect(textRect, palette().color(QPalette::Window));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(textRect, Qt::AlignCenter, text);
}

CDialogBase::CDialogBase(QWidget* parent) : QDialog(parent) { setFont(DialogFont()); }

// m_ended is cleared first so an EndDialog called from OnInitDialog makes RunInit return false,
// and DoModal or Create then return without showing the dialog.
bool CDialogBase::RunInit() {
    m_ended = false;
    m_endId = 0;
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    return !m_ended;
}

namespace {
// An empty sink means handler exceptions propagate to the caller unchanged.
HandlerErrorSink& ErrorSink() {
    static HandlerErrorSink sink;
    return sink;
}
}  // namespace

void SetHandlerErrorSink(HandlerErrorSink sink) { ErrorSink() = std::move(sink); }

void RunHandler(const std::function<void()>& handler) {
    if (!ErrorSink()) {
        handler();
        return;
    }
    try {
        handler();
    } catch (...) {
        // A copy: the sink may replace itself.
        const HandlerErrorSink sink = ErrorSink();
        sink(std::current_exception());
    }
}

int CDialogBase::DoModal() {
    if (!RunInit()) return m_endId;
    // Modal to its owner chain only: without an owner that is no window.
    if (!m_blocksOthers) setWindowModality(Qt::WindowModal);
    exec();
    // Restoring NonModal keeps a later Create showing the dialog modeless.
    if (!m_blocksOthers) setWindowModality(Qt::NonModal);
    return m_endId;
}

bool CDialogBase::Create() {
    if (!RunInit()) return false;
    show();
    return true;
}

void CDialogBase::EndDialog(int id) {
    m_ended = true;
    m_endId = id;
    // Before the dialog is shown, only the id is recorded, and RunInit's caller returns it.
    if (isVisible()) QDialog::done(id);
}

void CDialogBase::UpdateData(bool save) {
    ExchangeGuard guard(*this);
    DoDataExchange(save);
}

void CDialogBase::OnOK() {
    UpdateData(true);
    EndDialog(kIdOk);
}

void CDialogBase::OnCancel() { EndDialog(kIdCancel); }

// Routing Qt's reject and accept through OnCancel and OnOK makes every path honour their
// overrides.
void CDialogBase::reject() { OnCancel(); }

void CDialogBase::accept() { OnOK(); }

namespace {
// Enter presses a focused push or tool button; on a check box or a radio
// button it is the default button's, as anywhere else.
bool PressedByEnter(const QAbstractButton& button) {
    // Check boxes and radio buttons are excluded, so Enter on them runs OnOK.
    return !qobject_cast<const QCheckBox*>(&button) && !qobject_cast<const QRadioButton*>(&button);
}
}  // namespace

void CDialogBase::keyPressEvent(QKeyEvent* event) {
    // Keypad Enter arrives with the keypad modifier, so it is accepted like the main Enter key.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (auto* button = qobject_cast<QAbstractButton*>(focusWidget()); button && PressedByEnter(*button))
                    button->click();
                else
                    OnOK();
                return;
            case Qt::Key_Escape:
                OnCancel();
                return;
            case Qt::Key_F1:
                OnHelpInfo();
                return;
            default:
                break;
        }
    }
    QDialog::keyPressEvent(event);
}

// Ignoring the event keeps Qt from hiding the dialog itself; once the dialog has ended, the close
// box does nothing more.
void CDialogBase::closeEvent(QCloseEvent* event) {
    // The close box is Cancel; the dialog closes only when OnCancel ends it.
    event->ignore();
    if (!m_ended) OnCancel();
}

int32_t TextToInt(const QString& text) {
    // Skips leading blanks (space and tab to carriage return), takes one optional sign, then reads
    // digits up to the first other character: "  -12abc" gives -12, and text with no digits gives
    // 0.
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t v = 0;
    // The magnitude is capped at 2^31, so "-2147483648" yields INT32_MIN and larger positive
    // values clamp to INT32_MAX.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = std::min<int64_t>(v * 10 + (text[i].unicode() - '0'), int64_t(INT32_MAX) + 1);
    if (negative) return static_cast<int32_t>(-v);
    return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX));
}

QRect DrawOwnerDrawnCombo(QComboBox& combo, QStyleOptionComboBox option, QPainter& painter) {
    // With the text and icon cleared the style draws only the frame and arrow; the returned
    // edit-field rectangle is where the caller paints the item.
    option.currentText.clear();
    option.currentIcon = QIcon();
    combo.style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, &combo);
    return combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
}

QIcon ResourceIcon(int id) { return QIcon(QString(":/images/icon%1.png").arg(id)); }

QLabel* StaticText(QWidget* parent, const char* text, int id, int x, int y, int w, int h) {
    auto* label = PlaceControl(new QLabel(text, parent), id, x, y, w, h);
    const int needed = label->fontMetrics().horizontalAdvance(label->text());
    // The label grows to fit its text but never shrinks below the given width.
    if (needed > label->width()) label->resize(needed, label->height());
    return label;
}

QLabel* ValueText(QWidget* parent, int id, int x, int y, int w, int h, bool sunken) {
    auto* label = StaticText(parent, "", id, x, y, w, h);
    label->setAlignment(Qt::AlignCenter);
    if (sunken) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

QPushButton* PushButton(QWidget* parent, const char* text, int id, int x, int y, int w, int h) {
    auto* button = PlaceControl(new QPushButton(text, parent), id, x, y, w, h);
    // Without auto-default a focused push button does not become the dialog's default button.
    button->setAutoDefault(false);
    return button;
}

QCheckBox* CheckBox(QWidget* parent, const QString& text, int id, int x, int y, int w, int h) {
    auto* box = PlaceControl(new QCheckBox(text, parent), id, x, y, w, h);
    const int needed = box->sizeHint().width();
    // As with StaticText, the box only grows to its size hint, never shrinks.
    if (needed > box->width()) box->resize(needed, box->height());
    return box;
}

QToolButton* IconButton(QWidget* parent, int id, int x, int y, int w, int h) {
    auto* button = PlaceControl(new QToolButton(parent), id, x, y, w, h);
    button->setIconSize(QSize(12, 12));
    return button;
}

QGroupBox* GroupBox(QWidget* parent, const char* title, int id, int x, int y, int w, int h) {
    return PlaceControl(new CGroupBox(title, parent), id, x, y, w, h);
}

}  // namespace platform
