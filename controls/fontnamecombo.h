// A combo box of the installed fonts that paints its own items: the name,
// a sample in the font itself, or both, and a small mark before every
// scalable (TrueType) font.
//
//   mode 0  the name in its own font
//   mode 1  the name in the combo's font
//   mode 2  the name in the combo's font, then the sample in the font
//   mode 3  the sample in the font, then the name in the combo's font
//   mode 4  the sample only, in the font
#pragma once

#include <QComboBox>
#include <QFont>
#include <QPixmap>
#include <QString>

class CFontNameCombo : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kTrueTypeFont = 4;  // bit of an item's font type

    explicit CFontNameCombo(QWidget* parent = nullptr);

    void SetDisplayMode(int mode) { m_mode = mode; }
    int DisplayMode() const { return m_mode; }

    // Fills the list with the installed font families (the type of each in
    // its item data) and selects the first.
    void FillFontList();
    // Adds one face with its font type; FillFontList calls it for each font.
    void AddFont(const QString& face, int fontType);
    // Selects the first item that begins with prefix, ignoring case; with
    // none, nothing is selected. Returns the index or -1.
    int SelectString(const QString& prefix);
    // Selects the font's face as SelectString does; when no item begins with
    // it, the installed font that text in that font is drawn with (the first
    // item when that is not listed). Returns the index, -1 for an empty list.
    int SelectFace(const QFont& font);

    // The font an item is drawn in: its face at the font height.
    QFont ItemFont(const QString& face) const;
    // Height of an item: its font's height + 4.
    int ItemHeight(int index) const;
    int WidestName() const { return m_widestName; }
    int WidestSample() const { return m_widestSample; }
    // Measures every item: in modes 2 and 3 the widest name (combo font) and
    // sample (item font) are kept, in the others both are 0.
    void MeasureItems();
    // Width of the dropped list.
    int DroppedWidth() const;
    bool ItemHasTrueTypeMark(int index) const;

    // Paints one item into r; editPart is the selection field above the list.
    void DrawItem(QPainter& p, const QRect& r, int index, bool selected, bool focus, bool editPart) const;

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_sample = QStringLiteral("abcdeABCDE");
    uint32_t m_sampleColor = 0x00003C;  // COLORREF, red in the low byte
    int m_mode = 2;
    int m_fontHeight = 16;
    QPixmap m_trueTypeMark;
    int m_widestName = 0;
    int m_widestSample = 0;
};
