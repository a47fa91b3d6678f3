// The panel host and the table-driven panels, driven as a user would: key
// clicks into the edits, scroll bar actions, mouse clicks on check boxes and
// keyboard selection in combos. Renders are counted through the engine
// host's view hand-over.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "catalogue.h"
#include "colorpicker.h"
#include "composite.h"
#include "config.h"
#include "defaults.h"
#include "descriptor.h"
#include "effectpanel.h"
#include "fx_buffer.h"
#include "fx_gradient.h"
#include "fx_strokes.h"
#include "host.h"
#include "imagestore.h"
#include "panelhost.h"
#include "random.h"
#include "render.h"
#include "script.h"
#include "watchdog.h"

namespace {

// Counts the views the panels hand to the engine host instead of drawing them. Each test reads
// `renders` before and after an action to learn how many renders that action caused. SetHost
// installs it in SetUp and removes it in TearDown.
class CountingHost : public EngineHost {
public:
    // SetUp zeroes this after the panels are built, and tests zero it or note it before a step, so
    // only the renders of the actions under test are counted.
    int renders = 0;
    void PresentView() override { ++renders; }
};

// The panels that tables describe, of the kinds with a record.
std::vector<const PanelTable*> TablePanels() {
    std::vector<const PanelTable*> tables;
    // Keeps catalogue order and skips positions with no table or with a zero-byte record.
    // DefaultRecordsAreStoredInCatalogueOrder walks the default store in this same order.
    for (int p = 0; p < kCatalogueSize; ++p)
        if (const PanelTable* s = FindPanelTable(p); s && PanelRecordBytes(*s) > 0) tables.push_back(s);
    return tables;
}

template <class T>
T* Ctrl(CEffectPanel* panel, int id) {
    // Controls are found by object name, "id" followed by the control id, so id 1049 is looked up
    // as "id1049". findChild searches all descendants and gives nullptr when no child of type T
    // has that name, which is why callers assert on the result before using it.
    return panel->findChild<T*>(QStringLiteral("id%1").arg(id));
}

// Each test gets a fresh main window, group box and full set of panels. The engine globals are
// reset to one known state, so ranges, random variants and render counts are reproducible from
// test to test.
class PanelsTest : public testing::Test {
protected:
    void SetUp() override {
        InitBlendTables();
        // A 64 x 32 canvas is the default geometry. For example, Lines' X offset then runs over
        // -63..63 and its Y offset over -31..31.
        SetCanvas(64, 32);
        ResetRandomGenerators();
        // Seeds generator 1 after the reset. Tests that predict a drawn variant repeat this
        // reset-and-draw sequence, then reset again so the panel draws the same first value.
        g_randomGenerator = 1;
        g_config.autoGenerate = 1;
        // With a step of 1, a single-step add moves a slider by exactly one, which
        // EveryControlLoadsAndWritesItsWord relies on when it expects value + 1.
        g_config.sliderStep = 1;
        g_fullRender = 1;
        SetHost(&host);
        main = std::make_unique<QWidget>();
        main->resize(800, 600);
        box = new QGroupBox(main.get());
        // The panels are placed inside this box: its origin (279, 10) plus 2 and 9 gives the (281,
        // 19) checked in the first test, and its 290 x 502 size gives 285 x 490.
        box->setGeometry(279, 10, 290, 502);
        main->show();
        CreateEffectPanels(main.get(), box);
        // Clears whatever script entries existed before the test, so every test starts with an
        // empty effect list.
        FreeScriptEntries();
        host.renders = 0;
    }
    void TearDown() override {
        // Panels are destroyed before the main window that parents them.
        // DestroyingEmptiesTheHostAndSurvivesAnEarlierMainWindowEnd covers the reverse order.
        DestroyEffectPanels();
        main.reset();
        FreeScriptEntries();
        // Detaches the counting host before the fixture member that it points to goes away.
        SetHost(nullptr);
    }
    static void SetCanvas(int w, int h) {
        // Three buffers is the count that the buffer, mask and source combos are checked against,
        // for example "Buffer 3" as the last item.
        g_bufferCount = 3;
        // A failing ASSERT here returns only from this helper. The calling test carries on, with
        // the failure already recorded.
        ASSERT_FALSE(AllocImageStore(w, h));  // true reports a failure
    }
    // Makes rec the only committed entry and shows its panel.
    CEffectPanel* Edit(const EffectRecord* rec) {
        // Any earlier entries are freed first, so after this call the list holds exactly the one
        // entry.
        FreeScriptEntries();
        // The entry is a clone, so the caller keeps ownership of rec. Tests free it or change and
        // reload it after this call without touching the entry.
        g_effectList.push_back(CloneRecord(rec));
        // Count 1 with current index 0 makes the entry committed and current, so showing the panel
        // loads it rather than adding a new one.
        g_effectCount = 1;
        g_currentEffect = 0;
        const int pos = FindCataloguePosition(rec->effectId);
        // Shows the panel by its catalogue name, which also reloads its controls from the current
        // entry.
        ShowEffectPanel(g_effectNames[pos]);
        // The panel is returned by the same catalogue position that was used to name it.
        return g_panels[static_cast<size_t>(pos)];
    }
    // Reads the live record in the script list, which is the record that the panels' handlers
    // write into.
    const EffectRecord& Entry(int i = 0) { return *g_effectList[static_cast<size_t>(i)]; }
    template <class R>
    const R& EntryAs(int i = 0) {
        return RecordAs<R>(Entry(i));
    }
    // The word index of a field of the kind with this catalogue name.
    static int Word(const char* kindName, const char* field) {
        // Goes from catalogue name to position to effect id to the engine's kind descriptor. For
        // example, Word("Lines", "red") gives the index of Lines' red word.
        const KindDesc* kind = FindKind(g_effectCatalogue[FindCataloguePositionByName(kindName)].effectId);
        const WordDesc* d = kind ? FindWord(*kind, field) : nullptr;
        // A missing kind or field is a non-fatal failure. The function then returns 0 so the
        // caller's checks still run and report.
        EXPECT_NE(d, nullptr) << kindName << ": " << field;
        return d ? d->index : 0;
    }
    // A picker loaded with 0x123456 as the panel shows it; a colour chosen
    // in its popup becomes the entry's word and renders once.
    void ExpectColorPickerEditsItsWord(CCJColorPicker* picker, const ControlDesc& c) {
        EXPECT_EQ(picker->GetColor(), 0x123456u);
        EXPECT_TRUE(picker->PlainColorMode());
        EXPECT_EQ(picker->CustomText(), "More Colors");
        EXPECT_TRUE(picker->TrackSelection());
        const int before = host.renders;
        QTest::mouseClick(picker, Qt::LeftButton);
        CColorPopup* popup = picker->Popup();
        ASSERT_NE(popup, nullptr);
        // The palette cell is an arbitrary choice. Releasing the mouse at the centre of that
        // cell's rectangle selects it, just as a user's click would.
        const int cell = 13;
        QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier, popup->CellRect(cell).center());
        // Delivers any queued events from the popup before the entry and the render count are
        // read.
        QCoreApplication::processEvents();
        // The stored word must be exactly the palette entry of the chosen cell, read back as
        // unsigned so colours with the top bit set compare equal.
        EXPECT_EQ(static_cast<uint32_t>(Entry()[c.field.index]), CCJColorPicker::Palette()[cell]);
        EXPECT_EQ(host.renders, before + 1);
    }

    CountingHost host;
    std::unique_ptr<QWidget> main;
    QGroupBox* box = nullptr;
};

// --- The host -------------------------------------------------------------

TEST_F(PanelsTest, HostCreatesEveryPanelHiddenAtTheGroupBox) {
    // There is one panel per catalogue position, and the loop below covers each of them.
    ASSERT_EQ(g_panels.size(), 61u);
    for (int p = 0; p < kCatalogueSize; ++p) {
        CEffectPanel* panel = g_panels[static_cast<size_t>(p)];
        // "CMoveToBufferDlg", "CDistortionByBufferDlg", "CHSVDlg"
        std::string expected = "C";
        bool wordStart = true;
        for (const char* c = g_effectNames[p]; *c; ++c) {
            if (*c != ' ') expected += wordStart ? static_cast<char>(std::toupper(*c)) : *c;
            // A space marks the next character as the start of a word. The space itself is never
            // appended.
            wordStart = *c == ' ';
        }
        expected += "Dlg";
        EXPECT_EQ(panel->objectName().toStdString(), expected) << p;
        EXPECT_EQ(panel->parentWidget(), main.get());
        EXPECT_TRUE(panel->isHidden());
        // The panel origin is the group box origin (279, 10) moved 2 to the right and 9 down.
        EXPECT_EQ(panel->pos(), QPoint(281, 19));
        // Inside the box's frame: 3 pixels from its bottom as from its right.
        EXPECT_EQ(panel->size(), QSize(285, 502 - 9 - 3));
    }
    // The panels with no controls carry a message label under id 1014: "Blank Page." for the first
    // position and "No Controls." for the two others checked here.
    EXPECT_EQ(Ctrl<QLabel>(g_panels[0], 1014)->text(), "Blank Page.");
    EXPECT_EQ(Ctrl<QLabel>(g_panels[56], 1014)->text(), "No Controls.");
    EXPECT_EQ(Ctrl<QLabel>(g_panels[52], 1014)->text(), "No Controls.");
}

TEST_F(PanelsTest, ShowingHidesTheOthersAndReloadsTheShownPanel) {
    // The tree-selection flag is set beforehand so the test can see which kinds of show reset it.
    g_treeEffectSelected = 1;
    // An empty name matches no panel, so every panel ends up hidden.
    ShowEffectPanel("");
    for (CEffectPanel* p : g_panels) EXPECT_TRUE(p->isHidden());
    ShowEffectPanel("Blank");
    EXPECT_FALSE(g_panels[0]->isHidden());
    // Showing Blank clears the flag, while showing Lines for an entry (below) leaves it at 1.
    EXPECT_EQ(g_treeEffectSelected, 0);

    g_treeEffectSelected = 1;
    EffectRecord* lines = g_panels[1]->DefaultRecord();
    CEffectPanel* panel = Edit(lines);
    EXPECT_EQ(g_treeEffectSelected, 1);
    for (int p = 0; p < kCatalogueSize; ++p) EXPECT_EQ(g_panels[static_cast<size_t>(p)]->isHidden(), p != 1);
    // The shown panel is shown again: it reloads the entry.
    RecordAs<LinesRecord>(*g_effectList[0]).amount = 1234;
    ShowEffectPanel("Lines");
    EXPECT_EQ(Ctrl<QScrollBar>(panel, 1023)->value(), 1234);
    EXPECT_EQ(Ctrl<QLineEdit>(panel, 1049)->text(), "1234");
    // Neither the first load nor the reload renders.
    EXPECT_EQ(host.renders, 0);
}

