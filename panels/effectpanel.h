// A parameter panel: a child window of the main window that edits one
// script entry of its kind. The panel host drives the protocol explicitly
// (OnShowWindow when a panel is shown), so it does not depend on when the
// window system delivers show events. Handlers are connected to
// user-driven signals only, and a guard keeps values the panel writes into
// its own controls from re-entering them.
#pragma once

#include <QWidget>
#include <cstdint>
#include <utility>
#include <vector>

#include "paneltable.h"
#include "record.h"

class CCJColorPicker;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollBar;

// Scroll codes of the horizontal-scroll handler.
enum class ScrollCode { LineLeft, LineRight, PageLeft, PageRight, ThumbPosition, ThumbTrack, Left, Right, EndScroll };

// The scroll code of a scroll bar's action.
ScrollCode ScrollCodeOf(int action);
// Where a scroll code moves a bar, within its range: a line is the settings'
// slider step, a page ten steps, a drag goes to the thumb's position; other
// codes keep the bar's value.
int32_t ScrolledPosition(ScrollCode code, const QScrollBar& bar, int position);

class CEffectPanel : public QWidget {
    Q_OBJECT
public:
    // The panel of a catalogue position; desc may be nullptr: a panel
    // without record and controls.
    CEffectPanel(int position, const PanelTable* desc);
    ~CEffectPanel() override;

    // Creates the window as a hidden child of parent, with the controls of
    // its template; OnInitDialog runs during creation.
    void Create(QWidget* parent);

    virtual bool OnInitDialog();
    // The window-shown message: creates the record while adding, loads the
    // working copy and the controls.
    virtual void OnShowWindow(bool show, int status = 0);
    void Apply();
    void OnHScroll(ScrollCode code, int position, QScrollBar* bar);
    void OnEditUpdate(QLineEdit* edit);
    void OnBlendChanged();
    void OnBufferChanged(QComboBox* combo);
    void OnCheckClicked(QCheckBox* box);
    // Selection change of a combo of fixed texts: the index becomes its
    // word, then Apply.
    virtual void OnChoiceChanged(QComboBox* combo);
    // A colour picker's chosen colour (a COLORREF) becomes its word, then
    // Apply.
    void OnColorSelected(CCJColorPicker* picker, uint32_t colorref);
    // Enter and Esc never end a panel.
    virtual void OnOK() {}
    virtual void OnCancel() {}

    const PanelTable* Table() const { return m_table; }
    bool HasRecord() const { return m_recordBytes > 0; }
    int32_t RecordBytes() const { return m_recordBytes; }
    EffectRecord* DefaultRecord() { return RecordIn(m_default); }
    EffectRecord* WorkingCopy() { return RecordIn(m_working); }
    // The control with this id, or nullptr.
    QWidget* Control(int id) const;

protected:
    // The panel's thin border.
    void paintEvent(QPaintEvent* event) override;
    // The panel's enabling rules; run when loaded and after a combo or
    // check box changes. By default the table's rules.
    virtual void ApplyEnablingRules();
    // Sets the table's controls from the working copy.
    void LoadControls();
    // A zero-filled record of that size appended to the script at
    // g_effectCount, the new entry; nullptr with g_addFailed = 1 when
    // memory runs out.
    [[nodiscard]] EffectRecord* AppendNewRecord(size_t bytes);
    // The record creation of the picture kinds: while adding, a record of
    // the default head and a zero picture of the canvas appended at
    // g_effectCount (g_addFailed = 1 when memory runs out); always, the
    // working copy takes the 56-byte head of entry g_currentEffect.
    void CreatePictureRecord();
    // The picture of entry g_currentEffect when it is of this panel's kind
    // and holds one of the canvas size, else nullptr.
    uint8_t* EntryPicture();
    // True while the panel writes its own controls.
    bool Exchanging() const { return m_exchanging > 0; }
    // A slider's range on the current canvas, from its table row; panels
    // whose ranges follow another word say so here.
    virtual std::pair<int32_t, int32_t> SliderRange(const ControlDesc& c);
    // After a slider's scroll message or its edit has stored the word, before
    // the entry is rendered (a scroll that did not move renders nothing).
    virtual void OnSliderStored(const ControlDesc&) {}
    // Sets the slider with this id (range, position, edit text) from the
    // working copy.
    void LoadSlider(int id);
    int32_t& FieldWord(Field f) { return (*WorkingCopy())[f.index]; }

private:
    struct Bound {
        const ControlDesc* desc;
        QWidget* widget;
        QLineEdit* edit;  // sliders
        QLabel* label;    // a slider's label, if it has one
    };
    static EffectRecord* RecordIn(std::vector<int32_t>& words) {
        return words.empty() ? nullptr : reinterpret_cast<EffectRecord*>(words.data());
    }
    // The table's controls, laid out top-down by one builder per control
    // kind (effectpanel.cpp).
    struct Layout;
    void BuildControls();
    void LoadSlider(const Bound& b);
    const Bound* Find(const QWidget* w) const;
    int32_t& Word(const ControlDesc& c);
    void OnScrollAction(QScrollBar* bar, int action);

    const PanelTable* m_table;
    int32_t m_recordBytes = 0;
    std::vector<int32_t> m_default;
    std::vector<int32_t> m_working;
    std::vector<Bound> m_bound;
    int m_exchanging = 0;
};

// Allocates the record of a new entry; tests replace it to see the
// out-of-memory path.
using RecordAllocator = EffectRecord* (*)(size_t bytes);
extern RecordAllocator g_panelRecordAllocator;
