/*
 * Builds and runs a parameter panel for one kind of script entry. The constructor sizes a default
 * record and a working copy from the panel table. Create lays out one control per table row
 * through the Layout builders, then fills the combos. OnShowWindow, called by the host, may append
 * a new entry, loads the working copy from the current entry and writes it into the controls. Each
 * user handler stores one 32-bit word of the working copy and calls Apply, which writes it into
 * the current entry and renders again. The panel's own control writes run under ExchangeGuard, so
 * handlers drop the notifications they cause.
 */
#include "effectpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <cstring>

#include "catalogue.h"
#include "colorpicker.h"
#include "config.h"
#include "defaults.h"
#include "descriptor.h"
#include "dialog.h"
#include "imagestore.h"
#include "picture.h"
#include "random.h"
#include "render.h"
#include "script.h"

// AppendNewRecord allocates every new entry through this pointer, so replacing it changes where
// all added records come from.
RecordAllocator g_panelRecordAllocator = AllocRecord;

namespace {

// Counts the panel's own writes into its controls; handlers ignore the
// notifications that arrive meanwhile.
using ExchangeGuard = platform::CDialogBase::ExchangeGuard;

// Numeric edits take typed digits only, so negative values are reached with
// the slider alone; a minus sign that the program wrote stays while the
// digits after it are edited. Pasted text is held to the same form.
class DigitKeysOnly : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // Returning true swallows the key. Backspace, Delete and the arrows carry empty or
            // non-printing text, so they still reach the edit.
            if (!text.isEmpty() && text[0].isPrint() && !text[0].isDigit()) return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Panel size in dialog units; Create converts it to pixels.
constexpr int kPanelWidth = 190, kPanelHeight = 309;
// The rows' column: its left edge and width in dialog units (a group box
// lies 4 units from either side of the panel); the last pixel column a row
// may fill, the sliders' right end, so that the frame keeps its margin on
// the right as on the left; the space between a text and its control.
constexpr int kLeft = 10, kInner = 168;
// Pixel column where the 168-unit row column starts at unit 10 and ends, minus one so it is the
// last pixel inside.
const int kRowRight = platform::DluToPixelsX(kLeft + kInner) - 1;
constexpr int kTextGap = 3;

// The label text's advance in the label's own font, plus one pixel; the combo builder uses it to
// keep labels and trailers from being cut.
int TextWidth(const QLabel& label) { return label.fontMetrics().horizontalAdvance(label.text()) + 1; }

// The buffers "Buffer 1" .. "Buffer N", after the mask combo's "None" or the
// source combo's "Image".
void FillBufferCombo(QComboBox* combo, Ctl kind) {
    // Refilled on every load because g_bufferCount can differ between loads. In the mask and
    // source combos Buffer k sits at index k, while in a plain buffer combo it sits at index k-1.
    combo->clear();
    if (kind == Ctl::MaskCombo) combo->addItem(QStringLiteral("None"));
    if (kind == Ctl::SourceCombo) combo->addItem(QStringLiteral("Image"));
    for (int k = 1; k <= g_bufferCount; ++k) combo->addItem(QString::asprintf("Buffer %d", k));
}

}  // namespace

// m_recordBytes is 0 for a null table, and HasRecord then stays false, so the record steps below
// are skipped.
CEffectPanel::CEffectPanel(int position, const PanelTable* desc)
    : m_table(desc), m_recordBytes(desc ? PanelRecordBytes(*desc) : 0) {
    setObjectName(QString::fromStdString(PanelClassName(position)));
    if (HasRecord()) {
        // Rounds the byte count up to whole 32-bit words, e.g. 58 bytes gives 15 words, so a
        // record whose size is not a multiple of 4 still fits.
        m_default.assign((static_cast<size_t>(m_recordBytes) + 3) / 4, 0);
        BuildDefaultRecord(*FindKind(desc->effectId), DefaultRecord());
        // The working copy starts as the defaults until OnShowWindow loads an entry over it.
        m_working = m_default;
    }
}