TEST_F(PanelsTest, TwoEntriesOfOneKindShowTheirOwnValues) {
    FreeScriptEntries();
    // Two Lines entries, with amounts 11 and 22, both committed once the count is set to 2.
    for (int amount : {11, 22}) {
        EffectRecord* r = CloneRecord(g_panels[1]->DefaultRecord());
        RecordAs<LinesRecord>(*r).amount = amount;
        g_effectList.push_back(r);
    }
    g_effectCount = 2;
    // The order 0, 1, 0 checks that going back to the first entry reloads 11 rather than keeping
    // 22.
    for (int i : {0, 1, 0}) {
        g_currentEffect = i;
        ShowEffectPanel("Lines");
        EXPECT_EQ(Ctrl<QLineEdit>(g_panels[1], 1049)->text(), i == 0 ? "11" : "22");
    }
    // Editing touches only the current entry.
    QScrollBar* amount = Ctrl<QScrollBar>(g_panels[1], 1023);
    // With a slider step of 1 this moves entry 0 from 11 to 12, while entry 1 must keep 22.
    amount->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(EntryAs<LinesRecord>(0).amount, 12);
    EXPECT_EQ(EntryAs<LinesRecord>(1).amount, 22);
}

// --- Tables, default records and the engine's descriptors -----------------

TEST_F(PanelsTest, ControlsNameTheirKindsWordsAndFitThePanel) {
    // Counts the words checked against an engine descriptor. It is printed rather than asserted
    // because kinds without a KindDesc skip that check.
    int checkedWithEngine = 0;
    for (const PanelTable* s : TablePanels()) {
        SCOPED_TRACE(PanelClassName(PanelPosition(*s)));
        const KindDesc* kind = FindKind(s->effectId);
        auto checkWord = [&](int word, const char* name) {
            // A control's word must be at index 3 or above and must lie wholly inside the record.
            // For example, a 76-byte record allows word 18 (18 * 4 + 4 = 76) but not word 19.
            EXPECT_GE(word, 3);
            EXPECT_LE(word * 4 + 4, PanelRecordBytes(*s));
            // Kinds with no engine descriptor get only the bounds check above.
            if (!kind) return;
            const WordDesc* d = FindWord(*kind, name);
            ASSERT_NE(d, nullptr) << name;
            EXPECT_EQ(d->index, word) << name;
            ++checkedWithEngine;
        };
        CEffectPanel* panel = g_panels[static_cast<size_t>(PanelPosition(*s))];
        // rect() is in the panel's own coordinates, the same coordinates in which its children's
        // geometry is given, so this checks that each control fits inside the panel.
        const QRect inside = panel->rect();
        std::vector<int> ids;
        for (const ControlDesc& c : s->controls) {
            // A negative index marks a control that has no word of its own.
            if (c.field.index >= 0) checkWord(c.field.index, c.field.name);
            QWidget* w = Ctrl<QWidget>(panel, c.id);
            ASSERT_NE(w, nullptr) << c.id;
            EXPECT_TRUE(inside.contains(w->geometry())) << c.id;
            ids.push_back(c.id);
            // A slider comes with a line edit under editId. The edit's length limit, its centred
            // text and the horizontal bar are part of the table's contract.
            if (c.kind == Ctl::Slider) {
                auto* edit = Ctrl<QLineEdit>(panel, c.editId);
                ASSERT_NE(edit, nullptr);
                EXPECT_EQ(edit->maxLength(), c.editChars);
                EXPECT_EQ(edit->alignment(), Qt::AlignCenter);
                EXPECT_EQ(static_cast<QScrollBar*>(w)->orientation(), Qt::Horizontal);
                ids.push_back(c.editId);
            }
        }
        for (const AddRule& r : s->addRules) checkWord(r.field.index, r.field.name);
        // Sorting brings equal ids next to each other, so adjacent_find catches a repeated id,
        // including an edit id that clashes with a control id.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "duplicate control id";
    }
    std::printf("words checked against engine descriptors: %d\n", checkedWithEngine);
}

TEST_F(PanelsTest, DefaultRecordsAreStoredInCatalogueOrder) {
    // Byte offset into the default-record store, advanced by each table's record size in catalogue
    // order.
    int32_t pos = 0;
    for (const PanelTable* s : TablePanels()) {
        SCOPED_TRACE(PanelClassName(PanelPosition(*s)));
        // The record at pos must end at or before the store's fill mark.
        ASSERT_LE(pos + PanelRecordBytes(*s), g_defaultRecordsFill);
        // Default records sit back to back with no padding, so the next one starts right where the
        // previous one ends.
        const auto* r = reinterpret_cast<const EffectRecord*>(g_defaultRecords.data() + pos);
        EXPECT_EQ(r->effectId, s->effectId);
        EXPECT_EQ(r->size, PanelRecordBytes(*s));
        EXPECT_EQ(r->disabled, 0);
        if (const KindDesc* kind = FindKind(s->effectId)) {
            // For kinds the engine describes, the stored default must match what the engine builds
            // from its descriptor, byte for byte over the whole record.
            std::vector<int32_t> expected(static_cast<size_t>(kind->sizeBytes) / 4);
            BuildDefaultRecord(*kind, reinterpret_cast<EffectRecord*>(expected.data()));
            EXPECT_EQ(std::memcmp(r, expected.data(), static_cast<size_t>(kind->sizeBytes)), 0);
        }
        // The lookup by effect id must give this exact address, not merely an equal copy.
        EXPECT_EQ(FindDefaultRecord(s->effectId), r);
        pos += PanelRecordBytes(*s);
    }
    // The fill mark equals the sum of all record sizes, so the store holds nothing beyond the last
    // record.
    EXPECT_EQ(pos, g_defaultRecordsFill);
    // Creating the panels again starts the store afresh.
    CreateEffectPanels(main.get(), box);
    EXPECT_EQ(pos, g_defaultRecordsFill);
}

// --- Every control of every panel -----------------------------------------

// The state of a check box that leaves the controls of its enabling rules
// enabled: 0 for a lock that greys out while ticked, else 1.
int CheckedToEnable(const PanelTable& table, const ControlDesc& c) {
    // Returns 0 only when some enabling rule names this check box and enables its controls while
    // the box is clear. Every other check box gives 1.
    for (const EnableRule& rule : table.enabling)
        if (rule.check == c.id && rule.whenClear) return 0;
    return 1;
}

// A value in [lo, hi - 1] that differs from control to control.
int32_t Pick(int k, int lo, int hi) { return hi > lo ? lo + (k * 7 + 1) % (hi - lo) : lo; }

