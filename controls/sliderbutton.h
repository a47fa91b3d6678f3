// The slider edit: a numeric edit with a small drop-down arrow at one side.
// The arrow, or Ctrl+period in the edit, opens CSliderPopup, a borderless
// popup with a horizontal slider that sets the value while the mouse drags
// it with the left button held, or with the arrow keys; releasing the
// button, Enter, Esc or Space closes it. The edit undoes at once a typed
// character that makes its text anything but one number within the range
// (a lone sign is kept until the next character).
//
// Notifications to the owner (the dialog), each with the value and the
// edit's control id: ValueChanged when the popup moves the value and when
// the user's text reads as a number in the range; PopupClosed when the
// popup closes.
//
// Numbers are read as the C library's atoi does (leading blanks, a sign,
// the leading digits), saturating at the 32-bit limits instead of
// overflowing. A range whose ends are equal puts the popup's thumb at 0.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>

class CSliderPopup;

class wcSliderButton : public QLineEdit {
    Q_OBJECT
public:
    explicit wcSliderButton(QWidget* parent = nullptr);

    // Creates the edit as a child of parent at rect (parent's coordinates)
    // with the text and the control id, the arrow at the right (arrowSide 0)
    // or left, in the parent's font. False without a parent.
    [[nodiscard]] bool CreateEdit(int arrowSide, const QString& text, const QRect& rect, QWidget* parent, int id);
    // Takes the place of an existing edit (the template's control) once.
    void Attach(QLineEdit* placeholder, int arrowSide);
    bool IsAttached() const { return m_attached; }

    // A value outside the range is ignored; otherwise it becomes the value
    // and the text.
    void SetValue(int value);
    int Value() const { return m_value; }
    void SetRange(int minimum, int maximum);
    int Minimum() const { return m_minimum; }
    int Maximum() const { return m_maximum; }

    // 3: the text is a lone "+" or "-"; 2: it does not read as exactly one
    // number; 1: the number lies outside the range; 0: valid.
    virtual int ValidateText() const;

    enum ArrowState { Normal = 0, Pressed = 1, Disabled = 2 };
    int ArrowSide() const { return m_arrowSide; }
    int GetArrowState() const { return m_arrowState; }
    // The arrow's rectangle in the edit's coordinates.
    QRect ArrowRect() const { return m_arrowRect; }

    // Opens the popup under the arrow (as the arrow and Ctrl+period do).
    void OpenPopup();
    CSliderPopup* Popup() const { return m_popup; }
    // Where the popup's thumb starts for a value: (value - minimum when the
    // minimum is negative, else value) x 100 / |maximum - minimum|.
    int PercentOf(int value) const;

signals:
    void ValueChanged(int value, int id);
    void PopupClosed(int value, int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class CSliderPopup;
    void OnPopupValue(int value);
    void OnPopupClosed(int value);
    void OnTextUpdate(const QString& text);
    // Lays out the arrow and keeps the text clear of it.
    void RecalcFrame();
    void SetArrowState(int state);

    int m_arrowSide = 0;
    int m_arrowState = Normal;
    bool m_pressed = false;
    int m_value = 0;
    int m_minimum = 0;
    int m_maximum = 100;
    QRect m_arrowRect;
    bool m_attached = false;
    bool m_dropCharacters = false;  // after a refused character, until the queue is drained
    QPointer<CSliderPopup> m_popup;
};

// Binds the slider edit to the dialog's edit control id the first time
// (DoDataExchange): the slider edit takes that control's place, geometry,
// font, text and id. A dialog without such an edit throws
// platform::NotSupported.
void DDX_SliderButton(QWidget* dialog, int id, wcSliderButton& edit, int arrowSide);

class CSliderPopup : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 124, kHeight = 20;
    static constexpr int kTrackLeft = 12, kTrackRight = 112, kTrackY = 7;

    // Opens over the owner with the value (brought into the range) and the
    // thumb at percent; the mouse cursor moves onto the thumb.
    CSliderPopup(wcSliderButton* owner, int value, int percent, const QPoint& screenTopLeft);

    int Value() const { return m_value; }
    int Thumb() const { return m_thumb; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<wcSliderButton> m_owner;
    int m_value;
    int m_thumb;
    int m_minimum;
    int m_maximum;
    int m_step = 1;
};
