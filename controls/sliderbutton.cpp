/*
 * Implements a numeric line edit with a drop-down arrow at one end, and the slider popup that the
 * arrow opens. Each typed character is checked with ValidateText, and a refused one restores the
 * last accepted value. User edits reach OnTextUpdate, which emits ValueChanged with the control
 * id. Clicking the arrow or pressing Ctrl+. runs OpenPopup, which creates a CSliderPopup whose
 * thumb sits under the current value. The popup's drags and keys call OnPopupValue, and its close
 * calls OnPopupClosed. The arrow's look follows m_arrowState, set through SetArrowState.
 */
#include "sliderbutton.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <QTimer>
#include <qdrawutil.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dialog.h"
#include "system.h"

namespace {

// Computed in 64 bits, because the range INT32_MIN..INT32_MAX spans 2^32 - 1, which overflows int.
int64_t Span(int minimum, int maximum) { return std::llabs(int64_t(maximum) - int64_t(minimum)); }

// Keys that reach an edit as characters: printable text, Backspace, and the
// control characters of paste, cut and undo.
bool IsCharacter(const QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace) return true;
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Undo))
        return true;
    const QString text = event->text();
    // Any other Ctrl, Alt or Meta combination counts as a command, not text, and passes unchecked.
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return !command && !text.isEmpty() && text[0].isPrint();
}

}  // namespace

// ---------------------------------------------------------------- the edit

wcSliderButton::wcSliderButton(QWidget* parent) : QLineEdit(parent) {
    // textEdited fires only for user edits and never for setText, so SetValue does not reach
    // OnTextUpdate.
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString& text) { platform::RunHandler([&] { OnTextUpdate(text); }); });
    RecalcFrame();
}

bool wcSliderButton::CreateEdit(int arrowSide, const QString& text, const QRect& rect, QWidget* parent, int id) {
    // Without a parent nothing changes and false is returned.
    if (!parent) return false;
    setParent(parent);
    setGeometry(rect);
    setText(text);
    if (id > 0) platform::SetControlId(this, id);
    m_arrowSide = arrowSide;
    m_attached = true;
    setFont(parent->font());
    RecalcFrame();
    show();
    return true;
}

void wcSliderButton::Attach(QLineEdit* placeholder, int arrowSide) {
    QWidget* parent = placeholder->parentWidget();
    // The id, tab position and visibility are read before the placeholder is deleted. setTabOrder
    // puts this edit right after the placeholder in the chain, so once the placeholder is gone the
    // edit holds its place.
    const int id = platform::ControlId(placeholder);
    setParent(parent);
    setGeometry(placeholder->geometry());
    setFont(placeholder->font());
    setText(placeholder->text());
    setMaxLength(placeholder->maxLength());
    setEnabled(placeholder->isEnabled());
    setToolTip(placeholder->toolTip());
    if (parent) QWidget::setTabOrder(placeholder, this);
    const bool visible = placeholder->isVisibleTo(parent);
    delete placeholder;
    platform::SetControlId(this, id);
    m_arrowSide = arrowSide;
    m_attached = true;
    RecalcFrame();
    setVisible(visible);
}

void DDX_SliderButton(QWidget* dialog, int id, wcSliderButton& edit, int arrowSide) {
    // Repeated calls for an attached edit do nothing.
    if (edit.IsAttached()) return;
    auto* placeholder = platform::FindControl<QLineEdit>(dialog, id);
    // Binding throws when the dialog has no such edit, or when the edit found is this one.
    if (!placeholder || placeholder == &edit)
        throw platform::NotSupported("no edit control " + std::to_string(id) + " to bind a slider edit to");
    edit.Attach(placeholder, arrowSide);
}

void wcSliderButton::SetValue(int value) {
    // An out-of-range value is ignored: neither m_value nor the text changes.
    if (value < m_minimum || value > m_maximum) return;
    m_value = value;
    setText(QString::number(value));
}

void wcSliderButton::SetRange(int minimum, int maximum) {
    // The current value is not checked against the new range.
    m_minimum = minimum;
    m_maximum = maximum;
}

int wcSliderButton::ValidateText() const {
    const QString t = text();
    // Return codes: 3 for a lone sign still being typed, 2 for anything other than a single
    // number, 1 for a number outside the range, 0 for a number in range.
    if (t == QLatin1String("+") || t == QLatin1String("-")) return 3;
    // Exactly one number: blanks, a sign, at least one digit, blanks.
    qsizetype i = 0;
    auto blank = [&](qsizetype k) { return t[k] == ' ' || (t[k] >= '\t' && t[k] <= '\r'); };
    while (i < t.size() && blank(i)) ++i;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    const qsizetype digits = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    // With range 0..100, "  42 " passes both scans and returns 0, " -" has no digits and returns 2
    // here, and "4a" stops at "a" and returns 2 at the end check.
    if (i == digits) return 2;
    while (i < t.size() && blank(i)) ++i;
    if (i != t.size()) return 2;
    const int32_t v = platform::TextToInt(t);
    // "150" in range 0..100 returns 1.
    return v < m_minimum || v > m_maximum ? 1 : 0;
}