TEST_F(PanelsTest, EveryControlLoadsAndWritesItsWord) {
    for (const PanelTable* s : TablePanels()) {
        SCOPED_TRACE(PanelClassName(PanelPosition(*s)));
        CEffectPanel* panel = g_panels[static_cast<size_t>(PanelPosition(*s))];
        // A record with a distinct in-range value behind every control.
        std::vector<int32_t> words(static_cast<size_t>(PanelRecordBytes(*s)) / 4);
        // The record starts as the panel's default, so words that no control covers keep their
        // default values.
        std::memcpy(words.data(), panel->DefaultRecord(), static_cast<size_t>(PanelRecordBytes(*s)));
        reinterpret_cast<EffectRecord*>(words.data())->disabled = 1;  // the renders are counted, not drawn
        int k = 0;
        for (const ControlDesc& c : s->controls) {
            // k starts at 1 for the first control. The second loop counts the same way, so both
            // loops see the same k for a control.
            ++k;
            switch (c.kind) {
                case Ctl::Slider: words[c.field.index] = Pick(k, EvaluateLimit(c.lo), EvaluateLimit(c.hi)); break;
                // Blend code at combo index 1, which the check below expects as the current index
                // before moving down to index 2.
                case Ctl::BlendCombo: words[c.field.index] = g_blendCodes[1]; break;
                // Word 1 shows at index 1, so a Down key can still reach index 2 within three
                // buffers.
                case Ctl::BufferCombo: words[c.field.index] = 1; break;
                case Ctl::MaskCombo: words[c.field.index] = 0; break;  // a mask would disable the blend combo
                case Ctl::SourceCombo: words[c.field.index] = 1; break;
                // The state that leaves the box's dependent controls enabled, so their own checks
                // can run.
                case Ctl::Check: words[c.field.index] = CheckedToEnable(*s, c); break;
                // Index 0, so a Down key moves the choice to 1.
                case Ctl::Choice: words[c.field.index] = 0; break;
                // The colour that ExpectColorPickerEditsItsWord expects the picker to show.
                case Ctl::Color: words[c.field.index] = 0x123456; break;
                default: break;
            }
        }
        host.renders = 0;
        Edit(reinterpret_cast<EffectRecord*>(words.data()));
        // Loading a record into the panel must never render by itself.
        EXPECT_EQ(host.renders, 0) << "loading rendered";
        k = 0;
        for (const ControlDesc& c : s->controls) {
            ++k;
            SCOPED_TRACE(c.id);
            QWidget* w = Ctrl<QWidget>(panel, c.id);
            // Each control's render count is measured against this snapshot, so counts from
            // earlier controls do not carry over.
            const int rendersBefore = host.renders;
            switch (c.kind) {
                case Ctl::Slider: {
                    // Loaded afresh: a slider may re-range others (Zoom's
                    // zoom recentres the offsets until the panel is shown).
                    Edit(reinterpret_cast<EffectRecord*>(words.data()));
                    auto* bar = static_cast<QScrollBar*>(w);
                    auto* edit = Ctrl<QLineEdit>(panel, c.editId);
                    const int lo = EvaluateLimit(c.lo), hi = EvaluateLimit(c.hi);
                    EXPECT_EQ(bar->minimum(), lo);
                    EXPECT_EQ(bar->maximum(), hi);
                    // Both the bar and its edit must show the picked value that was written into
                    // the record.
                    EXPECT_EQ(bar->value(), words[c.field.index]);
                    EXPECT_EQ(edit->text().toInt(), words[c.field.index]);
                    if (!bar->isEnabled()) {
                        // Disabled by an enabling rule (Gaussian Blur's
                        // roughness while Poor Quality is ticked): no input.
                        EXPECT_FALSE(edit->isEnabled());
                        break;
                    }
                    // A user's single step: the word, the edit and one render must all follow it.
                    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
                    EXPECT_EQ(Entry()[c.field.index], words[c.field.index] + 1);
                    EXPECT_EQ(edit->text().toInt(), words[c.field.index] + 1);
                    EXPECT_EQ(host.renders, rendersBefore + 1);
                    // After select-all, the keys "-42x" go in as follows: the minus is refused,
                    // "4" replaces the selection, "2" makes "42", and "x" is refused. The step
                    // plus two text changes give three renders. The stored word is 42 clamped to
                    // the slider's range, so a 0..31 slider stores 31.
                    edit->selectAll();
                    QTest::keyClicks(edit, "-42x");  // neither sign nor letters get in
                    EXPECT_EQ(edit->text(), "42");
                    EXPECT_EQ(Entry()[c.field.index], std::clamp(42, lo, hi));
                    EXPECT_EQ(bar->value(), std::clamp(42, lo, hi));
                    EXPECT_EQ(host.renders, rendersBefore + 3);  // one per keystroke that changed the text
                    break;
                }
                case Ctl::BlendCombo: {
                    auto* combo = static_cast<QComboBox*>(w);
                    // Index 1 moves down to index 2, shown as "Normal" and stored as blend code
                    // 12. BlendComboRoundTrip checks the same mapping.
                    EXPECT_EQ(combo->count(), kBlendModeCount);
                    EXPECT_EQ(combo->currentIndex(), 1);
                    QTest::keyClick(combo, Qt::Key_Down);
                    EXPECT_EQ(combo->currentText(), "Normal");
                    EXPECT_EQ(Entry()[c.field.index], 12);
                    EXPECT_EQ(host.renders, rendersBefore + 1);
                    break;
                }
                case Ctl::BufferCombo:
                case Ctl::MaskCombo:
                case Ctl::SourceCombo: {
                    auto* combo = static_cast<QComboBox*>(w);
                    // Mask and source combos have one extra leading item ("None" or "Image")
                    // before the three buffers, so they hold 4 items against the buffer combo's 3.
                    const bool first = c.kind != Ctl::BufferCombo;
                    ASSERT_EQ(combo->count(), 3 + first);
                    EXPECT_EQ(combo->itemText(0), c.kind == Ctl::MaskCombo     ? "None"
                                                  : c.kind == Ctl::SourceCombo ? "Image"
                                                                               : "Buffer 1");
                    EXPECT_EQ(combo->itemText(combo->count() - 1), "Buffer 3");
                    // The combo index equals the word. A buffer combo's word 1 is "Buffer 2",
                    // while a mask or source combo's word 1 is "Buffer 1" because of the extra
                    // leading item.
                    EXPECT_EQ(combo->currentIndex(), words[c.field.index]);
                    QTest::keyClick(combo, Qt::Key_Down);
                    // Down moves the index one step further, and the word follows it with one
                    // render.
                    EXPECT_EQ(Entry()[c.field.index], words[c.field.index] + 1);
                    EXPECT_EQ(host.renders, rendersBefore + 1);
                    break;
                }
                case Ctl::Choice: {
                    auto* combo = static_cast<QComboBox*>(w);
                    // A choice combo lists exactly the table's items, in the table's order.
                    ASSERT_EQ(combo->count(), static_cast<int>(c.items.size()));
                    for (int i = 0; i < combo->count(); ++i) EXPECT_EQ(combo->itemText(i), c.items[size_t(i)]);
                    // Every choice word was set to 0 above, so index 0 must be current.
                    EXPECT_EQ(combo->currentIndex(), 0);
                    QTest::keyClick(combo, Qt::Key_Down);
                    EXPECT_EQ(Entry()[c.field.index], 1);
                    EXPECT_EQ(host.renders, rendersBefore + 1);
                    break;
                }
                case Ctl::Color: ExpectColorPickerEditsItsWord(static_cast<CCJColorPicker*>(w), c); break;
                case Ctl::Check: {
                    auto* check = static_cast<QCheckBox*>(w);
                    const int on = CheckedToEnable(*s, c);
                    // The box is loaded in the state that keeps its dependents enabled, so it is
                    // ticked unless it is a lock that disables them while ticked.
                    EXPECT_EQ(check->isChecked(), on == 1);
                    // Each click lands 6 pixels in from the left, halfway down the box.
                    const QPoint onBox(6, check->height() / 2);
                    QTest::mouseClick(check, Qt::LeftButton, {}, onBox);
                    // Two clicks flip the word away from its loaded value and back again, with one
                    // render each.
                    EXPECT_EQ(Entry()[c.field.index], 1 - on);
                    QTest::mouseClick(check, Qt::LeftButton, {}, onBox);
                    EXPECT_EQ(Entry()[c.field.index], on);
                    EXPECT_EQ(host.renders, rendersBefore + 2);
                    break;
                }
                default: break;
            }
        }
    }
}

TEST_F(PanelsTest, ValuesTheProgramWritesNeverReachTheHandlers) {
    // Lines, Connect Buffer (position 50, as BufferCombosFollowTheBufferCount shows) and one more
    // panel are driven here only through programmatic setters.
    for (int pos : {1, 12, 50}) {
        CEffectPanel* panel = Edit(g_panels[static_cast<size_t>(pos)]->DefaultRecord());
        // Snapshot of the entry's bytes before any setter is called.
        const std::vector<uint8_t> before(Entry().bytes(), Entry().bytes() + Entry().size);
        // setValue, setText, setCurrentIndex and setChecked emit the widgets' change signals, yet
        // the handlers must leave the entry untouched and must not render.
        for (QScrollBar* bar : panel->findChildren<QScrollBar*>()) bar->setValue(bar->maximum());
        for (QLineEdit* edit : panel->findChildren<QLineEdit*>()) edit->setText("3");
        for (QComboBox* combo : panel->findChildren<QComboBox*>()) combo->setCurrentIndex(combo->count() - 1);
        for (QCheckBox* check : panel->findChildren<QCheckBox*>()) check->setChecked(!check->isChecked());
        EXPECT_EQ(std::memcmp(&Entry(), before.data(), before.size()), 0) << pos;
    }
    EXPECT_EQ(host.renders, 0);
}

TEST_F(PanelsTest, EditAcceptsADigitAfterAMinusTheProgramWrote) {
    EffectRecord* rec = CloneRecord(g_panels[1]->DefaultRecord());
    // A negative value written by the program, rather than typed by a user.
    RecordAs<LinesRecord>(*rec).composite.xOffset = -5;
    CEffectPanel* panel = Edit(rec);
    // The record can be freed at once because Edit stored a clone.
    FreeRecord(rec);
    QLineEdit* edit = Ctrl<QLineEdit>(panel, 1057);
    EXPECT_EQ(edit->text(), "-5");
    // Moves the cursor to the end without selecting, so the typed digit is appended and does not
    // replace the text.
    edit->end(false);
    QTest::keyClicks(edit, "0");
    // A typed minus is refused, as in EveryControlLoadsAndWritesItsWord, but a digit after a minus
    // that the program wrote is accepted and stored as -50.
    EXPECT_EQ(edit->text(), "-50");
    EXPECT_EQ(EntryAs<LinesRecord>().composite.xOffset, -50);
}

TEST_F(PanelsTest, TypingBeyondTheSliderStoresTheBoundAndKeepsTheText) {
    // Each case names a slider, its edit, the word they share, the text to type, and the value
    // that must be stored once the text is clamped to the slider's range.
    struct Case {
        const char* name;
        int slider, edit;
        const char* field;
        const char* typed;
        int stored;
    } cases[] = {
        {"Lines", 1019, 1053, "red", "999", 255},
        {"Gamma Correction", 1006, 1048, "gammaPercent", "0", 1},
        {"Contrast", 1006, 1048, "contrastPercent", "800", 500},
        {"Lines", 1026, 1056, "transparency", "9999", 255},  // the transparency edit takes three characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int pos = FindCataloguePositionByName(c.name);
        CEffectPanel* panel = Edit(g_panels[static_cast<size_t>(pos)]->DefaultRecord());
        QLineEdit* edit = Ctrl<QLineEdit>(panel, c.edit);
        // Select-all makes the typed text replace the default rather than append to it.
        edit->selectAll();
        QTest::keyClicks(edit, c.typed);
        // Out-of-range text stores the nearest bound: "999" on a 0..255 slider stores 255, and "0"
        // on a slider starting at 1 stores 1.
        EXPECT_EQ(Entry()[Word(c.name, c.field)], c.stored);
        EXPECT_EQ(Ctrl<QScrollBar>(panel, c.slider)->value(), c.stored);
        // The edit keeps the typed text, cut only by its length limit. On a three-character edit,
        // "9999" stays as "999".
        EXPECT_EQ(edit->text().toStdString(), std::string(c.typed).substr(0, static_cast<size_t>(edit->maxLength())));
    }
}

