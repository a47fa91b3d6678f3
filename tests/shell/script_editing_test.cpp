// Script editing and the view commands, driven through the real main window:
// the effects tree, the script list and its buttons, the panels, the zoom
// controls and panning.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <vector>

#include "addpending.h"
#include "catalogue.h"
#include "checksum.h"
#include "composite.h"
#include "effectpanel.h"
#include "executor.h"
#include "imagestore.h"
#include "panelhost.h"
#include "random.h"
#include "render.h"
#include "script.h"
#include "scriptlist.h"
#include "modal_start.h"
#include "newimage.h"
#include "shell_fixture.h"
#include "system.h"
#include "viewcontroller.h"

namespace {

// FNV-1a hash over all g_imageBytes bytes of the window's image. The tests treat equal hashes as
// equal pixels.
uint32_t ImageHash() { return testkit::Fnv1a32(g_image, static_cast<size_t>(g_imageBytes)); }

// Main window fixture for script editing. It captures beeps and URL openings through platform
// hooks, and requires Start to succeed with a 256 pixel wide canvas and Auto Generate on, which
// the expectations below depend on.
class ScriptEditing : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The hooks record into members so tests can assert on them. The URL hook returns
        // urlOpens, which lets a test make every opening fail.
        platform::SetBeepHook([this](platform::BeepKind k) { beeps.push_back(k); });
        platform::SetOpenUrlHook([this](const QString& url) {
            urls.push_back(url);
            return urlOpens;
        });
        ASSERT_TRUE(Start());
        ASSERT_EQ(g_canvasWidth, 256);
        ASSERT_EQ(g_config.autoGenerate, 1);
        tree = Control<QTreeWidget>(ctl::EffectsTree);
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        // The hooks are reset to empty functions after the base teardown so they never call into a
        // destroyed fixture.
        platform::SetBeepHook({});
        platform::SetOpenUrlHook({});
    }

    void Choose(const char* name) {
        // Exactly one tree item must carry the name. Making it current drives the tree's selection
        // handling as a user's choice would.
        const QList<QTreeWidgetItem*> items = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << name;
        tree->setCurrentItem(items.first());
    }
    void AddEffect(const char* name) {
        Choose(name);
        Control<QPushButton>(ctl::Add)->click();
        // A committed entry leaves nothing pending.
        ASSERT_EQ(g_pendingEffect, 0);
    }
    void SelectRow(int row) { g_scriptList->setCurrentRow(row); }
    CEffectPanel* Panel(const char* name) {
        // Finds the panel by the catalogue position of the kind's name. An unknown name gives a
        // position the index would not cover.
        return g_panels[static_cast<size_t>(FindCataloguePositionByName(name))];
    }
    QScrollBar* Slider(const char* name, int id) {
        // qobject_cast yields nullptr when the control is not a scroll bar, which is why callers
        // check for null.
        return qobject_cast<QScrollBar*>(Panel(name)->Control(id));
    }
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (const EffectRecord* r : g_effectList) ids.push_back(r->effectId);
        return ids;
    }
    QStringList RowTexts() const {
        QStringList texts;
        for (int i = 0; i < g_scriptList->count(); ++i) texts << g_scriptList->item(i)->text();
        return texts;
    }
    // Each row keeps its icon index in Qt::UserRole; the tests compare it when an entry is enabled
    // or disabled.
    int RowImage(int row) const { return g_scriptList->item(row)->data(Qt::UserRole).toInt(); }

    // The committed script run by the engine alone from a black image, on
    // copies of its records; the window's image is left as it was.
    uint32_t DirectRender() {
        // Clears the image and every buffer, then runs each record on a clone so RunEffect cannot
        // change the window's records. The image is restored afterwards, but the buffers are left
        // cleared.
        const size_t bytes = static_cast<size_t>(g_imageBytes);
        std::vector<uint8_t> saved(g_image, g_image + bytes);
        FillBytes(g_image, 0, bytes);
        for (uint8_t* b : g_buffers) FillBytes(b, 0, bytes);
        // Counts the pending entry as well when one is being added; for example, two committed
        // entries plus one pending give n = 3.
        const int32_t n = g_effectCount + (g_addingEffect == 1 ? 1 : 0);
        for (int32_t i = 0; i < n; ++i) {
            EffectRecord* copy = CloneRecord(g_effectList[static_cast<size_t>(i)]);
            // Each record runs with the seamless flag taken from its own row's check box, as the
            // window does.
            g_seamless = g_scriptList->item(i)->checkState() == Qt::Checked ? 1 : 0;
            RunEffect(copy);
            FreeRecord(copy);
        }
        const uint32_t hash = ImageHash();
        std::memcpy(g_image, saved.data(), bytes);
        return hash;
    }
    // Whether the view shows the image's pixels (zoom 100 on a 256 x 256 canvas).
    bool ViewShowsImage() const {
        // Compares the low 24 bits of every canvas pixel with g_viewBits at (x + 1, y + 1), using
        // a row stride of kViewSide; pixel (0, 0) is read at index kViewSide + 1. The alpha byte
        // is ignored.
        for (int y = 0; y < g_canvasHeight; ++y)
            for (int x = 0; x < g_canvasWidth; ++x) {
                uint32_t pixel;
                std::memcpy(&pixel, PixelAt(g_image, x, y), 4);
                if ((g_viewBits[(y + 1) * kViewSide + x + 1] & 0xFFFFFFu) != (pixel & 0xFFFFFFu)) return false;
            }
        return true;
    }
    void SendMouse(QWidget* to, QEvent::Type type, QPoint local, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Move events carry no triggering button, while press and release report the left button.
        // The buttons argument gives the held state.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(local), QPointF(to->mapToGlobal(local)), button, buttons, mods);
        QCoreApplication::sendEvent(to, &event);
    }
    // Drags row `row` with the mouse and drops it at `drop` of the list's viewport.
    void DragRow(int row, QPoint drop) {
        // The press and a 20 pixel move on the viewport must start the controller's drag. The drop
        // is then sent to the dialog's client widget, with the point mapped through global
        // coordinates, and releasing there must end the drag.
        QWidget* viewport = g_scriptList->viewport();
        const QPoint start = g_scriptList->visualItemRect(g_scriptList->item(row)).center();
        SendMouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseMove, start + QPoint(0, 20), Qt::LeftButton);
        ASSERT_TRUE(dialog->FindFeature<CScriptListController>()->Dragging());
        QWidget* client = dialog->Client();
        const QPoint at = client->mapFromGlobal(viewport->mapToGlobal(drop));
        SendMouse(client, QEvent::MouseMove, at, Qt::LeftButton);
        SendMouse(client, QEvent::MouseButtonRelease, at, Qt::NoButton);
        ASSERT_FALSE(dialog->FindFeature<CScriptListController>()->Dragging());
    }

    QTreeWidget* tree = nullptr;
    std::vector<platform::BeepKind> beeps;
    std::vector<QString> urls;
    // When false, the URL hook reports that nothing could be opened.
    bool urlOpens = true;  // a browser and a mail program start
};