CEffectPanel::~CEffectPanel() = default;

void CEffectPanel::Create(QWidget* parent) {
    // The order matters: OnInitDialog fills the combos that BuildControls has just recorded in
    // m_bound.
    setParent(parent);
    setFont(platform::DialogFont());
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    resize(platform::DluRect(0, 0, kPanelWidth, kPanelHeight).size());
    // Kept hidden until the host shows it and calls OnShowWindow.
    hide();
    BuildControls();
    OnInitDialog();
}

void CEffectPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Shadow));
    // Shrinking by one pixel puts the right and bottom lines inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// The running layout of BuildControls: the next row (dialog units), the open
// group box and the label of the last slider. Each builder makes the control
// of one kind (a slider also its edit), connects its handler and moves the
// layout on.
struct CEffectPanel::Layout {
    using Build = QWidget* (*)(Layout& l, const ControlDesc& c, QLineEdit*& edit);
    static Build BuilderOf(Ctl kind);

    CEffectPanel& panel;
    // The first row starts 4 units below the panel's top edge.
    int y = 4;
    QGroupBox* box = nullptr;
    int boxTop = 0;
    QLabel* lastLabel = nullptr;

    QLabel* Label(const char* text, QRect r) {
        auto* l = new QLabel(QString::fromLatin1(text), &panel);
        l->setGeometry(r);
        return l;
    }
    void CloseBox() {
        if (!box) return;
        // The box reaches 3 units below the last row. Lowering it keeps the controls made after it
        // in front of its frame.
        box->setGeometry(platform::DluRect(4, boxTop, kPanelWidth - 8, y - boxTop + 3));
        box->lower();
        // Gap before the next row.
        y += 6;
        box = nullptr;
    }

    static QWidget* Group(Layout& l, const ControlDesc& c, QLineEdit*&) {
        // Groups never nest: a new group closes the open one first.
        l.CloseBox();
        l.box = new QGroupBox(QString::fromLatin1(c.label), &l.panel);
        l.boxTop = l.y;
        // Leaves room for the group title.
        l.y += 10;
        return l.box;
    }

    static QWidget* Text(Layout& l, const ControlDesc& c, QLineEdit*&) {
        QLabel* text = l.Label(c.label, platform::DluRect(kLeft, l.y, kInner, 8));
        l.y += 12;
        return text;
    }

    static QWidget* Slider(Layout& l, const ControlDesc& c, QLineEdit*& edit) {
        CEffectPanel* panel = &l.panel;
        // A slider beside the previous one takes the right half of its rows.
        int x = kLeft, width = kInner;
        // Pairing needs the previous bound control to be a slider. lastLabel then belongs to that
        // slider.
        const bool pair = c.beside && !panel->m_bound.empty() && panel->m_bound.back().desc->kind == Ctl::Slider;
        if (pair) {
            // With the 168-unit column, each half is 82 units and the right slider starts at 96,
            // leaving a 4-unit gap.
            width = (kInner - 4) / 2;
            x = kLeft + width + 4;
            // Returns to the rows of the left slider, which is then shrunk into the left half.
            l.y -= 16;
            const Bound& left = panel->m_bound.back();
            if (l.lastLabel) l.lastLabel->setGeometry(platform::DluRect(kLeft, l.y, width, 8));
            left.edit->setGeometry(platform::DluRect(kLeft + width - 28, l.y, 28, 8));
            left.widget->setGeometry(platform::DluRect(kLeft, l.y + 8, width, 7));
        }
        // A lone slider's label is 110 units wide so it stays clear of the 28-unit edit at the
        // column's right end.
        l.lastLabel = c.label ? l.Label(c.label, platform::DluRect(x, l.y, pair ? width : 110, 8)) : nullptr;
        if (l.lastLabel && c.labelId) platform::SetControlId(l.lastLabel, c.labelId);
        edit = new QLineEdit(panel);
        platform::SetControlId(edit, c.editId);
        edit->setGeometry(platform::DluRect(x + width - 28, l.y, 28, 8));
        edit->setAlignment(Qt::AlignCenter);
        edit->setMaxLength(c.editChars);
        // Accepts an optional leading minus followed by digits, which also limits pasted text.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), edit));
        edit->installEventFilter(new DigitKeysOnly(edit));
        auto* bar = new QScrollBar(Qt::Horizontal, panel);
        bar->setGeometry(platform::DluRect(x, l.y + 8, width, 7));
        // Only user-driven signals (actionTriggered, textEdited) are connected, so the panel's own
        // setValue and setText calls do not call the handlers back.
        connect(bar, &QAbstractSlider::actionTriggered, panel,
                [panel, bar](int action) { platform::RunHandler([&] { panel->OnScrollAction(bar, action); }); });
        connect(edit, &QLineEdit::textEdited, panel,
                [panel, edit] { platform::RunHandler([&] { panel->OnEditUpdate(edit); }); });
        // A slider takes 16 units: an 8-unit label and edit row, then the 7-unit bar.
        l.y += 16;
        return bar;
    }