TEST_F(PanelsTest, ScrollStepsFollowTheConfiguredStep) {
    // Single steps now move by 3, and in the traces below page steps move by 30.
    g_config.sliderStep = 3;
    EffectRecord* rec = CloneRecord(g_panels[1]->DefaultRecord());
    RecordAs<LinesRecord>(*rec).amount = 100;
    CEffectPanel* panel = Edit(rec);
    FreeRecord(rec);
    // The slider range of 1..5000 bounds the clamping checks further down.
    QScrollBar* bar = Ctrl<QScrollBar>(panel, 1023);  // Amount: 1..5000
    struct Step {
        QAbstractSlider::SliderAction action;
        int expected;
        int renders;
    } steps[] = {
        {QAbstractSlider::SliderSingleStepAdd, 103, 1}, {QAbstractSlider::SliderSingleStepSub, 100, 2},
        {QAbstractSlider::SliderPageStepAdd, 130, 3},   {QAbstractSlider::SliderPageStepSub, 100, 4},
        {QAbstractSlider::SliderToMaximum, 100, 4},     {QAbstractSlider::SliderToMinimum, 100, 4},
    };
    for (const Step& s : steps) {
        bar->triggerAction(s.action);
        EXPECT_EQ(bar->value(), s.expected);
        EXPECT_EQ(EntryAs<LinesRecord>().amount, s.expected);
        EXPECT_EQ(host.renders, s.renders);
    }
    // Dragging the thumb renders at every position change.
    bar->setSliderDown(true);
    bar->setSliderPosition(4995);
    bar->setSliderPosition(4995);
    bar->setSliderDown(false);
    EXPECT_EQ(EntryAs<LinesRecord>().amount, 4995);
    EXPECT_EQ(host.renders, 5);
    // Clamped to the range; a step that cannot move renders nothing.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(EntryAs<LinesRecord>().amount, 5000);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(EntryAs<LinesRecord>().amount, 5000);
    EXPECT_EQ(host.renders, 6);
    // The scroll handler is called directly: a page left from 5000 gives 4970 and renders once.
    panel->OnHScroll(ScrollCode::PageLeft, 0, bar);
    EXPECT_EQ(EntryAs<LinesRecord>().amount, 4970);
    // A thumb-position message leaves the amount at 4970 and renders nothing.
    panel->OnHScroll(ScrollCode::ThumbPosition, 7, bar);
    EXPECT_EQ(EntryAs<LinesRecord>().amount, 4970);
    // A step of 1000 makes a page left overshoot the minimum. The amount is clamped to 1, the edit
    // shows "1", and the render count reaches 8.
    g_config.sliderStep = 1000;
    panel->OnHScroll(ScrollCode::PageLeft, 0, bar);
    EXPECT_EQ(EntryAs<LinesRecord>().amount, 1);
    EXPECT_EQ(Ctrl<QLineEdit>(panel, 1049)->text(), "1");
    EXPECT_EQ(host.renders, 8);
}

TEST_F(PanelsTest, CanvasRangesFollowANewImageStore) {
    CEffectPanel* lines = Edit(g_panels[1]->DefaultRecord());
    // On 64 x 32 the offsets run over -(w - 1)..w - 1 and -(h - 1)..h - 1, that is -63..63 and
    // -31..31.
    EXPECT_EQ(Ctrl<QScrollBar>(lines, 1027)->minimum(), -63);
    EXPECT_EQ(Ctrl<QScrollBar>(lines, 1027)->maximum(), 63);
    EXPECT_EQ(Ctrl<QScrollBar>(lines, 1029)->minimum(), -31);
    EXPECT_EQ(Ctrl<QScrollBar>(lines, 1029)->maximum(), 31);
    CEffectPanel* shifter = Edit(g_panels[59]->DefaultRecord());
    // Shifter's ranges also follow the canvas: these bars end at 63 and those start at -31.
    for (int id : {1006, 1024, 1025}) EXPECT_EQ(Ctrl<QScrollBar>(shifter, id)->maximum(), 63);
    for (int id : {1023, 1028, 1019}) EXPECT_EQ(Ctrl<QScrollBar>(shifter, id)->minimum(), -31);

    // The ranges are read again when the panel is next shown: 300 x 200 gives -299..299, up to
    // 199, and a length up to 299.
    SetCanvas(300, 200);
    lines = Edit(g_panels[1]->DefaultRecord());
    EXPECT_EQ(Ctrl<QScrollBar>(lines, 1027)->minimum(), -299);
    EXPECT_EQ(Ctrl<QScrollBar>(lines, 1027)->maximum(), 299);
    EXPECT_EQ(Ctrl<QScrollBar>(lines, 1029)->maximum(), 199);
    EXPECT_EQ(Ctrl<QScrollBar>(lines, 1024)->maximum(), 299);  // Length: big - 1
}

// A word that bounds a loop (an item count, a pass count, a size the work
// grows with) is brought, for each run, to at most the largest value its
// slider offers: one bound, on every canvas. Seamless's distribution is
// bounded by its written-back clamp, beyond its slider; its run range (the
// larger side) only holds where that clamp holds nothing, on one pixel.
TEST_F(PanelsTest, LoopWordsRunNoFurtherThanTheirSliders) {
    // Three canvases, including a narrow, tall one, so that width-bound and height-bound limits
    // both get exercised.
    for (auto [w, h] : {std::pair{64, 32}, {300, 200}, {7, 1000}}) {
        SetCanvas(w, h);
        int bounded = 0;
        for (const PanelTable* t : TablePanels()) {
            const KindDesc* kind = FindKind(t->effectId);
            ASSERT_NE(kind, nullptr);
            for (const WordDesc& d : kind->words) {
                // Only words with a run range, on at least one side, are checked.
                if (!d.run.hasLo && !d.run.hasHi) continue;
                const ControlDesc* slider = nullptr;
                // Each run-bounded word must be driven by a slider on the same word index; if none
                // exists the test stops with the kind and word named.
                for (const ControlDesc& c : t->controls)
                    if (c.kind == Ctl::Slider && c.field.index == d.index) slider = &c;
                ASSERT_NE(slider, nullptr) << kind->effectId << " " << d.name;
                CEffectPanel* panel = Edit(g_panels[static_cast<size_t>(PanelPosition(*t))]->DefaultRecord());
                const QScrollBar* bar = Ctrl<QScrollBar>(panel, slider->id);
                ASSERT_NE(bar, nullptr);
                // Seamless's bar may end below its run bound, while every other bounded word's bar
                // must end exactly at the run bound evaluated on this canvas.
                if (kind->effectId == kSeamlessId) {
                    EXPECT_LE(bar->maximum(), EvaluateLimit(d.run.hi));
                } else {
                    EXPECT_EQ(bar->maximum(), EvaluateLimit(d.run.hi)) << kind->effectId << " " << d.name;
                }
                if (d.run.hasLo) {
                    // The run's lower bound, where there is one, must not lie above the bar's
                    // minimum.
                    EXPECT_LE(EvaluateLimit(d.run.lo), bar->minimum()) << kind->effectId << " " << d.name;
                }
                ++bounded;
            }
        }
        // Guards against the loop passing without ever finding a bounded word.
        EXPECT_GT(bounded, 0);
    }
}

// Every slider dragged to either end on 32 x 32 pixels renders and ends:
// the panels' largest values (5000 items, 255 passes, the largest sizes)
// are what a run may take longest over, and each must end well within the
// watchdog's bound.
TEST_F(PanelsTest, EverySliderAtEitherEndRendersAndEnds) {
    SetCanvas(32, 32);
    // Each drag below runs under a Watched scope of this watchdog, labelled with the kind, the
    // slider and the target.
    testkit::Watchdog watchdog;
    int dragged = 0;
    for (const PanelTable* t : TablePanels())
        for (const ControlDesc& c : t->controls) {
            if (c.kind != Ctl::Slider) continue;
            CEffectPanel* panel = Edit(g_panels[static_cast<size_t>(PanelPosition(*t))]->DefaultRecord());
            QScrollBar* bar = Ctrl<QScrollBar>(panel, c.id);
            ASSERT_NE(bar, nullptr) << t->effectId << " " << c.id;
            // A slider disabled by an enabling rule takes no drag and is not counted.
            if (!bar->isEnabled()) continue;
            for (bool top : {true, false}) {
                const int target = top ? bar->maximum() : bar->minimum();
                // A bar already showing its end value does not move, so no stored value or render
                // is expected for it.
                const bool moves = bar->value() != target;
                const int before = host.renders;
                const std::string what = "kind " + std::to_string(t->effectId) + " slider " + std::to_string(c.id) +
                                         " at " + std::to_string(target);
                {
                    const testkit::Watched run(watchdog, what);
                    bar->setSliderDown(true);
                    bar->setSliderPosition(target);
                    // Press, move and release, as a drag by the user would do.
                    bar->setSliderDown(false);
                }
                // A bar that shows a default beyond a small canvas's range
                // at its end does not move.
                if (moves) {
                    EXPECT_EQ(Entry()[c.field.index], target) << what;
                    EXPECT_GT(host.renders, before) << what;
                }
                ++dragged;
            }
        }
    // Two drags per enabled slider must add up to more than 200, which shows that the loop reached
    // the tables' sliders.
    EXPECT_GT(dragged, 200);
}

TEST_F(PanelsTest, BlendComboRoundTrip) {
    CEffectPanel* panel = g_panels[1];
    // The combo is taken before any load. It is the same widget after each Edit, since loading
    // refills the panel's existing controls.
    QComboBox* combo = Ctrl<QComboBox>(panel, 1030);
    for (int i = 0; i < kBlendModeCount; ++i) EXPECT_EQ(combo->itemText(i), g_blendNames[i]);
    EffectRecord* rec = CloneRecord(panel->DefaultRecord());
    // Codes 0 to 17 each show at an index whose code matches. Codes 18 and 19 match no item and
    // leave the combo with no current item.
    for (int code = 0; code < 20; ++code) {
        RecordAs<LinesRecord>(*rec).composite.blendCode = code;
        Edit(rec);
        const int at = combo->currentIndex();
        if (code > 17) {
            EXPECT_EQ(at, -1) << code;
        } else {
            ASSERT_GE(at, 0) << code;
            EXPECT_EQ(g_blendCodes[at], code);
        }
    }
    RecordAs<LinesRecord>(*rec).composite.blendCode = 12;
    Edit(rec);
    FreeRecord(rec);
    // Code 12 sits at index 2, "Normal". Down moves to index 3 and stores code 2, and Up restores
    // 12, with one render for each key.
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(combo->currentText(), "Normal");
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(EntryAs<LinesRecord>().composite.blendCode, 2);  // "Screen"
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(EntryAs<LinesRecord>().composite.blendCode, 12);
    EXPECT_EQ(host.renders, 2);
}