TEST_F(ScriptEditing, ChoosingEditingAndAddingAnEffect) {
    Choose("Lines");
    // Choosing a kind makes it pending and shows a provisional row before Add is pressed.
    ASSERT_EQ(g_pendingEffect, 1);
    EXPECT_EQ(g_addingEffect, 1);
    EXPECT_EQ(RowTexts(), QStringList{"Lines"});
    // An enabled entry's row shows icon index kCategoryGenerate - 1.
    EXPECT_EQ(RowImage(0), kCategoryGenerate - 1);
    EXPECT_EQ(g_scriptList->item(0)->checkState(), Qt::Checked);  // the default seamless flag
    // While an entry is pending the list is disabled and only Add and Cancel are enabled.
    EXPECT_FALSE(g_scriptList->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(ctl::Add)->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(ctl::Cancel)->isEnabled());
    for (QPushButton* b : {Control<QPushButton>(ctl::Remove), Control<QPushButton>(ctl::State), Control<QPushButton>(ctl::Copy),
                           Control<QPushButton>(ctl::Paste)})
        EXPECT_FALSE(b->isEnabled());
    ASSERT_EQ(Ids(), std::vector<int32_t>{kLinesId});
    // The pending Lines entry renders without a full run, and its picture equals a fresh run of
    // the script.
    EXPECT_EQ(g_fullRender, 0);
    const uint32_t first = ImageHash();
    EXPECT_EQ(first, DirectRender());

    // A page step of the Amount slider edits the record and renders it.
    QScrollBar* amount = Slider("Lines", 1023);
    ASSERT_NE(amount, nullptr);
    const int before = g_effectList[0]->words()[4];
    amount->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // One page step adds 10 * g_config.sliderStep to word 4 of the record; with a step of 1 that
    // is 10.
    EXPECT_EQ(g_effectList[0]->words()[4], before + 10 * g_config.sliderStep);
    EXPECT_NE(ImageHash(), first);
    EXPECT_EQ(ImageHash(), DirectRender());
    // Repainting first makes g_viewBits reflect the newly rendered image.
    dialog->FindFeature<CViewController>()->View()->repaint();
    EXPECT_TRUE(ViewShowsImage());

    // The second Add commits the entry: the tree returns to the first category node and the cache
    // takes the current image, so later entries render on top of it.
    Control<QPushButton>(ctl::Add)->click();
    EXPECT_EQ(g_effectCount, 1);
    EXPECT_EQ(g_currentEffect, 1);
    EXPECT_EQ(g_addingEffect, 0);
    EXPECT_TRUE(g_scriptList->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(ctl::Add)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(ctl::Cancel)->isEnabled());
    EXPECT_EQ(tree->currentItem()->text(0), g_categoryNames[0]);
    EXPECT_EQ(std::memcmp(g_cachedImage, g_image, static_cast<size_t>(g_imageBytes)), 0);

    // The next entry renders over the cached image and matches a full run.
    Choose("Circles");
    // Circles renders over the cached image without a full run, and the result still equals a run
    // of the whole script.
    EXPECT_EQ(g_fullRender, 0);
    EXPECT_EQ(ImageHash(), DirectRender());
}