    // The blend, buffer and choice combos.
    static QWidget* Combo(Layout& l, const ControlDesc& c, QLineEdit*&) {
        CEffectPanel* panel = &l.panel;
        // In pixels: a label longer than its column pushes the combo
        // right, and the text after the combo ends where the row ends,
        // the combo giving way when the row is too narrow for both.
        QRect place = platform::DluRect(kLeft, l.y, 0, 12);
        if (c.label) {
            QLabel* label = l.Label(c.label, platform::DluRect(kLeft, l.y + 2, 66, 8));
            // Grows the label to its full text width if the 66-unit column is too narrow.
            label->resize(std::max(label->width(), TextWidth(*label)), label->height());
            // The combo starts at unit 78, or 3 pixels after a longer label's end, whichever is
            // farther right.
            place.moveLeft(std::max(platform::DluToPixelsX(kLeft + 68), label->geometry().right() + 1 + kTextGap));
        }
        const bool wide = c.kind == Ctl::BlendCombo || c.kind == Ctl::Choice;
        // Blend and choice combos are 90 units wide, buffer combos 56.
        place.setWidth(platform::DluToPixelsX(wide ? 90 : 56));
        if (c.trailer) {
            QLabel* t = l.Label(c.trailer, platform::DluRect(0, l.y + 2, 0, 8));
            const int width = TextWidth(*t);
            // Only the combo's right edge moves left, so the trailer ends on kRowRight and the
            // combo narrows to make room.
            place.setRight(std::min(place.right(), kRowRight - width - kTextGap));
            t->setGeometry(place.right() + 1 + kTextGap, t->y(), width, t->height());
        }
        auto* combo = new QComboBox(panel);
        combo->setGeometry(place);
        if (c.kind == Ctl::BlendCombo)
            connect(combo, &QComboBox::activated, panel,
                    [panel] { platform::RunHandler([&] { panel->OnBlendChanged(); }); });
        else if (c.kind == Ctl::Choice)
            connect(combo, &QComboBox::activated, panel,
                    [panel, combo] { platform::RunHandler([&] { panel->OnChoiceChanged(combo); }); });
        else
            connect(combo, &QComboBox::activated, panel,
                    [panel, combo] { platform::RunHandler([&] { panel->OnBufferChanged(combo); }); });
        // Combo rows are 14 units apart.
        l.y += 14;
        return combo;
    }