TEST_F(PanelsTest, BufferCombosFollowTheBufferCount) {
    EffectRecord* rec = CloneRecord(g_panels[50]->DefaultRecord());
    // Index 5 is beyond the three allocated buffers, so the buffer combo shows no current item.
    RecordAs<ConnectBufferRecord>(*rec).bufferIndex = 5;
    CEffectPanel* panel = Edit(rec);
    QComboBox* buffer = Ctrl<QComboBox>(panel, 1125);
    QComboBox* mask = Ctrl<QComboBox>(panel, 1126);
    QWidget* blend = Ctrl<QWidget>(panel, 1030);
    EXPECT_EQ(buffer->count(), 3);
    EXPECT_EQ(buffer->currentIndex(), -1);  // buffer 6 does not exist
    EXPECT_EQ(mask->currentIndex(), 0);
    EXPECT_TRUE(blend->isEnabled());
    // A non-zero mask disables the blend combo, and returning the mask to "None" enables it again.
    QTest::keyClick(mask, Qt::Key_Down);
    EXPECT_EQ(EntryAs<ConnectBufferRecord>().maskBuffer, 1);
    EXPECT_FALSE(blend->isEnabled());
    QTest::keyClick(mask, Qt::Key_Up);
    EXPECT_EQ(EntryAs<ConnectBufferRecord>().maskBuffer, 0);
    EXPECT_TRUE(blend->isEnabled());
    RecordAs<ConnectBufferRecord>(*rec).maskBuffer = 2;
    Edit(rec);
    // The same rule applies when a record with mask 2 is loaded.
    EXPECT_FALSE(blend->isEnabled());  // also set on loading

    g_bufferCount = 6;
    // Reallocating with six buffers refills the combos on the next load: "Buffer 6" becomes item
    // 5, and the mask combo holds 7 items, "None" plus six buffers.
    ASSERT_FALSE(AllocImageStore(64, 32));
    Edit(rec);
    FreeRecord(rec);
    EXPECT_EQ(buffer->count(), 6);
    EXPECT_EQ(buffer->currentIndex(), 5);
    EXPECT_EQ(buffer->itemText(5), "Buffer 6");
    EXPECT_EQ(mask->count(), 7);
}

// --- Adding -----------------------------------------------------------------

TEST_F(PanelsTest, AddingCreatesTheEntryFromTheDefault) {
    struct Case {
        const char* name;
        int w, h;
        std::vector<std::pair<const char*, int>> sized;  // field, value
        // Slider ranges are given as slider id, lowest and highest value, checked after the add on
        // each case's canvas.
        std::vector<std::array<int, 3>> ranges;  // slider id, lo, hi
    } cases[] = {
        {"Rectangles", 256, 128, {{"width", 32}, {"height", 16}}, {{1024, 1, 255}, {1028, 1, 127}}},
        {"Fibers", 100, 400, {{"range", 50}, {"bend", 25}}, {{1023, 4, 200}, {1024, 1, 100}}},
        {"Sprites", 300, 200, {{"spriteSize", 75}}, {{1024, 1, 299}}},
        {"Lines", 64, 32, {{"length", 8}}, {}},
        {"Circles", 64, 32, {{"maxRadius", 8}}, {{1028, 0, 63}}},
        {"Splines", 64, 32, {{"maxLength", 32}}, {{1025, 1, 64}}},
        {"Worms", 64, 32, {{"maxLength", 32}}, {}},
        {"Trees", 64, 32, {{"size", 8}}, {{1024, 0, 63}}},
        {"Points", 64, 32, {}, {}},
        {"Blobs", 640, 480, {{"maximumRadius", 320}}, {{1024, 1, 639}, {1028, 1, 639}, {1023, 1, 5000}}},
        {"Perlin Noise", 256, 256, {{"width", 64}, {"height", 64}}, {{1023, 4, 128}, {1024, 4, 128}}},
        {"Perlin Noise", 100, 60, {{"width", 25}, {"height", 15}}, {{1023, 2, 50}, {1024, 1, 30}}},
        {"Noise", 64, 32, {}, {{1023, 1, 64}, {1024, 1, 32}, {1028, 0, 255}}},
        {"Plasma", 64, 32, {}, {{1023, 1, 512}, {1024, 0, 512}, {1025, 0, 512}}},
        {"Fractal Plasma", 64, 32, {}, {{1028, 0, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCanvas(c.w, c.h);
        FreeScriptEntries();
        // One committed entry; the new one goes behind it.
        g_effectList.push_back(CloneRecord(g_panels[53]->DefaultRecord()));
        g_effectCount = 1;
        g_currentEffect = 1;
        g_addingEffect = 1;
        // Preset to 1 so the test can see that a successful add clears it.
        g_addFailed = 1;
        ResetRandomGenerators();
        g_randomGenerator = 1;
        // Draws the value that the panel's add must draw next, then resets the generators so the
        // panel starts from the same seed.
        const int32_t variant = Random(32767);
        ResetRandomGenerators();
        host.renders = 0;
        ShowEffectPanel(c.name);
        // Adding loads the panel without rendering.
        EXPECT_EQ(host.renders, 0);
        EXPECT_EQ(g_addFailed, 0);
        ASSERT_EQ(g_effectList.size(), 2u);
        const int pos = FindCataloguePositionByName(c.name);
        CEffectPanel* panel = g_panels[static_cast<size_t>(pos)];
        const EffectRecord& added = Entry(1);
        // The added entry is the shared scratch record itself, not a separate copy.
        EXPECT_EQ(&added, g_recordScratch);
        EXPECT_EQ(added.effectId, g_effectCatalogue[pos].effectId);
        EXPECT_EQ(added[Word(c.name, "variant")], variant);
        for (auto [field, value] : c.sized) EXPECT_EQ(added[Word(c.name, field)], value) << field;
        // The default record keeps what it handed out; the working copy is loaded.
        EXPECT_EQ(std::memcmp(&added, panel->DefaultRecord(), static_cast<size_t>(added.size)), 0);
        EXPECT_EQ(std::memcmp(&added, panel->WorkingCopy(), static_cast<size_t>(added.size)), 0);
        EXPECT_EQ(Ctrl<QLineEdit>(panel, 1048)->text().toInt(), variant);
        for (auto [id, lo, hi] : c.ranges) {
            EXPECT_EQ(Ctrl<QScrollBar>(panel, id)->minimum(), lo) << id;
            EXPECT_EQ(Ctrl<QScrollBar>(panel, id)->maximum(), hi) << id;
        }
    }
}

TEST_F(PanelsTest, EachAddedEffectGetsAFreshVariant) {
    ResetRandomGenerators();
    g_randomGenerator = 1;
    const int32_t first = Random(32767), second = Random(32767);
    ASSERT_NE(first, second);
    ResetRandomGenerators();
    // Each pass adds a Lines entry behind the committed ones. Raising the count then stands in for
    // pressing Add, so the next pass appends again.
    for (int32_t expected : {first, second}) {
        g_currentEffect = g_effectCount;
        g_addingEffect = 1;
        ShowEffectPanel("Lines");
        EXPECT_EQ(EntryAs<LinesRecord>(g_effectCount).variant, expected);
        ++g_effectCount;  // Add
    }
    // The default record ends up holding the last variant handed out, while the first entry keeps
    // the first variant it was given.
    EXPECT_EQ(RecordAs<LinesRecord>(*g_panels[1]->DefaultRecord()).variant, second);
    EXPECT_EQ(EntryAs<LinesRecord>(0).variant, first);
}

TEST_F(PanelsTest, AddingWithoutRulesCopiesTheDefaultUnchanged) {
    for (const char* name :
         {"Gamma Correction", "Shifter", "Inversion", "Clear Image", "Connect Buffer", "Sine Plasma", "Pattern"}) {
        SCOPED_TRACE(name);
        FreeScriptEntries();
        g_addingEffect = 1;
        const int pos = FindCataloguePositionByName(name);
        CEffectPanel* panel = g_panels[static_cast<size_t>(pos)];
        // A byte snapshot of the default before the add, to check that adding changes neither the
        // entry nor the default.
        std::vector<uint8_t> before(panel->DefaultRecord()->bytes(),
                                    panel->DefaultRecord()->bytes() + panel->DefaultRecord()->size);
        ShowEffectPanel(name);
        ASSERT_EQ(g_effectList.size(), 1u);
        EXPECT_EQ(std::memcmp(&Entry(), before.data(), before.size()), 0);
        EXPECT_EQ(std::memcmp(panel->DefaultRecord(), before.data(), before.size()), 0);
    }
    // None of these adds renders.
    EXPECT_EQ(host.renders, 0);
}

TEST_F(PanelsTest, AFailedAllocationLeavesTheScriptAndTheControls) {
    EffectRecord* rec = CloneRecord(g_panels[1]->DefaultRecord());
    RecordAs<LinesRecord>(*rec).amount = 777;
    Edit(rec);
    FreeRecord(rec);
    // Every record allocation now fails, until the default allocator is put back right after the
    // show.
    g_panelRecordAllocator = [](size_t) -> EffectRecord* { return nullptr; };
    g_currentEffect = 1;
    g_addingEffect = 1;
    ShowEffectPanel("Lines");
    g_panelRecordAllocator = AllocRecord;
    // The failure is flagged, the script keeps its single entry, the controls keep the loaded 777,
    // and nothing renders.
    EXPECT_EQ(g_addFailed, 1);
    EXPECT_EQ(g_effectList.size(), 1u);
    EXPECT_EQ(Ctrl<QLineEdit>(g_panels[1], 1049)->text(), "777");
    EXPECT_EQ(host.renders, 0);
}

TEST_F(PanelsTest, PanelsWithoutControlsNeverRender) {
    // The two panels that show "No Controls.", as checked in
    // HostCreatesEveryPanelHiddenAtTheGroupBox.
    for (int pos : {52, 56}) {
        CEffectPanel* panel = Edit(g_panels[static_cast<size_t>(pos)]->DefaultRecord());
        // The message label is the panel's only child widget.
        EXPECT_EQ(panel->findChildren<QWidget*>().size(), 1);
        // The first 16 bytes of the working copy must match the entry.
        EXPECT_EQ(std::memcmp(panel->WorkingCopy(), &Entry(), 16), 0);
    }
    EXPECT_EQ(host.renders, 0);
}

TEST_F(PanelsTest, ApplyMendsAShortEntry) {
    // A hand-made Lines record that stops after word 5.
    EffectRecord* shortRec = AllocRecord(24);
    shortRec->effectId = kLinesId;
    RecordAs<LinesRecord>(*shortRec).amount = 9;
    CEffectPanel* panel = Edit(shortRec);
    FreeRecord(shortRec);
    EXPECT_EQ(Ctrl<QLineEdit>(panel, 1049)->text(), "9");
    // The first edit turns the entry into a full 76-byte Lines record. Words that were missing,
    // such as hardness, take their values from the default.
    Ctrl<QScrollBar>(panel, 1023)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Entry().size, 76);
    EXPECT_EQ(EntryAs<LinesRecord>().amount, 10);
    EXPECT_EQ(EntryAs<LinesRecord>().hardness, RecordAs<LinesRecord>(*panel->DefaultRecord()).hardness);
    EXPECT_EQ(host.renders, 1);
}

TEST_F(PanelsTest, DestroyingEmptiesTheHostAndSurvivesAnEarlierMainWindowEnd) {
    // Destroying empties the panel list, so a second creation starts from nothing.
    DestroyEffectPanels();
    EXPECT_TRUE(g_panels.empty());
    CreateEffectPanels(main.get(), box);
    // Deleting the main window deletes the panels as its children. The list then keeps null
    // entries rather than dangling pointers.
    main.reset();
    for (CEffectPanel* p : g_panels) EXPECT_EQ(p, nullptr);
    // Showing a panel and destroying must both cope with the null entries.
    ShowEffectPanel("Lines");
    DestroyEffectPanels();
    EXPECT_TRUE(g_panels.empty());
}

}  // namespace

namespace {

// The main window's side of adding, as the script model runs it around the
// panel: choosing Lines, then Circles without Add, leaves one pending entry.
TEST_F(PanelsTest, AddingThroughTheScriptModel) {
    // No entry is pending at the start; one committed entry stands ahead of the one being added.
    FreeScriptEntries();
    g_pendingEffect = 0;
    g_effectList.push_back(CloneRecord(g_panels[53]->DefaultRecord()));
    g_effectCount = 1;
    for (const char* name : {"Lines", "Circles"}) {
        ScriptNoteTreeSelection(name);
        // Records whether an entry was already pending, which tells the insert step whether the
        // new entry replaces it. Choosing Circles after Lines therefore leaves two entries, not
        // three.
        const bool wasPending = ScriptBeginPending();
        ShowEffectPanel(name);
        ASSERT_TRUE(ScriptPendingCreated()) << name;
        ScriptPendingInserted(wasPending, 0);
    }
    ASSERT_EQ(g_effectList.size(), 2u);
    EXPECT_EQ(Entry(1).effectId, kCirclesId);
    EXPECT_EQ(g_currentEffect, 1);
    // The panel edits the pending entry.
    Ctrl<QScrollBar>(g_panels[3], 1023)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Entry(1)[4], (*g_panels[3]->DefaultRecord())[4] + 1);
    // Committing raises the count of committed entries to 2.
    EXPECT_TRUE(ScriptCommitPending());
    EXPECT_EQ(g_effectCount, 2);

    // Out of memory: nothing is pending afterwards.
    g_panelRecordAllocator = [](size_t) -> EffectRecord* { return nullptr; };
    ScriptNoteTreeSelection("Trees");
    ScriptBeginPending();
    ShowEffectPanel("Trees");
    g_panelRecordAllocator = AllocRecord;
    EXPECT_FALSE(ScriptPendingCreated());
    EXPECT_EQ(g_addingEffect, 0);
    EXPECT_EQ(g_effectList.size(), 2u);
    // Resets the pending and failure globals, which TearDown does not touch.
    g_pendingEffect = 0;
    g_addFailed = 0;
}

}  // namespace