TEST_F(ScriptEditing, ReplacingCancellingAndDroppingThePendingEntry) {
    Choose("Lines");
    // A second choice replaces the pending entry instead of adding a row.
    Choose("Circles");
    EXPECT_EQ(RowTexts(), QStringList{"Circles"});
    EXPECT_EQ(Ids(), std::vector<int32_t>{kCirclesId});
    // Cancelling the only entry leaves an empty script, which renders as a black image.
    Control<QPushButton>(ctl::Cancel)->click();
    EXPECT_EQ(g_scriptList->count(), 0);
    EXPECT_TRUE(g_effectList.empty());
    EXPECT_EQ(g_addingEffect, 0);
    for (int i = 0; i < g_imageBytes; ++i) ASSERT_EQ(g_image[i], 0) << i;  // empty script: black
    EXPECT_FALSE(Control<QPushButton>(ctl::Add)->isEnabled());

    // A category drops the pending entry; a buffer effect makes the run full.
    AddEffect("Lines");
    Choose("Move to Buffer");
    // A buffer effect pending sets g_fullRender to 1.
    EXPECT_EQ(g_fullRender, 1);
    Choose("Deform");
    // Choosing Deform drops the pending entry; only the committed Lines remains and the list is
    // enabled again.
    EXPECT_EQ(Ids(), std::vector<int32_t>{kLinesId});
    EXPECT_EQ(RowTexts(), QStringList{"Lines"});
    EXPECT_TRUE(g_scriptList->isEnabled());
    EXPECT_EQ(ImageHash(), DirectRender());
}

// Cancelling a buffer effect runs the whole script again: the buffer loses
// the image that the pending entry moved into it.
TEST_F(ScriptEditing, CancelledMoveToBufferEmptiesTheBuffer) {
    AddEffect("Lines");
    Choose("Move to Buffer");
    // While Move to Buffer is pending, buffer 0 holds the rendered image.
    const auto bufferHash = [] { return testkit::Fnv1a32(g_buffers[0], static_cast<size_t>(g_imageBytes)); };
    EXPECT_EQ(bufferHash(), ImageHash());
    // After Cancel, buffer 0 is black again, and the image is the committed Lines picture, equal
    // to a full run and not black.
    Control<QPushButton>(ctl::Cancel)->click();
    std::vector<uint8_t> black(static_cast<size_t>(g_imageBytes), 0);
    EXPECT_EQ(bufferHash(), testkit::Fnv1a32(black.data(), black.size()));
    EXPECT_EQ(ImageHash(), DirectRender());
    EXPECT_NE(ImageHash(), testkit::Fnv1a32(black.data(), black.size()));
}

TEST_F(ScriptEditing, RecordThatCannotBeAllocated) {
    Choose("Lines");
    // The failing allocator is set only while Circles replaces Lines and is restored at once, so
    // later code allocates normally.
    g_panelRecordAllocator = [](size_t) -> EffectRecord* { return nullptr; };
    Choose("Circles");
    g_panelRecordAllocator = AllocRecord;
    // Exactly one message box reports the failure, with its text, caption and icon checked.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Not enough memory.");
    EXPECT_EQ(calls[0].caption, "Error");
    EXPECT_EQ(calls[0].icon, platform::MsgIcon::Exclamation);
    // Nothing is pending: the replaced Lines entry is gone as well.
    EXPECT_EQ(g_pendingEffect, 0);
    EXPECT_EQ(g_addingEffect, 0);
    EXPECT_TRUE(g_effectList.empty());
    EXPECT_EQ(g_scriptList->count(), 0);
    EXPECT_TRUE(g_scriptList->isEnabled());
    // The tree returns to its top node and the first panel is shown, as after a cancelled Add.
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    EXPECT_TRUE(g_panels[0]->isVisible());
}