    static QWidget* Color(Layout& l, const ControlDesc& c, QLineEdit*&) {
        CEffectPanel* panel = &l.panel;
        auto* picker = new CCJColorPicker(panel);
        QRect place = platform::DluRect(kLeft + 68, l.y, 40, 12);
        // A beside colour picker takes the previous control's row and height and does not advance
        // y.
        if (c.beside && !panel->m_bound.empty()) {
            // On the row of the control before it, right of it.
            const QRect before = panel->m_bound.back().widget->geometry();
            // Placed 6 pixels right of the control before it.
            place = QRect(before.right() + 1 + 2 * kTextGap, before.top(), place.width(), before.height());
        } else {
            if (c.label) l.Label(c.label, platform::DluRect(kLeft, l.y + 2, 66, 8));
            l.y += 14;
        }
        picker->setGeometry(place);
        connect(picker, &CCJColorPicker::ColorSelected, panel, [panel, picker](uint32_t colorref, int) {
            platform::RunHandler([&] { panel->OnColorSelected(picker, colorref); });
        });
        return picker;
    }

    static QWidget* Check(Layout& l, const ControlDesc& c, QLineEdit*&) {
        CEffectPanel* panel = &l.panel;
        auto* check = new QCheckBox(QString::fromLatin1(c.label), panel);
        check->setGeometry(platform::DluRect(kLeft, l.y, 80, 10));
        connect(check, &QCheckBox::clicked, panel,
                [panel, check] { platform::RunHandler([&] { panel->OnCheckClicked(check); }); });
        l.y += 11;
        return check;
    }
};

CEffectPanel::Layout::Build CEffectPanel::Layout::BuilderOf(Ctl kind) {
    struct Row {
        Ctl kind;
        Build build;
    };
    // In the order of Ctl.
    static constexpr Row kRows[] = {
        {Ctl::Group, Group},       {Ctl::Text, Text},         {Ctl::Slider, Slider},     {Ctl::BlendCombo, Combo},
        {Ctl::BufferCombo, Combo}, {Ctl::MaskCombo, Combo},   {Ctl::SourceCombo, Combo}, {Ctl::Check, Check},
        {Ctl::Choice, Combo},      {Ctl::Color, Color},
    };
    // Checks at compile time that each row's position equals its Ctl value, which the direct
    // indexing below relies on.
    static_assert([] {
        for (size_t i = 0; i < std::size(kRows); ++i)
            if (static_cast<size_t>(kRows[i].kind) != i) return false;
        return true;
    }());
    return kRows[static_cast<size_t>(kind)].build;
}

void CEffectPanel::BuildControls() {
    // A panel without a table gets no controls.
    if (!m_table) return;
    Layout layout{*this};
    for (const ControlDesc& c : m_table->controls) {
        QLineEdit* edit = nullptr;
        // For sliders, edit is set by the builder; it stays null for every other kind.
        QWidget* w = Layout::BuilderOf(c.kind)(layout, c, edit);
        platform::SetControlId(w, c.id);
        // desc points into the table's control list, so the table must outlive the panel. Only
        // sliders keep a label here, and ApplyEnablingRules enables and disables it along with
        // them.
        m_bound.push_back({&c, w, edit, c.kind == Ctl::Slider ? layout.lastLabel : nullptr});
    }
    // Closes the last open group so its frame covers the final rows.
    layout.CloseBox();
    // A panel that only says it has no controls says so in its middle,
    // whatever size the host gives it.
    if (m_bound.size() == 1 && m_table->controls.front().kind == Ctl::Text) {
        auto* middle = new QVBoxLayout(this);
        middle->setContentsMargins(1, 1, 1, 1);  // inside the border
        middle->addWidget(m_bound.front().widget, 0, Qt::AlignCenter);
    }
}

bool CEffectPanel::OnInitDialog() {
    if (!HasRecord()) return true;
    // Filling the combos and setting the initial choice would otherwise reach the handlers.
    ExchangeGuard guard(m_exchanging);
    for (const Bound& b : m_bound) {
        if (b.desc->kind == Ctl::BlendCombo) {
            auto* combo = static_cast<QComboBox*>(b.widget);
            for (const char* name : g_blendNames) combo->addItem(QString::fromLatin1(name));
        } else if (b.desc->kind == Ctl::Choice) {
            auto* combo = static_cast<QComboBox*>(b.widget);
            for (const char* text : b.desc->items) combo->addItem(QString::fromLatin1(text));
            // The table's initial item is shown until LoadControls sets the stored word.
            combo->setCurrentIndex(b.desc->initialItem);
        }
    }
    AppendDefaultRecord(DefaultRecord());
    return true;
}