// --- The colour-field panels ------------------------------------------------

namespace {

TEST_F(PanelsTest, GradientMapRangesItsFactorByForm) {
    // A 400 x 300 canvas gives different ranges by width and by height.
    SetCanvas(400, 300);
    FreeScriptEntries();
    g_addingEffect = 1;
    ShowEffectPanel("Gradient Map");
    CEffectPanel* panel = g_panels[static_cast<size_t>(FindCataloguePositionByName("Gradient Map"))];
    ASSERT_EQ(g_effectList.size(), 1u);
    QScrollBar* factor = Ctrl<QScrollBar>(panel, 1006);
    QLineEdit* edit = Ctrl<QLineEdit>(panel, 1048);
    QComboBox* form = Ctrl<QComboBox>(panel, 1105);
    // A new record: Square, factor small / 2.
    EXPECT_EQ(EntryAs<GradientMapRecord>().factor, 150);
    EXPECT_EQ(EntryAs<GradientMapRecord>().form, 0);
    EXPECT_EQ(form->currentText(), "Square");
    EXPECT_EQ(factor->minimum(), 1);
    EXPECT_EQ(factor->maximum(), 299);
    EXPECT_EQ(host.renders, 0);
    // Each form resets the factor to the middle of its range; the other
    // words keep their values.
    Ctrl<QScrollBar>(panel, 1023)->triggerAction(QAbstractSlider::SliderSingleStepSub);  // red 254
    struct Step {
        const char* text;
        int value, hi;
    } steps[] = {{"Radial", 200, 399}, {"Horizontal", 128, 255}, {"Vertical", 128, 255}, {"Square", 150, 299}};
    int renders = host.renders;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.text);
        form->setFocus();
        // Down walks the forms in order from Square; Home returns to the first item, Square.
        if (std::string(st.text) == "Square") QTest::keyClick(form, Qt::Key_Home);
        else QTest::keyClick(form, Qt::Key_Down);
        EXPECT_EQ(form->currentText(), st.text);
        EXPECT_EQ(EntryAs<GradientMapRecord>().form, form->currentIndex());
        EXPECT_EQ(EntryAs<GradientMapRecord>().factor, st.value);
        EXPECT_EQ(factor->maximum(), st.hi);
        EXPECT_EQ(factor->value(), st.value);
        EXPECT_EQ(edit->text().toInt(), st.value);
        EXPECT_EQ(EntryAs<GradientMapRecord>().color.red, 254);
        EXPECT_EQ(host.renders, ++renders);
    }
    // A loaded record ranges the slider by its form; a factor outside the
    // range shows in the edit while the thumb sits at the end.
    EffectRecord* rec = CloneRecord(panel->DefaultRecord());
    // Loading a Radial record ranges the slider to 399 without touching the factor the record
    // holds.
    RecordAs<GradientMapRecord>(*rec).form = 1;
    RecordAs<GradientMapRecord>(*rec).factor = 77;
    Edit(rec);
    EXPECT_EQ(factor->maximum(), 399);
    EXPECT_EQ(form->currentText(), "Radial");
    // Form 7 matches no item, so the combo shows no current item and the slider takes the 255
    // range. Factor 5000 stays in the edit and the entry while the thumb sits at 255, and no load
    // renders.
    RecordAs<GradientMapRecord>(*rec).form = 7;
    RecordAs<GradientMapRecord>(*rec).factor = 5000;
    Edit(rec);
    FreeRecord(rec);
    EXPECT_EQ(form->currentIndex(), -1);
    EXPECT_EQ(factor->maximum(), 255);
    EXPECT_EQ(factor->value(), 255);
    EXPECT_EQ(edit->text(), "5000");
    EXPECT_EQ(EntryAs<GradientMapRecord>().factor, 5000);
    EXPECT_EQ(host.renders, renders);
}

// --- Special effect and filter panels ----------------------------------------

TEST_F(PanelsTest, ZoomReRangesTheOffsetsFromTheZoom) {
    SetCanvas(256, 128);
    // Word 4 is the X offset and word 5 the Y offset, as the offset checks below show.
    EffectRecord* rec = NewDefaultRecord(kZoomId);
    (*rec)[4] = 20;
    (*rec)[5] = -7;
    CEffectPanel* panel = Edit(rec);
    FreeRecord(rec);
    QScrollBar* zoom = Ctrl<QScrollBar>(panel, 1006);
    QScrollBar* x = Ctrl<QScrollBar>(panel, 1023);
    QScrollBar* y = Ctrl<QScrollBar>(panel, 1024);
    QLineEdit* zoomEdit = Ctrl<QLineEdit>(panel, 1048);
    // On 256 x 128, before any zoom change, the offsets run over ±255 and ±127.
    EXPECT_EQ(x->minimum(), -255);
    EXPECT_EQ(x->maximum(), 255);
    EXPECT_EQ(y->maximum(), 127);
    EXPECT_EQ(x->value(), 20);
    // 400 % through the edit: the X offset runs over -640 .. 640, both
    // offsets recentre at 0 and the entry renders.
    host.renders = 0;
    zoomEdit->selectAll();
    // Typing "400" passes through 4, 40 and 400. After the last keystroke the X offset runs over
    // -640..640, the Y offset up to 320, and both offsets are reset to 0.
    QTest::keyClicks(zoomEdit, "400");
    EXPECT_EQ(Entry()[3], 400);
    EXPECT_EQ(x->minimum(), -640);
    EXPECT_EQ(x->maximum(), 640);
    EXPECT_EQ(y->maximum(), 320);
    EXPECT_EQ(Entry()[4], 0);
    EXPECT_EQ(Entry()[5], 0);
    EXPECT_EQ(Ctrl<QLineEdit>(panel, 1049)->text(), "0");
    EXPECT_EQ(Ctrl<QLineEdit>(panel, 1050)->text(), "0");
    // Typing 150 renders again even though the offsets already were 0.
    zoomEdit->selectAll();
    const int renders = host.renders;
    // The zoom change renders even though both offsets were already 0.
    QTest::keyClicks(zoomEdit, "150");
    EXPECT_GT(host.renders, renders);
    EXPECT_EQ(x->maximum(), 320);
    // An offset moved by hand, then a scroll message of the zoom that does
    // not move it: the working copy recentres, nothing renders.
    x->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Entry()[4], 1);
    const int before = host.renders;
    // To-maximum leaves the zoom at 150 and renders nothing, yet the panel's working copy has its
    // X offset reset to 0.
    zoom->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(zoom->value(), 150);
    EXPECT_EQ(x->value(), 0);
    EXPECT_EQ((*panel->WorkingCopy())[4], 0);
    EXPECT_EQ(host.renders, before);
    // A zoom that moves renders with the offsets at 0.
    zoom->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(host.renders, before + 1);
    EXPECT_EQ(Entry()[3], 140);
    EXPECT_EQ(Entry()[4], 0);
    EXPECT_EQ(x->maximum(), 307);
    // Showing again restores the canvas ranges.
    rec = CloneRecord(&Entry());
    Edit(rec);
    FreeRecord(rec);
    EXPECT_EQ(x->maximum(), 255);
    EXPECT_EQ(y->minimum(), -127);
}

