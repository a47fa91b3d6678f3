// The colour picker button: a push button that shows a colour and, when
// pressed, drops a popup of colour cells with a custom-colour entry at its
// foot that opens the colour dialog.
//
// In plain-colour mode the whole face is the colour; otherwise the face is a
// button with the colour as a bar under its text. While the popup is open
// and tracking is on, the face follows the cell under the pointer and goes
// back to the held colour when the popup closes without a choice. A choice
// (a cell, Enter on a cell, or the colour dialog's OK) makes it the held
// colour and sends ColorSelected to whoever listens, with the COLORREF and
// the picker's control id; Esc or a click outside chooses nothing.
//
// Keys in the popup: the arrows move between cells, Enter or Space choose,
// Esc closes. The colour dialog is a non-native QColorDialog; tests answer
// it through SetColorDialogHook.
#pragma once

#include <QPointer>
#include <QPushButton>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

class CColorPopup;

class CCJColorPicker : public QPushButton {
    Q_OBJECT
public:
    explicit CCJColorPicker(QWidget* parent = nullptr);

    void SetPlainColorMode(bool plain);
    bool PlainColorMode() const { return m_plain; }
    // The held colour, a COLORREF (red in the low byte).
    void SetColor(uint32_t colorref);
    uint32_t GetColor() const { return m_color; }
    // The colour the face shows (the tracked one while the popup is open).
    uint32_t ShownColor() const { return m_shown; }
    // The text of the popup's custom-colour entry; empty: no such entry.
    void SetCustomText(const QString& text) { m_customText = text; }
    const QString& CustomText() const { return m_customText; }
    void SetTrackSelection(bool track) { m_track = track; }
    bool TrackSelection() const { return m_track; }

    // Opens the popup below the button (as a click does).
    void ShowPopup();
    CColorPopup* Popup() const { return m_popup; }

    // The popup's cells, row by row, eight to a row.
    static std::span<const uint32_t> Palette();
    static constexpr int kColumns = 8;

    // With a hook installed, the custom-colour entry calls it with the
    // colour to start from instead of showing the dialog; it answers the
    // chosen colour, or nothing for Cancel. An empty function removes it.
    using ColorDialogHook = std::function<std::optional<uint32_t>(uint32_t initial)>;
    static void SetColorDialogHook(ColorDialogHook hook);

signals:
    // A colour was chosen; pickerId is the picker's control id.
    void ColorSelected(uint32_t colorref, int pickerId);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class CColorPopup;
    // From the popup: the colour under the pointer (nothing: none).
    void OnTrack(std::optional<uint32_t> colorref);
    void OnChosen(uint32_t colorref);
    // The popup closes; without a choice the face shows the held colour again.
    void OnPopupClosed(bool chosen);
    void OnCustomColor();

    uint32_t m_color = 0;
    uint32_t m_shown = 0;
    bool m_plain = false;
    bool m_track = false;
    QString m_customText;
    QPointer<CColorPopup> m_popup;
};

// The popup of cells. Cell i sits at column i % 8, row i / 8; the custom
// entry, when there is one, is the last position (index Palette().size()).
class CColorPopup : public QWidget {
    Q_OBJECT
public:
    explicit CColorPopup(CCJColorPicker* owner);

    static constexpr int kCell = 18, kGap = 2, kMargin = 4, kCustomHeight = 22;
    // The rectangle of a cell, or of the custom entry.
    QRect CellRect(int index) const;
    // The cell or entry at a point; -1 for none.
    int IndexAt(const QPoint& point) const;
    int Current() const { return m_current; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int Positions() const;
    void SetCurrent(int index);
    void Choose(int index);

    CCJColorPicker* m_owner;
    int m_current = -1;
    bool m_done = false;
};