void CEffectPanel::OnShowWindow(bool show, int) {
    if (!show || !HasRecord()) return;
    const size_t bytes = static_cast<size_t>(m_recordBytes);
    // While an effect is being added, a new entry is appended and filled from the defaults.
    if (g_addingEffect == 1) {
        EffectRecord* record = AppendNewRecord(bytes);
        if (!record) return;
        EffectRecord* def = DefaultRecord();
        for (const AddRule& rule : m_table->addRules)
            (*def)[rule.field.index] = rule.variant ? Random(32767) : EvaluateLimit(rule.value);
        std::memcpy(record, def, bytes);
    }
    // The working copy takes the entry's words; an entry shorter than the
    // kind (a hand-made record) keeps the defaults beyond its end.
    if (g_currentEffect >= 0 && static_cast<size_t>(g_currentEffect) < g_effectList.size()) {
        // Example: a 40-byte entry of a 64-byte kind gives the working copy 40 bytes from the
        // entry and the last 24 from the defaults. A negative size copies nothing.
        if (const EffectRecord* entry = g_effectList[static_cast<size_t>(g_currentEffect)]) {
            m_working = m_default;
            const size_t n = std::min(bytes, static_cast<size_t>(std::max(entry->size, 0)));
            std::memcpy(WorkingCopy(), entry, n);
            // The working copy always claims the full size of its kind, which Apply compares
            // against the entry's size.
            WorkingCopy()->size = m_recordBytes;
        }
    }
    // Runs even when no entry is selected; the controls then show the current working copy.
    LoadControls();
}

EffectRecord* CEffectPanel::AppendNewRecord(size_t bytes) {
    // On failure g_addFailed is set and nothing is inserted.
    EffectRecord* record = g_panelRecordAllocator(bytes);
    if (!record) {
        g_addFailed = 1;
        return nullptr;
    }
    g_recordScratch = record;
    g_addFailed = 0;
    // The position is clamped into the list: a g_effectCount of -1 inserts at 0, and 10 with 6
    // entries appends at 6.
    const size_t at = std::min(static_cast<size_t>(std::max(g_effectCount, 0)), g_effectList.size());
    g_effectList.insert(g_effectList.begin() + static_cast<std::ptrdiff_t>(at), record);
    return record;
}

void CEffectPanel::CreatePictureRecord() {
    if (g_addingEffect == 1) {
        // The record holds the fixed head followed by the canvas picture of g_imageBytes bytes.
        const size_t bytes = kPictureHeadBytes + static_cast<size_t>(g_imageBytes);
        EffectRecord* record = AppendNewRecord(bytes);
        if (!record) return;
        // The head of the default record; the picture stays zero (the
        // allocator clears the record).
        std::memcpy(record, DefaultRecord(), kPictureHeadBytes);
        // Overwrites the size taken from the default head with the size of head plus picture.
        record->size = static_cast<int32_t>(bytes);
        (*record)[kPicPixelOffset] = kPicturePixelOffset;
    }
    if (g_currentEffect >= 0 && static_cast<size_t>(g_currentEffect) < g_effectList.size())
        if (const EffectRecord* entry = g_effectList[static_cast<size_t>(g_currentEffect)])
            if (entry->size >= kPictureHeadBytes) std::memcpy(WorkingCopy(), entry, kPictureHeadBytes);
}