TEST_F(PanelsTest, SeamlessAndBorderRangesAndAddedDistribution) {
    SetCanvas(256, 128);
    FreeScriptEntries();
    g_addingEffect = 1;
    // Adding Seamless on 256 x 128 stores 32 in word 3, and its slider offers 1..63.
    ShowEffectPanel("Seamless");
    CEffectPanel* seamless = g_panels[static_cast<size_t>(FindCataloguePositionByName("Seamless"))];
    ASSERT_EQ(g_effectList.size(), 1u);
    EXPECT_EQ(Entry()[3], 32);
    EXPECT_EQ(Ctrl<QScrollBar>(seamless, 1006)->minimum(), 1);
    EXPECT_EQ(Ctrl<QScrollBar>(seamless, 1006)->maximum(), 63);
    g_addingEffect = 0;
    EffectRecord* rec = NewDefaultRecord(kBorderId);
    (*rec)[4] = 0x123456;
    CEffectPanel* border = Edit(rec);
    FreeRecord(rec);
    // Border's slider ends at 64, its transparency edit takes three characters, its default blend
    // shows "Subtract", and its Y offset starts at -127.
    EXPECT_EQ(Ctrl<QScrollBar>(border, 1006)->maximum(), 64);
    EXPECT_EQ(Ctrl<QLineEdit>(border, 1056)->maxLength(), 3);
    EXPECT_EQ(Ctrl<QComboBox>(border, 1030)->currentText(), "Subtract");
    EXPECT_EQ(Ctrl<QScrollBar>(border, 1029)->minimum(), -127);
    // The descriptor is built inline for the colour word, word 4, which the record above loaded
    // with the colour the helper expects.
    ExpectColorPickerEditsItsWord(Ctrl<CCJColorPicker>(border, 1097), ControlDesc{Ctl::Color, 1097, 0, nullptr, nullptr,
                                                                                     Field{4, "color"}, {}, {}, 0});
}

TEST_F(PanelsTest, GaussianAndEmbossEnablingRules) {
    EffectRecord* rec = NewDefaultRecord(kGaussianBlurId);
    CEffectPanel* gauss = Edit(rec);
    FreeRecord(rec);
    QCheckBox* poor = Ctrl<QCheckBox>(gauss, 1074);
    QLabel* label = Ctrl<QLabel>(gauss, 1004);
    ASSERT_TRUE(poor && label);
    EXPECT_EQ(label->text(), "Roughness:");
    // By default Poor Quality is ticked, so the roughness label, slider and edit start disabled.
    EXPECT_TRUE(poor->isChecked());
    for (QWidget* w : {static_cast<QWidget*>(label), Ctrl<QWidget>(gauss, 1023), Ctrl<QWidget>(gauss, 1049)})
        EXPECT_FALSE(w->isEnabled());
    host.renders = 0;
    // Unticking stores 0 in word 5, renders once, and enables all three controls.
    QTest::mouseClick(poor, Qt::LeftButton, Qt::NoModifier, QPoint(6, poor->height() / 2));
    EXPECT_EQ(Entry()[5], 0);
    EXPECT_EQ(host.renders, 1);
    for (QWidget* w : {static_cast<QWidget*>(label), Ctrl<QWidget>(gauss, 1023), Ctrl<QWidget>(gauss, 1049)})
        EXPECT_TRUE(w->isEnabled());

    rec = NewDefaultRecord(kEmbossId);
    (*rec)[8] = 2;
    CEffectPanel* emboss = Edit(rec);
    FreeRecord(rec);
    QCheckBox* use = Ctrl<QCheckBox>(emboss, 1057);
    QComboBox* map = Ctrl<QComboBox>(emboss, 1124);
    EXPECT_FALSE(use->isChecked());
    EXPECT_FALSE(map->isEnabled());
    EXPECT_EQ(map->count(), 3);
    EXPECT_EQ(map->currentText(), "Buffer 3");
    QTest::mouseClick(use, Qt::LeftButton, Qt::NoModifier, QPoint(6, use->height() / 2));
    EXPECT_EQ(Entry()[6], 1);
    EXPECT_TRUE(map->isEnabled());
}

TEST_F(PanelsTest, MedianShowsNoControlsAndNeverRenders) {
    FreeScriptEntries();
    g_addingEffect = 1;
    host.renders = 0;
    // Adding Median gives a 16-byte entry. Its panel has only the message label and no scroll
    // bars, and nothing renders.
    ShowEffectPanel("Median");
    CEffectPanel* median = g_panels[static_cast<size_t>(FindCataloguePositionByName("Median"))];
    ASSERT_EQ(g_effectList.size(), 1u);
    EXPECT_EQ(Entry().effectId, kMedianId);
    EXPECT_EQ(Entry().size, 16);
    QLabel* text = Ctrl<QLabel>(median, 1014);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "No Controls.");
    EXPECT_EQ(median->findChildren<QScrollBar*>().size(), 0);
    EXPECT_EQ(host.renders, 0);
    // Resets the adding flag, which TearDown leaves as it is.
    g_addingEffect = 0;
}

TEST_F(PanelsTest, ChoiceCombosOfTheColourFieldPanels) {
    struct Case {
        const char* name;
        int combo;
        const char* field;
        // The text a fresh panel's combo shows, "Good" or an empty string, before any record has
        // been loaded into it.
        const char* fresh;  // shown before a record is loaded
    } cases[] = {
        {"Fractal Plasma", 1031, "quality", "Good"},
        {"Perlin Noise", 1031, "quality", "Good"},
        {"Pattern", 1031, "pattern", ""},
        {"Gradient Map", 1105, "form", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int word = Word(c.name, c.field);
        CEffectPanel* panel = g_panels[static_cast<size_t>(FindCataloguePositionByName(c.name))];
        QComboBox* combo = Ctrl<QComboBox>(panel, c.combo);
        EXPECT_EQ(combo->currentText(), c.fresh);
        EffectRecord* rec = CloneRecord(panel->DefaultRecord());
        (*rec)[word] = 2;
        Edit(rec);
        EXPECT_EQ(combo->currentIndex(), 2);
        (*rec)[word] = 9;
        Edit(rec);
        EXPECT_EQ(combo->currentIndex(), -1);  // no such entry
        EXPECT_EQ(Entry()[word], 9);
        (*rec)[word] = 0;
        Edit(rec);
        FreeRecord(rec);
        const int renders = host.renders;
        QTest::keyClick(combo, Qt::Key_Down);
        EXPECT_EQ(Entry()[word], 1);
        EXPECT_EQ(host.renders, renders + 1);
    }
    QComboBox* patterns = Ctrl<QComboBox>(g_panels[static_cast<size_t>(FindCataloguePositionByName("Pattern"))], 1031);
    // The Pattern combo lists six patterns in a fixed order.
    ASSERT_EQ(patterns->count(), 6);
    EXPECT_EQ(patterns->itemText(3), "Horizontal Lines");
    EXPECT_EQ(patterns->itemText(5), "Filled Circles");
}

TEST_F(PanelsTest, PatternThicknessAndHardnessShareARow) {
    CEffectPanel* panel = Edit(g_panels[static_cast<size_t>(FindCataloguePositionByName("Pattern"))]->DefaultRecord());
    QScrollBar* thickness = Ctrl<QScrollBar>(panel, 1024);
    QScrollBar* hardness = Ctrl<QScrollBar>(panel, 1028);
    // Thickness and hardness share one row at equal widths, with thickness entirely to the left of
    // hardness, and together they are narrower than the full-width slider above them.
    EXPECT_EQ(thickness->y(), hardness->y());
    EXPECT_EQ(thickness->width(), hardness->width());
    EXPECT_LT(thickness->geometry().right(), hardness->x());
    EXPECT_LT(2 * thickness->width(), Ctrl<QScrollBar>(panel, 1006)->width() + 1);
    EXPECT_EQ(Ctrl<QLineEdit>(panel, 1050)->y(), Ctrl<QLineEdit>(panel, 1051)->y());
    EXPECT_LT(Ctrl<QLineEdit>(panel, 1050)->geometry().right(), hardness->x());
    // The rows below follow directly.
    EXPECT_LT(Ctrl<QWidget>(panel, 1031)->y(), hardness->y() + 40);
    for (QLabel* l : panel->findChildren<QLabel*>()) {
        // Both labels sit on the row of the thickness edit.
        if (l->text() == "Thickness:" || l->text() == "Hardness:") {
            EXPECT_EQ(l->y(), Ctrl<QLineEdit>(panel, 1050)->y());
        }
    }
}

// A colour row, as Border's panel has one beside its blend combo, on a
// table of the test's own.
TEST_F(PanelsTest, AColourRowEditsItsWordThroughThePicker) {
    // A small table of the test's own: a group, a blend combo, a colour picker placed beside it on
    // the same row, and a labelled picker on a row of its own. They are bound to Lines' variant
    // and amount words.
    static constexpr ControlDesc kControls[] = {
        Group(1002, "Additional Controls:"),
        Blend(VE_FIELD(LinesRecord, composite.blendCode)),
        Beside(ColorPick(1097, nullptr, VE_FIELD(LinesRecord, variant))),
        ColorPick(1098, "Colour:", VE_FIELD(LinesRecord, amount)),
    };
    static constexpr PanelTable kTable{kLinesId, kControls, {}};
    // The panel is built outside the host, at Lines' catalogue position with this table, and lives
    // only for this test.
    CEffectPanel panel(FindCataloguePosition(kLinesId), &kTable);
    panel.Create(main.get());
    std::vector<int32_t> words(static_cast<size_t>(panel.RecordBytes()) / 4);
    std::memcpy(words.data(), panel.DefaultRecord(), static_cast<size_t>(panel.RecordBytes()));
    reinterpret_cast<EffectRecord*>(words.data())->disabled = 1;
    // Both colour words are loaded with the value that ExpectColorPickerEditsItsWord checks first.
    words[kControls[2].field.index] = 0x123456;
    words[kControls[3].field.index] = 0x123456;
    FreeScriptEntries();
    g_effectList.push_back(CloneRecord(reinterpret_cast<EffectRecord*>(words.data())));
    g_effectCount = 1;
    g_currentEffect = 0;
    // Loading comes from the show notification; the widget itself is then shown so that clicks
    // reach it.
    panel.OnShowWindow(true);
    panel.show();
    host.renders = 0;
    auto* beside = Ctrl<CCJColorPicker>(&panel, 1097);
    auto* own = Ctrl<CCJColorPicker>(&panel, 1098);
    auto* combo = Ctrl<QComboBox>(&panel, 1030);
    ASSERT_TRUE(beside && own && combo);
    // Beside the combo on its row; the other on a row of its own below.
    EXPECT_EQ(beside->y(), combo->y());
    EXPECT_GT(beside->x(), combo->geometry().right());
    EXPECT_GT(own->y(), combo->geometry().bottom());
    EXPECT_TRUE(panel.rect().contains(beside->geometry()));
    ExpectColorPickerEditsItsWord(beside, kControls[2]);
    ExpectColorPickerEditsItsWord(own, kControls[3]);
    // Loading the controls again notifies nobody.
    panel.OnShowWindow(true);
    // Each picker rendered once. The reload adds no render, and it shows the palette colour now
    // stored in the entry.
    EXPECT_EQ(host.renders, 2);
    EXPECT_EQ(beside->GetColor(), CCJColorPicker::Palette()[13]);
    panel.hide();
}

}  // namespace