// A click on a kind that makes no entry (its record cannot be allocated, or
// the kind has no panel table) while a row is edited leaves the tree and the
// buttons as a cancelled Add leaves them.
TEST_F(ScriptEditing, AChoiceThatMakesNoEntryLeavesTheTreeAndTheButtonsAsCancelDoes) {
    AddEffect("Lines");
    AddEffect("Circles");
    // Rectangles is tried with a failing allocation. The loop then adds the first catalogue kind
    // that has a panel but no record and is listed in the tree; if none exists, only Rectangles is
    // tried.
    std::vector<std::pair<std::string, bool>> choices = {{"Rectangles", true}};  // name, allocation fails
    for (int p = 1; p < kCatalogueSize; ++p)
        if (g_panels[static_cast<size_t>(p)] && !g_panels[static_cast<size_t>(p)]->HasRecord() &&
            !tree->findItems(g_effectNames[p], Qt::MatchExactly | Qt::MatchRecursive).isEmpty()) {
            choices.push_back({g_effectNames[p], false});
            break;
        }
    for (const auto& [name, failing] : choices) {
        SCOPED_TRACE(name);
        // Each round starts with row 0 selected, so the State button is enabled before the click.
        SelectRow(0);
        ASSERT_TRUE(Control<QPushButton>(ctl::State)->isEnabled());
        QTreeWidgetItem* item = tree->findItems(QString::fromStdString(name), Qt::MatchExactly | Qt::MatchRecursive)[0];
        // The item must be on screen for visualItemRect to give a point that the click can reach.
        tree->scrollToItem(item);
        if (failing) g_panelRecordAllocator = [](size_t) -> EffectRecord* { return nullptr; };
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        g_panelRecordAllocator = AllocRecord;
        // Handlers of the click may post further work; flushing it lets the checks below see the
        // final state.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Only the failing allocation shows a message box. calls is cleared so the next round
        // counts from zero.
        EXPECT_EQ(calls.size(), failing ? 1u : 0u);
        calls.clear();
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
        EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{tree->topLevelItem(0)}) << "the highlight";
        // All six script buttons end disabled and no row stays selected, as after a cancelled Add.
        for (int id : {ctl::Add, ctl::Cancel, ctl::State, ctl::Remove, ctl::Copy, ctl::Paste})
            EXPECT_FALSE(Control<QPushButton>(id)->isEnabled()) << id;
        EXPECT_TRUE(g_scriptList->selectedItems().isEmpty());
        EXPECT_TRUE(g_scriptList->isEnabled());
        EXPECT_EQ(Ids(), (std::vector<int32_t>{kLinesId, kCirclesId}));
        EXPECT_EQ(g_addingEffect, 0);
        EXPECT_TRUE(g_panels[0]->isVisible());
    }
}

TEST_F(ScriptEditing, CommandsRefusedWhileAnEffectIsPending) {
    Choose("Lines");
    QString shown;
    // Resample and Batch Processing are both refused while an entry is pending.
    for (int command : {int(cmd::Resample), int(cmd::BatchProcessing)}) {
        beeps.clear();
        // The timer fires inside the warning's modal loop. It joins the title and every non-empty
        // label text with "|" and closes the box so OnCommand returns.
        QTimer::singleShot(0, [&shown] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box) return;
            shown = box->windowTitle();
            for (const QLabel* l : box->findChildren<QLabel*>())
                if (!l->text().isEmpty()) shown += "|" + l->text();
            box->close();
        });
        dialog->OnCommand(command);
        EXPECT_EQ(shown, "Warning...|Press \"Add\" or \"Cancel\" button before");
        // Each refusal beeps exactly once with the exclamation kind, and the pending entry
        // survives both.
        EXPECT_EQ(beeps, std::vector<platform::BeepKind>{platform::BeepKind::Exclamation});
    }
    EXPECT_EQ(g_pendingEffect, 1);
}

// The warning's frame holds its picture, inside the box and above its button.
TEST_F(ScriptEditing, AddPendingWarningShowsItsPicture) {
    CAddPendingWarningDlg warning(dialog.get());
    const QLabel* frame = nullptr;
    // Takes the last label with a frame as the picture's frame.
    for (const QLabel* l : warning.findChildren<QLabel*>())
        if (l->frameShape() != QFrame::NoFrame) frame = l;
    ASSERT_NE(frame, nullptr);
    const QPixmap picture = frame->pixmap();
    ASSERT_FALSE(picture.isNull());
    // The picture must be 196 x 119, lie inside the dialog and end above the OK button.
    EXPECT_EQ(picture.size(), QSize(196, 119));
    EXPECT_TRUE(warning.rect().contains(frame->geometry()));
    const QWidget* ok = platform::FindControl(&warning, platform::kIdOk);
    ASSERT_NE(ok, nullptr);
    EXPECT_LT(frame->geometry().bottom(), ok->geometry().top());
}