int wcSliderButton::PercentOf(int value) const {
    const int64_t span = Span(m_minimum, m_maximum);
    // An empty range gives 0 instead of dividing by zero.
    if (span == 0) return 0;
    // For range -50..50 and value 0, base is 50 and span is 100, giving 50; for range 0..200 and
    // value 50 it gives 25. The result is clamped into int.
    const int64_t base = m_minimum < 0 ? int64_t(value) - m_minimum : value;
    return static_cast<int>(std::clamp<int64_t>(base * 100 / span, INT32_MIN, INT32_MAX));
}

void wcSliderButton::RecalcFrame() {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int frame = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this) : 0;
    const QRect client = rect().adjusted(frame, frame, -frame, -frame);
    // The arrow is 80 % of the client height wide: a client 20 pixels high gives an arrow 16 wide.
    // Side 0 puts it at the right and any other value at the left, and the text margin keeps typed
    // text clear of it.
    const int arrow = std::max(0, client.height()) * 8 / 10;
    if (m_arrowSide == 0) {
        m_arrowRect = QRect(client.right() + 1 - arrow, client.top(), arrow, client.height());
        setTextMargins(0, 0, arrow, 0);
    } else {
        m_arrowRect = QRect(client.left(), client.top(), arrow, client.height());
        setTextMargins(arrow, 0, 0, 0);
    }
    update();
}

void wcSliderButton::SetArrowState(int state) {
    m_arrowState = state;
    update(m_arrowRect);
}

void wcSliderButton::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    // While the rectangle is empty, only the edit is drawn.
    if (m_arrowRect.isEmpty()) return;
    QPainter p(this);
    // A scroll bar's down arrow: a button face with the arrow on it.
    QStyleOptionButton face;
    face.initFrom(this);
    face.rect = m_arrowRect;
    // The arrow looks disabled when its own state says so or when the whole edit is disabled.
    const bool inactive = m_arrowState == Disabled || !isEnabled();
    if (m_arrowState == Pressed) face.state |= QStyle::State_Sunken;
    else face.state |= QStyle::State_Raised;
    if (inactive) face.state &= ~QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &face, &p, this);
    QStyleOption arrow = face;
    arrow.rect = m_arrowRect.adjusted(2, 2, -2, -2);
    // When pressed, the arrow moves one pixel down and right, as a pressed button's content does.
    if (m_arrowState == Pressed) arrow.rect.translate(1, 1);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
}

void wcSliderButton::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    RecalcFrame();
}

void wcSliderButton::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // Keeps the arrow's look in step with enabling and disabling.
    if (event->type() == QEvent::EnabledChange) SetArrowState(isEnabled() ? Normal : Disabled);
}

void wcSliderButton::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Selecting everything on focus lets the first key replace the value.
    selectAll();
}