uint8_t* CEffectPanel::EntryPicture() {
    if (!HasRecord() || g_currentEffect < 0 || static_cast<size_t>(g_currentEffect) >= g_effectList.size())
        return nullptr;
    EffectRecord* entry = g_effectList[static_cast<size_t>(g_currentEffect)];
    // The entry must be of this panel's kind, judged by the default record's effectId.
    if (!entry || entry->effectId != DefaultRecord()->effectId) return nullptr;
    return const_cast<uint8_t*>(PicturePixels(*entry, static_cast<uint64_t>(g_imageBytes)));
}

void CEffectPanel::LoadControls() {
    ExchangeGuard guard(m_exchanging);
    for (const Bound& b : m_bound) {
        const ControlDesc& c = *b.desc;
        switch (c.kind) {
            case Ctl::Slider:
                LoadSlider(b);
                break;
            case Ctl::Choice: {
                auto* combo = static_cast<QComboBox*>(b.widget);
                const int32_t v = Word(c);
                // A stored value outside the items clears the selection instead of choosing an
                // item.
                combo->setCurrentIndex(v >= 0 && v < combo->count() ? v : -1);
                break;
            }
            case Ctl::BufferCombo:
            case Ctl::MaskCombo:
            case Ctl::SourceCombo: {
                auto* combo = static_cast<QComboBox*>(b.widget);
                FillBufferCombo(combo, c.kind);
                const int32_t v = Word(c);
                combo->setCurrentIndex(v >= 0 && v < combo->count() ? v : -1);
                break;
            }
            case Ctl::BlendCombo:
                // The stored word is a blend code; FindBlendPosition turns it into the combo
                // position.
                static_cast<QComboBox*>(b.widget)->setCurrentIndex(FindBlendPosition(Word(c)));
                break;
            case Ctl::Check:
                static_cast<QCheckBox*>(b.widget)->setChecked(Word(c) != 0);
                break;
            case Ctl::Color: {
                auto* picker = static_cast<CCJColorPicker*>(b.widget);
                picker->SetPlainColorMode(true);
                picker->SetColor(static_cast<uint32_t>(Word(c)));
                picker->SetCustomText(QStringLiteral("More Colors"));
                picker->SetTrackSelection(true);
                break;
            }
            case Ctl::Group:
            case Ctl::Text:
                break;
        }
    }
    // Runs after the check boxes have been set, so enabling follows the loaded words.
    ApplyEnablingRules();
}

std::pair<int32_t, int32_t> CEffectPanel::SliderRange(const ControlDesc& c) {
    // Each bound is evaluated now, so a range can follow the current canvas.
    return {EvaluateLimit(c.lo), EvaluateLimit(c.hi)};
}

void CEffectPanel::LoadSlider(const Bound& b) {
    ExchangeGuard guard(m_exchanging);
    auto* bar = static_cast<QScrollBar*>(b.widget);
    const auto [lo, hi] = SliderRange(*b.desc);
    // A high bound below the low one collapses the range to the low bound.
    bar->setRange(lo, std::max(lo, hi));
    bar->setSingleStep(std::max(g_config.sliderStep, 1));
    // A page is ten steps; both are kept at 1 or more for the bar.
    bar->setPageStep(std::max(10 * g_config.sliderStep, 1));
    bar->setValue(Word(*b.desc));
    b.edit->setText(QString::asprintf("%d", Word(*b.desc)));
}

// Reloads every slider with that id.
void CEffectPanel::LoadSlider(int id) {
    for (const Bound& b : m_bound)
        if (b.desc->kind == Ctl::Slider && b.desc->id == id) LoadSlider(b);
}