TEST_F(ScriptEditing, StateAndRemove) {
    AddEffect("Lines");
    AddEffect("Circles");
    // Selecting a row makes it current and removes the tree's highlight.
    SelectRow(0);
    EXPECT_EQ(g_currentEffect, 0);
    EXPECT_EQ(tree->currentItem(), nullptr);  // the tree's highlight is gone
    EXPECT_TRUE(Control<QPushButton>(ctl::State)->isEnabled());
    EXPECT_TRUE(Panel("Lines")->isVisible());
    // State toggles the disabled flag and changes the row's icon index to 6. It also clears the
    // current entry, which disables Remove until a row is selected again.
    Control<QPushButton>(ctl::State)->click();
    EXPECT_EQ(g_effectList[0]->disabled, 1);
    EXPECT_EQ(RowImage(0), 6);
    EXPECT_EQ(g_currentEffect, -1);
    EXPECT_FALSE(Control<QPushButton>(ctl::Remove)->isEnabled());
    EXPECT_EQ(ImageHash(), DirectRender());
    // Now only Circles shows.
    const uint32_t circlesOnly = ImageHash();
    SelectRow(0);
    Control<QPushButton>(ctl::State)->click();
    EXPECT_EQ(g_effectList[0]->disabled, 0);
    EXPECT_EQ(RowImage(0), kCategoryGenerate - 1);
    EXPECT_NE(ImageHash(), circlesOnly);

    SelectRow(0);
    Control<QPushButton>(ctl::Remove)->click();
    EXPECT_EQ(Ids(), std::vector<int32_t>{kCirclesId});
    EXPECT_EQ(RowTexts(), QStringList{"Circles"});
    EXPECT_EQ(g_effectCount, 1);
    EXPECT_EQ(ImageHash(), circlesOnly);
    // Without a selected row the buttons do nothing.
    dialog->OnCommand(ctl::Remove);
    dialog->OnCommand(ctl::State);
    EXPECT_EQ(g_effectCount, 1);
    EXPECT_EQ(g_effectList[0]->disabled, 0);
}

TEST_F(ScriptEditing, ReorderByDrag) {
    AddEffect("Lines");
    AddEffect("Circles");
    AddEffect("Rectangles");
    // Marks the first 16 bytes so the checks can tell whether the move rendered again.
    std::memset(g_image, 0x11, 16);  // shows whether the move rendered
    // Dropping 12 pixels above the viewport's bottom lies below the last row, so Lines moves to
    // the end and the current row follows it to index 2.
    DragRow(0, QPoint(5, g_scriptList->viewport()->height() - 12));  // below the last row
    EXPECT_EQ(Ids(), (std::vector<int32_t>{kCirclesId, kRectanglesId, kLinesId}));
    EXPECT_EQ(RowTexts(), (QStringList{"Circles", "Rectangles", "Lines"}));
    EXPECT_EQ(g_currentEffect, 2);
    EXPECT_EQ(g_scriptList->currentRow(), 2);
    EXPECT_EQ(ImageHash(), DirectRender());

    // Dropped on itself: nothing moves, nothing renders.
    g_fullRender = 0;
    std::memset(g_image, 0x11, 16);
    const QRect own = g_scriptList->visualItemRect(g_scriptList->item(1));
    DragRow(1, own.topLeft() + QPoint(2, 0));
    EXPECT_EQ(Ids(), (std::vector<int32_t>{kCirclesId, kRectanglesId, kLinesId}));
    EXPECT_EQ(g_image[0], 0x11);
}

TEST_F(ScriptEditing, CopyAndPaste) {
    AddEffect("Lines");
    AddEffect("Circles");
    AddEffect("Rectangles");
    SelectRow(2);
    Control<QPushButton>(ctl::Copy)->click();
    EXPECT_TRUE(Control<QPushButton>(ctl::Paste)->isEnabled());
    SelectRow(0);
    // Paste inserts the copied Rectangles before the selected row 0. The selection then stays on
    // Lines, which has moved to row 1.
    Control<QPushButton>(ctl::Paste)->click();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{kRectanglesId, kLinesId, kCirclesId, kRectanglesId}));
    EXPECT_EQ(RowTexts(), (QStringList{"Rectangles", "Lines", "Circles", "Rectangles"}));
    // The pasted record equals the copied one byte for byte over the size the record gives.
    EXPECT_EQ(std::memcmp(g_effectList[0], g_effectList[3], static_cast<size_t>(g_effectList[3]->size)), 0);
    EXPECT_EQ(g_currentEffect, 1);
    EXPECT_EQ(g_scriptList->currentRow(), 1);
    EXPECT_EQ(ImageHash(), DirectRender());
    // A click on the pasted row shows its panel.
    SelectRow(0);
    EXPECT_EQ(g_currentEffect, 0);
    EXPECT_TRUE(Panel("Rectangles")->isVisible());

    // A held record of a kind this build cannot run is not pasted.
    g_copiedRecord->effectId = 999;
    beeps.clear();
    Control<QPushButton>(ctl::Paste)->click();
    EXPECT_EQ(g_effectCount, 4);
    EXPECT_EQ(g_scriptList->count(), 4);
    EXPECT_EQ(beeps.size(), 1u);
}

TEST_F(ScriptEditing, ChangedSeamlessBoxRunsTheWholeScript) {
    AddEffect("Lines");
    AddEffect("Circles");
    g_fullRender = 0;
    const uint32_t before = ImageHash();
    // Unchecking a row's seamless box stores 0 in g_seamlessFlags and forces a full run of the
    // whole script.
    g_scriptList->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(g_fullRender, 1);
    EXPECT_EQ(g_seamlessFlags[0], 0);
    EXPECT_NE(ImageHash(), before);
    EXPECT_EQ(ImageHash(), DirectRender());
}