// --- Deformations --------------------------------------------------------------

namespace {

// Maps a catalogue name to the host's panel at that position.
CEffectPanel* PanelNamed(const char* name) { return g_panels[static_cast<size_t>(FindCataloguePositionByName(name))]; }

// The label before a slider, found by its text.
QLabel* LabelOf(CEffectPanel* panel, const char* text) {
    // Returns the first label whose text matches exactly, or nullptr when there is none.
    for (QLabel* l : panel->findChildren<QLabel*>())
        if (l->text() == QLatin1String(text)) return l;
    return nullptr;
}

}  // namespace

TEST_F(PanelsTest, DeformationLocksAndMapsEnableTheirControls) {
    // Twirl and Pinch start locked, their variant greyed out; a click on the
    // lock stores it, renders and restores the variant's slider, edit and label.
    for (const char* name : {"Twirl", "Pinch"}) {
        SCOPED_TRACE(name);
        CEffectPanel* panel = Edit(PanelNamed(name)->DefaultRecord());
        // The variant slider, its edit and its label, which the lock disables while ticked.
        QWidget* parts[] = {Ctrl<QWidget>(panel, 1028), Ctrl<QWidget>(panel, 1051), LabelOf(panel, "Variant:")};
        for (QWidget* w : parts) {
            ASSERT_NE(w, nullptr);
            EXPECT_FALSE(w->isEnabled());
        }
        auto* lock = Ctrl<QCheckBox>(panel, 1074);
        const int before = host.renders;
        // Unticking stores 0 in word 7, renders once, and enables the three parts. Ticking again
        // stores 1 and disables them.
        QTest::mouseClick(lock, Qt::LeftButton, {}, QPoint(6, lock->height() / 2));
        EXPECT_EQ(Entry()[7], 0);
        EXPECT_EQ(host.renders, before + 1);
        for (QWidget* w : parts) EXPECT_TRUE(w->isEnabled());
        QTest::mouseClick(lock, Qt::LeftButton, {}, QPoint(6, lock->height() / 2));
        EXPECT_EQ(Entry()[7], 1);
        for (QWidget* w : parts) EXPECT_FALSE(w->isEnabled());
    }
    // Voxel's buffer follows "Use".
    CEffectPanel* voxel = Edit(PanelNamed("Voxel")->DefaultRecord());
    auto* use = Ctrl<QCheckBox>(voxel, 1055);
    QWidget* map = Ctrl<QWidget>(voxel, 1124);
    EXPECT_FALSE(map->isEnabled());
    // Ticking "Use" stores 1 in word 4 and enables the buffer combo.
    QTest::mouseClick(use, Qt::LeftButton, {}, QPoint(6, use->height() / 2));
    EXPECT_EQ(Entry()[4], 1);
    EXPECT_TRUE(map->isEnabled());
}

TEST_F(PanelsTest, DeformationBufferCombosAndTheScratchSource) {
    CEffectPanel* scratch = Edit(PanelNamed("Scratch")->DefaultRecord());
    auto* source = Ctrl<QComboBox>(scratch, 1126);
    // Scratch's source lists "Image" before the three buffers, so Down from "Image" stores 1,
    // meaning Buffer 1.
    ASSERT_EQ(source->count(), 4);
    EXPECT_EQ(source->itemText(0), "Image");
    EXPECT_EQ(source->itemText(3), "Buffer 3");
    EXPECT_EQ(source->currentIndex(), 0);
    QTest::keyClick(source, Qt::Key_Down);
    EXPECT_EQ(Entry()[8], 1);  // Buffer 1
    // Voxel's combo is on word 5 and Distortion by Buffer's on word 8. Each lists the buffers
    // alone, and Home stores 0.
    for (auto [name, id, word] : {std::tuple{"Voxel", 1124, 5}, std::tuple{"Distortion by Buffer", 1126, 8}}) {
        SCOPED_TRACE(name);
        EffectRecord* rec = CloneRecord(PanelNamed(name)->DefaultRecord());
        (*rec)[word] = 2;
        (*rec)[4] = 1;  // Voxel: "Use"
        CEffectPanel* panel = Edit(rec);
        auto* combo = Ctrl<QComboBox>(panel, id);
        ASSERT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->itemText(0), "Buffer 1");
        QTest::keyClick(combo, Qt::Key_Home);
        EXPECT_EQ(Entry()[word], 0);
        FreeRecord(rec);
    }
    // A new buffer count shows the next time.
    g_bufferCount = 5;
    ASSERT_FALSE(AllocImageStore(64, 32));
    Edit(PanelNamed("Scratch")->DefaultRecord());
    EXPECT_EQ(source->count(), 6);
}

TEST_F(PanelsTest, AddingADeformationScalesItsWords) {
    SetCanvas(256, 256);
    // Each case names the words an add on 256 x 256 must size, and the word that receives the
    // drawn variant (-1 when none does).
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> sized;  // word, value
        int variantWord;                         // -1: none drawn
    } cases[] = {
        {"Sine Distortion", {{3, 32}, {4, 32}}, -1}, {"Distortion by Buffer", {{3, 16}, {4, 16}}, -1},
        {"Glass", {{4, 64}}, 3},                     {"Scratch", {{5, 16}}, 3},
        {"Twirl", {}, 6},                            {"Pinch", {}, 6},
        {"Kaleidoscope", {{5, 2}}, -1},              {"Flip", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeScriptEntries();
        g_currentEffect = 0;
        g_addingEffect = 1;
        ResetRandomGenerators();
        g_randomGenerator = 1;
        // The variant that the add must draw from a freshly seeded generator.
        const int32_t variant = Random(32767);
        ResetRandomGenerators();
        ShowEffectPanel(c.name);
        ASSERT_EQ(g_effectList.size(), 1u);
        for (auto [word, value] : c.sized) EXPECT_EQ(Entry()[word], value) << word;
        if (c.variantWord >= 0) { EXPECT_EQ(Entry()[c.variantWord], variant); }
    }
    // Two Twirls get two variants.
    FreeScriptEntries();
    g_currentEffect = 0;
    g_addingEffect = 1;
    // The generators are not reset between these two adds, so the second Twirl draws the next
    // value and word 6 differs between the entries.
    ShowEffectPanel("Twirl");
    g_effectCount = 1;
    g_currentEffect = 1;
    ShowEffectPanel("Twirl");
    ASSERT_EQ(g_effectList.size(), 2u);
    EXPECT_NE(Entry(0)[6], Entry(1)[6]);
}

TEST_F(PanelsTest, DeformationRangesOnSmallCanvases) {
    // Below 16 pixels the amount sliders' upper end lies below the lower
    // one: they show the lower end alone.
    SetCanvas(12, 40);
    CEffectPanel* twirl = Edit(PanelNamed("Twirl")->DefaultRecord());
    EXPECT_EQ(Ctrl<QScrollBar>(twirl, 1023)->minimum(), 1);
    EXPECT_EQ(Ctrl<QScrollBar>(twirl, 1023)->maximum(), 1);
    EXPECT_EQ(Ctrl<QScrollBar>(twirl, 1024)->maximum(), 2);
    CEffectPanel* kaleidoscope = Edit(PanelNamed("Kaleidoscope")->DefaultRecord());
    EXPECT_EQ(Ctrl<QScrollBar>(kaleidoscope, 1024)->maximum(), 1);
    CEffectPanel* offset = Edit(PanelNamed("Offset")->DefaultRecord());
    EXPECT_EQ(Ctrl<QScrollBar>(offset, 1006)->minimum(), -11);
    EXPECT_EQ(Ctrl<QScrollBar>(offset, 1023)->maximum(), 39);
}