void CEffectPanel::Apply() {
    if (!HasRecord()) return;
    if (g_currentEffect < 0 || static_cast<size_t>(g_currentEffect) >= g_effectList.size()) return;
    // A reference into the list, so replacing the entry below also updates the list.
    EffectRecord*& entry = g_effectList[static_cast<size_t>(g_currentEffect)];
    const EffectRecord* working = WorkingCopy();
    const KindDesc* kind = FindKind(working->effectId);
    if (kind && kind->picture) {
        // The head goes over the entry's head; its size word and picture stay.
        if (!entry || entry->effectId != working->effectId || entry->size < m_recordBytes) return;
        // Copies everything after the first 4 bytes (the size word), so the entry keeps its own
        // size and picture bytes after the head.
        std::memcpy(entry->bytes() + 4, working->bytes() + 4, static_cast<size_t>(m_recordBytes) - 4);
    } else if (entry && entry->size >= working->size) {
        // An entry at least as large as the working copy takes its whole size.
        std::memcpy(entry, working, static_cast<size_t>(working->size));
    } else if (EffectRecord* grown = CloneRecord(working)) {
        // A short entry is replaced by a whole record of its kind.
        FreeRecord(entry);
        entry = grown;
    } else {
        return;
    }
    // Repaints the panel first, then renders the image.
    repaint();
    GenerateImage();
}

ScrollCode ScrollCodeOf(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub: return ScrollCode::LineLeft;
        case QAbstractSlider::SliderSingleStepAdd: return ScrollCode::LineRight;
        case QAbstractSlider::SliderPageStepSub: return ScrollCode::PageLeft;
        case QAbstractSlider::SliderPageStepAdd: return ScrollCode::PageRight;
        case QAbstractSlider::SliderMove: return ScrollCode::ThumbTrack;
        case QAbstractSlider::SliderToMinimum: return ScrollCode::Left;
        case QAbstractSlider::SliderToMaximum: return ScrollCode::Right;
        // ThumbPosition is never produced; no-action and any other actions map to EndScroll.
        default: return ScrollCode::EndScroll;
    }
}

// Computed in 64 bits so that a large step cannot overflow before the clamp. Example: value 5,
// step 4, PageLeft gives 5 - 40 = -35, clamped to a minimum of 0.
int32_t ScrolledPosition(ScrollCode code, const QScrollBar& bar, int position) {
    const int64_t old = bar.value();
    const int64_t step = g_config.sliderStep;
    int64_t pos = old;
    switch (code) {
        case ScrollCode::LineLeft: pos = old - step; break;
        case ScrollCode::LineRight: pos = old + step; break;
        case ScrollCode::PageLeft: pos = old - 10 * step; break;
        case ScrollCode::PageRight: pos = old + 10 * step; break;
        case ScrollCode::ThumbTrack: pos = position; break;
        default: break;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(pos, bar.minimum(), bar.maximum()));
}

void CEffectPanel::OnScrollAction(QScrollBar* bar, int action) {
    if (Exchanging()) return;
    // When actionTriggered fires, Qt has moved sliderPosition but not yet value, so the old value
    // is still there to step from, and a drag's target is in sliderPosition.
    OnHScroll(ScrollCodeOf(action), bar->sliderPosition(), bar);
}

void CEffectPanel::OnHScroll(ScrollCode code, int position, QScrollBar* bar) {
    const Bound* b = Find(bar);
    if (!b || !HasRecord()) return;
    const int64_t old = bar->value();
    const int32_t pos = ScrolledPosition(code, *bar, position);
    {
        ExchangeGuard guard(m_exchanging);
        // Setting the slider position overrides the move Qt was about to apply, so the settings'
        // step decides where the bar goes.
        bar->setSliderPosition(pos);
        bar->setValue(pos);
        Word(*b->desc) = pos;
        b->edit->setText(QString::asprintf("%d", pos));
    }
    // OnSliderStored runs even when the position did not change; only the render is skipped then.
    OnSliderStored(*b->desc);
    if (pos != old) Apply();
}

void CEffectPanel::OnEditUpdate(QLineEdit* edit) {
    if (Exchanging() || !HasRecord()) return;
    auto it = std::find_if(m_bound.begin(), m_bound.end(), [edit](const Bound& b) { return b.edit == edit; });
    if (it == m_bound.end()) return;
    auto* bar = static_cast<QScrollBar*>(it->widget);
    const int32_t value = static_cast<int32_t>(
        std::clamp<int64_t>(platform::TextToInt(edit->text()), bar->minimum(), bar->maximum()));
    {
        ExchangeGuard guard(m_exchanging);
        bar->setValue(value);
    }
    // Stored and applied on every edit, even when the value is unchanged.
    Word(*it->desc) = value;
    OnSliderStored(*it->desc);
    Apply();
}