TEST_F(ScriptEditing, NothingRendersWithAutoGenerateOffUntilGenerate) {
    // Clicking the check box also unchecks the menu action, so the two controls stay in step.
    Control<QCheckBox>(ctl::AutoGenerate)->click();
    EXPECT_EQ(g_config.autoGenerate, 0);
    EXPECT_FALSE(dialog->Action(cmd::AutoGenerate)->isChecked());
    const uint32_t black = ImageHash();
    AddEffect("Lines");
    Choose("Circles");
    Slider("Circles", 1023)->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // With Auto Generate off, neither adding, choosing nor editing changes the image.
    EXPECT_EQ(ImageHash(), black);
    Control<QPushButton>(ctl::Generate)->click();
    EXPECT_EQ(ImageHash(), DirectRender());
    // Generate renders and clears g_forceRender, but g_fullRender stays 0 because the pending
    // entry still needs it.
    EXPECT_EQ(g_forceRender, 0);
    EXPECT_EQ(g_fullRender, 0);  // kept for the pending entry
    const uint32_t generated = ImageHash();
    Slider("Circles", 1023)->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(ImageHash(), generated);
    // Switching it on from the menu renders the pending change at once.
    dialog->Action(cmd::AutoGenerate)->trigger();
    EXPECT_TRUE(Control<QCheckBox>(ctl::AutoGenerate)->isChecked());
    EXPECT_EQ(g_config.autoGenerate, 1);
    EXPECT_NE(ImageHash(), generated);
    EXPECT_EQ(ImageHash(), DirectRender());
}

// Switching Auto Generate back on rebuilds the cache under the committed
// entries and renders once: instant saving writes one numbered image.
TEST_F(ScriptEditing, SwitchingAutoGenerateOnRendersOnce) {
    // Runs twice, first with nothing pending and then with Circles pending. The second round adds
    // one more Lines on top of the first round's.
    for (bool pending : {false, true}) {
        SCOPED_TRACE(pending ? "an entry pending" : "nothing pending");
        Control<QCheckBox>(ctl::AutoGenerate)->click();
        ASSERT_EQ(g_config.autoGenerate, 0);
        AddEffect("Lines");
        if (pending) Choose("Circles");
        // Instant saving is on only around the switch-on click, with the counter reset to 0. A
        // single render therefore writes only instant_0.png, and the counter reads 1.
        g_instantSaving = 1;
        g_instantSavePath = (home.path() + "/instant").toStdString();
        g_instantSaveExt = "png";
        g_instantSaveCounter = 0;
        Control<QCheckBox>(ctl::AutoGenerate)->click();
        const int32_t renders = g_instantSaveCounter;
        g_instantSaving = 0;
        g_instantSavePath.clear();
        const QStringList saved = QDir(home.path()).entryList({"instant_*.png"});
        EXPECT_EQ(saved, QStringList{"instant_0.png"}) << "one image a render";
        // The saved files are removed so the next round's listing starts empty.
        for (const QString& name : saved) QFile::remove(home.path() + "/" + name);
        ASSERT_EQ(g_config.autoGenerate, 1);
        EXPECT_EQ(renders, 1);
        EXPECT_EQ(ImageHash(), DirectRender());
        // In the pending round Cancel drops Circles. The cache must still equal a run of the
        // committed entries, since it was rebuilt under them.
        if (pending) Control<QPushButton>(ctl::Cancel)->click();
        // The cache holds the committed entries: Cancel leaves their picture.
        EXPECT_EQ(testkit::Fnv1a32(g_cachedImage, static_cast<size_t>(g_imageBytes)), DirectRender());
    }
}