void wcSliderButton::keyPressEvent(QKeyEvent* event) {
    // Ctrl+. opens the popup and is still passed on to the edit.
    if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_Period) {
        platform::RunHandler([this] { OpenPopup(); });
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (!IsCharacter(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Spaces are refused, and while m_dropCharacters is set every character key is swallowed.
    if (event->text() == QLatin1String(" ") || m_dropCharacters) return;
    QLineEdit::keyPressEvent(event);
    // The key is inserted first and the whole resulting text is judged, so a refused key is undone
    // by restoring m_value's text.
    switch (ValidateText()) {
        case 1:
        case 2:
            SetValue(m_value);
            selectAll();
            // Characters already typed after the refused one are dropped
            // too, until the event queue has been worked through.
            m_dropCharacters = true;
            // The queued call runs only after the events already waiting, so the flag clears once
            // the characters typed ahead have been dropped.
            QMetaObject::invokeMethod(this, [this] { m_dropCharacters = false; }, Qt::QueuedConnection);
            break;
        default: break;  // 3 keeps the sign, 0 the text
    }
}

void wcSliderButton::OnTextUpdate(const QString& text) {
    const int32_t v = platform::TextToInt(text);
    // Deletions and other non-character edits are not judged in keyPressEvent; here an
    // out-of-range text only beeps and keeps m_value.
    if (v < m_minimum || v > m_maximum) {
        platform::Beep(platform::BeepKind::Default);
        return;
    }
    m_value = v;
    emit ValueChanged(v, platform::ControlId(this));
}

void wcSliderButton::mousePressEvent(QMouseEvent* event) {
    // A left click on the enabled arrow is consumed, so the text cursor does not move.
    if (event->button() == Qt::LeftButton && m_arrowRect.contains(event->position().toPoint()) && isEnabled()) {
        m_pressed = true;
        SetArrowState(Pressed);
        platform::RunHandler([this] { OpenPopup(); });
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void wcSliderButton::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressed) {
        // While the button is held, the arrow looks pressed only when the pointer is over it.
        SetArrowState(m_arrowRect.contains(event->position().toPoint()) ? Pressed : Normal);
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void wcSliderButton::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        if (m_arrowState != Normal) SetArrowState(Normal);
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void wcSliderButton::OpenPopup() {
    // Only one popup is opened at a time.
    if (m_popup) return;
    // The value from the text, brought into the range.
    const int32_t read = platform::TextToInt(text());
    // The upper bound is never below the minimum, so a reversed range clamps to the minimum. When
    // the text read differs from the clamped value, the edit is rewritten with that value.
    const int value = std::clamp<int32_t>(read, m_minimum, std::max(m_minimum, m_maximum));
    if (value != read) SetValue(value);
    const int percent = PercentOf(value);
    // Shifting left by the percent puts the popup's thumb, drawn percent pixels along its track,
    // under the arrow for any value.
    const QPoint topLeft(m_arrowRect.left() - percent - m_arrowRect.width() / 2 + 8,
                         m_arrowRect.top() + m_arrowRect.height());
    SetArrowState(Pressed);
    m_popup = new CSliderPopup(this, value, percent, mapToGlobal(topLeft));
}

void wcSliderButton::OnPopupValue(int value) {
    // Listeners hear the value before the text shows it; SetValue then ignores a value outside the
    // range.
    emit ValueChanged(value, platform::ControlId(this));
    SetValue(value);
}

void wcSliderButton::OnPopupClosed(int value) {
    m_pressed = false;
    // The arrow returns to normal, or to disabled if the edit was disabled while the popup was
    // open.
    SetArrowState(isEnabled() ? Normal : Disabled);
    emit PopupClosed(value, platform::ControlId(this));
}

// ---------------------------------------------------------------- the popup

CSliderPopup::CSliderPopup(wcSliderButton* owner, int value, int percent, const QPoint& screenTopLeft)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint),
      m_owner(owner),
      m_minimum(owner->Minimum()),
      m_maximum(owner->Maximum()) {
    // The popup deletes itself when it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    // paintEvent covers every pixel from a pixmap, so Qt skips erasing the background and the
    // popup does not flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(kWidth, kHeight);
    // Clamped as in OpenPopup, so a reversed range gives the minimum.
    m_value = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
    m_thumb = percent;
    move(screenTopLeft);
    // Switching to another program closes the popup.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) close();
    });
    show();
    setFocus();
    // The pointer is placed on the thumb so that a drag starts from the current value.
    QCursor::setPos(mapToGlobal(QPoint(m_thumb + kTrackLeft, 8)));
}

void CSliderPopup::paintEvent(QPaintEvent*) {
    QPixmap off(size());
    {
        QPainter p(&off);
        p.fillRect(rect(), palette().color(QPalette::Button));
        p.setPen(Qt::black);
        p.drawLine(kTrackLeft, kTrackY, kTrackRight, kTrackY);
        const int t = m_thumb;
        // The three lines draw the thumb as a small triangle whose left corner is 7 pixels right
        // of the thumb position.
        p.drawLine(t + 7, 14, t + 12, 9);
        p.drawLine(t + 7, 14, t + 17, 14);
        p.drawLine(t + 17, 14, t + 11, 8);
        // The panel border is drawn last, over the fill.
        qDrawWinPanel(&p, rect(), palette(), false);
    }
    QPainter(this).drawPixmap(0, 0, off);
}

void CSliderPopup::mouseMoveEvent(QMouseEvent* event) {
    // Only a drag with the left button moves the thumb.
    if (!(event->buttons() & Qt::LeftButton)) return;
    // The thumb is the pointer's offset from the start of the track, 0 to 100 pixels, one pixel
    // per percent. For range 0..200 with the pointer 25 pixels along, the thumb is 25 and the
    // value is trunc(0 + 200 x 25 x 0.01) = 50.
    m_thumb = std::clamp(static_cast<int>(event->position().x()) - kTrackLeft, 0, 100);
    m_value = static_cast<int>(std::trunc(m_minimum + static_cast<double>(Span(m_minimum, m_maximum)) * m_thumb * 0.01));
    update();
    if (m_owner) platform::RunHandler([this] { m_owner->OnPopupValue(m_value); });
}

void CSliderPopup::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) close();
}

void CSliderPopup::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            // A step never goes past either end of the range. At an end the value stays the same,
            // but the owner is still notified.
            if (m_value > m_minimum) m_value = std::max(m_minimum, m_value - m_step);
            break;
        case Qt::Key_Right:
        case Qt::Key_Up:
            if (m_value < m_maximum) m_value = std::min(m_maximum, m_value + m_step);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        // Escape closes the popup just as Enter does and keeps the value reached; nothing is
        // undone.
        case Qt::Key_Space: close(); return;
        default: QWidget::keyPressEvent(event); return;
    }
    if (!m_owner) return;
    // The thumb is placed by the owner's PercentOf, the same mapping OpenPopup used.
    m_thumb = m_owner->PercentOf(m_value);
    update();
    platform::RunHandler([this] { m_owner->OnPopupValue(m_value); });
}

void CSliderPopup::closeEvent(QCloseEvent* event) {
    if (m_owner) {
        wcSliderButton* owner = m_owner;
        // m_owner is cleared first, so a repeated closeEvent does not notify the owner again, and
        // the mouse and key handlers stop reaching it.
        m_owner = nullptr;
        platform::RunHandler([&] { owner->OnPopupClosed(m_value); });
    }
    QWidget::closeEvent(event);
}