void CEffectPanel::OnBlendChanged() {
    if (Exchanging() || !HasRecord()) return;
    for (const Bound& b : m_bound) {
        if (b.desc->kind != Ctl::BlendCombo) continue;
        // The combo's position and the g_blendNames index match, so the text is looked up to find
        // the code. The first blend combo with a known name stores and applies it.
        const QString text = static_cast<QComboBox*>(b.widget)->currentText();
        for (int i = 0; i < kBlendModeCount; ++i)
            if (text == QLatin1String(g_blendNames[i])) {
                Word(*b.desc) = g_blendCodes[i];
                Apply();
                return;
            }
    }
}

void CEffectPanel::OnBufferChanged(QComboBox* combo) {
    if (Exchanging() || !HasRecord()) return;
    const Bound* b = Find(combo);
    if (!b) return;
    // The index is stored as it stands. In a mask combo Buffer 1 stores 1 and None stores 0; in a
    // plain buffer combo Buffer 1 stores 0.
    Word(*b->desc) = combo->currentIndex();
    // Enabling is updated before the entry is rendered.
    ApplyEnablingRules();
    Apply();
}

// The selected index is stored as a buffer combo's is.
void CEffectPanel::OnChoiceChanged(QComboBox* combo) { OnBufferChanged(combo); }

void CEffectPanel::OnCheckClicked(QCheckBox* box) {
    if (Exchanging() || !HasRecord()) return;
    const Bound* b = Find(box);
    if (!b) return;
    // Checked stores 1, clear stores 0.
    Word(*b->desc) = box->isChecked() ? 1 : 0;
    ApplyEnablingRules();
    Apply();
}

void CEffectPanel::OnColorSelected(CCJColorPicker* picker, uint32_t colorref) {
    if (Exchanging() || !HasRecord()) return;
    const Bound* b = Find(picker);
    if (!b) return;
    // The colour's bits are kept unchanged in the signed word.
    Word(*b->desc) = static_cast<int32_t>(colorref);
    Apply();
}

void CEffectPanel::ApplyEnablingRules() {
    if (!m_table) return;
    for (const EnableRule& rule : m_table->enabling) {
        // A rule whose check id does not name a check box is skipped.
        const auto* check = qobject_cast<const QCheckBox*>(Control(rule.check));
        if (!check) continue;
        // Enabled when the box's state differs from whenClear. With whenClear set, a clear box
        // enables the target and a checked one disables it.
        const bool on = check->isChecked() != rule.whenClear;
        for (const Bound& b : m_bound) {
            if (b.desc->id != rule.target) continue;
            // The slider's edit and label follow the bar; null parts are skipped.
            for (QWidget* w : {b.widget, static_cast<QWidget*>(b.edit), static_cast<QWidget*>(b.label)})
                if (w) w->setEnabled(on);
        }
    }
}

QWidget* CEffectPanel::Control(int id) const {
    for (const Bound& b : m_bound) {
        // The first match in bound order wins; a slider's edit also answers to its own editId.
        if (b.desc->id == id) return b.widget;
        if (b.edit && b.desc->editId == id) return b.edit;
    }
    return nullptr;
}

const CEffectPanel::Bound* CEffectPanel::Find(const QWidget* w) const {
    // Only main widgets match, never a slider's edit.
    for (const Bound& b : m_bound)
        if (b.widget == w) return &b;
    return nullptr;
}

// Each field is an index of 32-bit words into the working copy.
int32_t& CEffectPanel::Word(const ControlDesc& c) { return (*WorkingCopy())[c.field.index]; }