TEST_F(ScriptEditing, ZoomAndPanClamp) {
    const auto zoomText = [this] { return Control<QLabel>(ctl::ZoomText)->text(); };
    EXPECT_EQ(g_zoomPercent, 100);
    // A page step adds 10 and a single step subtracts 1; setting the slider position applies the
    // value directly, as dragging the thumb does.
    Control<QScrollBar>(ctl::ZoomBar)->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(g_zoomPercent, 110);
    EXPECT_EQ(Control<QScrollBar>(ctl::ZoomBar)->value(), 110);
    EXPECT_EQ(zoomText(), "110 %");
    Control<QScrollBar>(ctl::ZoomBar)->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(g_zoomPercent, 109);
    Control<QScrollBar>(ctl::ZoomBar)->setSliderPosition(500);  // dragging the thumb
    EXPECT_EQ(g_zoomPercent, 500);
    EXPECT_EQ(zoomText(), "500 %");
    struct Step {
        int command;
        int from, to;
    };
    // Each case sets the zoom, runs one command and checks the zoom, the bar and the label. For
    // example, ZoomOut leaves 1 at 1 and takes 101 to 50; ZoomIn takes 30 to 60 and 1000 to 1600;
    // Zoom100 takes 7 to 100.
    const Step steps[] = {
        {ctl::ZoomOut, 1, 1},      {ctl::ZoomOut, 101, 50}, {ctl::ZoomIn, 1000, 1600},
        {ctl::ZoomIn, 30, 60},     {ctl::Zoom100, 7, 100},
    };
    for (const Step& s : steps) {
        g_zoomPercent = s.from;
        dialog->OnCommand(s.command);
        EXPECT_EQ(g_zoomPercent, s.to) << s.from;
        EXPECT_EQ(Control<QScrollBar>(ctl::ZoomBar)->value(), s.to);
        EXPECT_EQ(zoomText(), QString("%1 %").arg(s.to));
    }
    Control<QScrollBar>(ctl::ZoomBar)->setValue(1600);
    g_zoomPercent = 1600;
    // At 1600 a further page step leaves the zoom unchanged.
    Control<QScrollBar>(ctl::ZoomBar)->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(g_zoomPercent, 1600);

    // Panning at 400 %: the picture is 1024 pixels wide, the pan at most 384.
    g_zoomPercent = 400;
    QWidget* client = dialog->Client();
    const QPoint centre(kViewOriginX + 129, kViewOriginY + 129);
    // A press inside the view starts panning, and the pan follows the mouse offset: a move of (30,
    // -20) gives pan (30, -20).
    SendMouse(client, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    EXPECT_EQ(g_viewPanning, 1);
    SendMouse(client, QEvent::MouseMove, centre + QPoint(30, -20), Qt::LeftButton);
    EXPECT_EQ(g_viewPanX, 30);
    EXPECT_EQ(g_viewPanY, -20);
    // A further (700, -700) would pass the limit, so the pan is clamped to (384, -384).
    SendMouse(client, QEvent::MouseMove, centre + QPoint(30, -20) + QPoint(700, -700), Qt::LeftButton);
    EXPECT_EQ(g_viewPanX, 384);
    EXPECT_EQ(g_viewPanY, -384);
    // With a modifier held the view does not move.
    SendMouse(client, QEvent::MouseMove, centre, Qt::LeftButton, Qt::ShiftModifier);
    // The move with Shift held left the pan unchanged; releasing the button ends panning.
    EXPECT_EQ(g_viewPanX, 384);
    SendMouse(client, QEvent::MouseButtonRelease, centre, Qt::NoButton);
    EXPECT_EQ(g_viewPanning, 0);
    // Outside the view a click does not pan.
    SendMouse(client, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    // A press at (5, 5) of the client lies outside the view and starts no panning.
    EXPECT_EQ(g_viewPanning, 0);
    SendMouse(client, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::NoButton);
    // Back at 100 % the pan is 0 again.
    dialog->OnCommand(ctl::Zoom100);
    // Zoom100 resets both pan offsets to 0.
    EXPECT_EQ(g_viewPanX, 0);
    EXPECT_EQ(g_viewPanY, 0);
}

TEST_F(ScriptEditing, AutoZoomFollowsTheCanvas) {
    struct Case {
        int w, h, zoom;
    };
    const Case cases[] = {{256, 256, 100}, {300, 20, 86}, {1000, 200, 26}, {8, 8, 1600}, {30000, 8, 1}};
    for (const Case& c : cases) {
        // AllocImageStore returns false on success here, so each case first resizes the store to
        // the given canvas.
        ASSERT_FALSE(AllocImageStore(c.w, c.h));
        // A nonzero pan shows that AutoZoom resets it to 0.
        g_viewPanX = 5;
        dialog->OnCommand(ctl::AutoZoom);
        // For example, 256 x 256 fits at 100, 8 x 8 hits the 1600 limit and 30000 x 8 falls to 1.
        EXPECT_EQ(g_zoomPercent, c.zoom) << c.w;
        EXPECT_EQ(Control<QScrollBar>(ctl::ZoomBar)->value(), c.zoom);
        EXPECT_EQ(g_viewPanX, 0);
    }
}

TEST_F(ScriptEditing, ViewSourceShowsABufferWithoutRunning) {
    AddEffect("Lines");
    const uint32_t image = ImageHash();
    FillBytes(g_buffers[1], 0x40, static_cast<size_t>(g_imageBytes));
    // setCurrentIndex does not emit activated, so the test emits it to run the window's handler.
    g_viewSourceCombo->setCurrentIndex(2);
    emit g_viewSourceCombo->activated(2);
    EXPECT_EQ(g_viewSource, 2);
    // The view shows buffer 1's fill at (1, 1), while the image hash shows that nothing ran.
    EXPECT_EQ(g_viewBits[1 * kViewSide + 1] & 0xFFFFFFu, 0x404040u);
    EXPECT_EQ(ImageHash(), image);
    g_viewSourceCombo->setCurrentIndex(0);
    emit g_viewSourceCombo->activated(0);
    // After switching back to source 0 and repainting, the view shows the image again.
    dialog->FindFeature<CViewController>()->View()->repaint();
    EXPECT_TRUE(ViewShowsImage());
}

TEST_F(ScriptEditing, ClipboardAndLinks) {
    AddEffect("Lines");
    dialog->OnCommand(cmd::CopyImage);
    EXPECT_EQ(dialog->StatusText(), "Image is copied to clipboard.");
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(g_canvasWidth, g_canvasHeight));
    for (int y = 0; y < g_canvasHeight; y += 17)
        for (int x = 0; x < g_canvasWidth; x += 13) {
            const uint8_t* p = PixelAt(g_image, x, y);
            // The clipboard image is checked on a grid of every 13th column and 17th row.
            // qRgb(p[2], p[1], p[0]) shows the image keeps its bytes in blue, green, red order.
            ASSERT_EQ(copied.pixel(x, y) & 0xFFFFFFu, qRgb(p[2], p[1], p[0]) & 0xFFFFFFu) << x << "," << y;
        }
    dialog->OnCommand(cmd::WebSite);
    dialog->OnCommand(cmd::TechnicalSupport);
    ASSERT_EQ(urls.size(), 2u);
    // The web site opens an https address and support a mailto address, both through the hook,
    // with no message box.
    EXPECT_TRUE(urls[0].startsWith("https://"));
    EXPECT_TRUE(urls[1].startsWith("mailto:"));
    EXPECT_TRUE(calls.empty());
}

// Without a browser or a mail program that can be started, Web Site and
// Technical Support say so in a message box.
TEST_F(ScriptEditing, LinksThatCannotBeOpenedAreReported) {
    // Makes the URL hook report failure for every address.
    urlOpens = false;
    const struct {
        int command;
        const char* prefix;
        const char* reason;
    } cases[] = {
        {cmd::WebSite, "Unable to open the web site ", "no web browser could be started."},
        {cmd::TechnicalSupport, "Unable to write to ", "no mail program could be started."},
    };
    for (const auto& c : cases) {
        calls.clear();
        urls.clear();
        dialog->Action(c.command)->trigger();
        ASSERT_EQ(urls.size(), 1u);
        ASSERT_EQ(calls.size(), 1u);
        QString address = urls[0];
        // A mailto address loses its 7-character scheme and anything after '?', leaving the plain
        // address the message names.
        if (address.startsWith("mailto:")) address = address.mid(7).section('?', 0, 0);
        // The expected message is the prefix, the address, ": " and the reason; for example, the
        // web site case reads "Unable to open the web site " followed by the address, ": " and the
        // browser reason.
        EXPECT_EQ(calls[0].text, c.prefix + address + ": " + c.reason);
        EXPECT_EQ(calls[0].caption, "Error");
        EXPECT_EQ(calls[0].icon, platform::MsgIcon::Exclamation);
    }
}

// The entry held by Copy lives until the program ends: File > New keeps it
// as Open does, and it is pasted into the new style.
class ModalScriptEditing : public ModalWindowTest<> {
protected:
    // Reads a record as size / 4 words of 32 bits, so two records can be compared word by word.
    static std::vector<int32_t> Words(const EffectRecord* r) { return {r->words(), r->words() + r->size / 4}; }
};

TEST_F(ModalScriptEditing, NewKeepsTheEntryHeldByCopy) {
    // The body runs inside the window's modal loop, and RunModal must succeed for the test to
    // pass.
    ASSERT_TRUE(RunModal([&] {
        AddEffect("Rectangles");
        g_scriptList->setCurrentRow(0);
        Control<QPushButton>(ctl::Copy)->click();
        const std::vector<int32_t> copied = Words(g_effectList[0]);
        // With the script marked unmodified, the New dialog is the only dialog the test expects.
        g_modified = 0;
        bool asked = false;
        // Notes whether the next dialog is the New dialog and confirms it with OK.
        OnNextDialog([&](QWidget* modal) {
            asked = dynamic_cast<CNewImageDlg*>(modal) != nullptr;
            platform::FindControl<QPushButton>(modal, platform::kIdOk)->click();
        });
        Choose("&File", "&New...");
        ASSERT_TRUE(asked);
        // New empties the script, yet the held entry stays available to Paste.
        ASSERT_EQ(g_effectCount, 0);
        AddEffect("Lines");
        g_scriptList->setCurrentRow(0);
        auto* paste = Control<QPushButton>(ctl::Paste);
        ASSERT_TRUE(paste->isEnabled());
        paste->click();
        // Paste inserts the held Rectangles before the selected Lines row, with the same words as
        // when it was copied.
        ASSERT_EQ(g_effectCount, 2);
        EXPECT_EQ(g_scriptList->item(0)->text(), "Rectangles");
        EXPECT_EQ(Words(g_effectList[0]), copied);
    }));
}

}  // namespace
