// The two profiles as data (menus, keys, kinds offered) and the main window
// built from the plug-in's profile in the same process as the program's.
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>
#include <QPushButton>
#include <QTreeWidget>
#include <QToolButton>
#include <set>

#include "catalogue.h"
#include "defaults.h"
#include "effectpanel.h"
#include "handover.h"
#include "imagestore.h"
#include "newimage.h"
#include "options.h"
#include "panelhost.h"
#include "profile.h"
#include "resample.h"
#include "scriptlist.h"
#include "shell_fixture.h"

namespace {

// Gathers the command ids of every menu whose title matches exactly, keeping menu order and any 0
// entries such as the one in the Tools list below. An unknown title yields an empty vector, so an
// empty result would still compare equal between profiles.
std::vector<int> MenuIds(const ProgramProfile& p, const char* title) {
    std::vector<int> ids;
    for (const MenuDef& m : p.menus)
        if (std::string(m.title) == title)
            for (const MenuEntry& e : m.items) ids.push_back(e.id);
    return ids;
}

// Each accelerator becomes an (id, key text) pair through QKeySequence::toString, so two profiles
// can be compared as sets whatever order their tables use. Identical pairs collapse into one.
std::set<std::pair<int, QString>> Keys(const ProgramProfile& p) {
    std::set<std::pair<int, QString>> keys;
    for (const Accelerator& a : p.accelerators) keys.insert({a.id, QKeySequence(a.key).toString()});
    return keys;
}

// The Generate node's entries a profile offers.
std::vector<std::string> GenerateEntries(const ProgramProfile& p) {
    std::vector<std::string> names;
    // Walks catalogue positions 1 through g_categoryCounts[0], the entries of the first category,
    // and skips position 0. Only the names of kinds the profile offers are kept, so each profile's
    // list can be counted and searched on its own.
    for (int e = 1; e <= g_categoryCounts[0]; ++e)
        if (p.offersKind(g_effectCatalogue[e].effectId)) names.push_back(g_effectNames[e]);
    return names;
}

}  // namespace

// Checks both profiles purely as tables, with no window built: the plug-in keeps the File and Help
// menus whole, trims View and Tools, drops one key and one kind.
TEST(Profiles, MenusKeysAndKindsAsData) {
    std::vector<std::string> titles;
    for (const MenuDef& m : kPlugInProfile.menus) titles.push_back(m.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&View", "&Tools", "&Help"}));
    EXPECT_EQ(MenuIds(kPlugInProfile, "&File"), MenuIds(kProgramProfile, "&File"));
    EXPECT_EQ(MenuIds(kPlugInProfile, "&Help"), MenuIds(kProgramProfile, "&Help"));
    // The plug-in's View and Tools menus are given literally, including a 0 entry in Tools, so any
    // added, missing or reordered item fails the test.
    EXPECT_EQ(MenuIds(kPlugInProfile, "&View"),
              (std::vector<int>{cmd::FullScreenPreview, cmd::AutoZoom, cmd::AutoGenerate, cmd::FitZoom100}));
    EXPECT_EQ(MenuIds(kPlugInProfile, "&Tools"),
              (std::vector<int>{cmd::InstantSaving, cmd::CopyImage, 0, cmd::Options, cmd::PreviewOptions}));
    // Preview3D closes the program's View menu, and it is absent from the plug-in's list above.
    EXPECT_EQ(MenuIds(kProgramProfile, "&View").back(), cmd::Preview3D);

    // The same keys without Ctrl+3.
    std::set<std::pair<int, QString>> keys = Keys(kProgramProfile);
    // erase returns how many elements it removed, so 1 proves the program holds exactly this pair.
    // What remains must then equal the plug-in's set.
    EXPECT_EQ(keys.erase({cmd::Preview3D, "Ctrl+3"}), 1u);
    EXPECT_EQ(Keys(kPlugInProfile), keys);
    // BatchProcessing and PlayFile still have keys in the plug-in, even though neither id appears
    // in its menu lists above.
    EXPECT_TRUE(keys.count({cmd::BatchProcessing, "Ctrl+B"}) && keys.count({cmd::PlayFile, "Ctrl+A"}));

    // Every kind but Sprites; the Generate node has 18 entries, not 19.
    for (int32_t id = 1; id <= kMaxEffectId; ++id) {
        // Every id from 1 to kMaxEffectId is offered by the program; the plug-in differs only at
        // kSpritesId.
        EXPECT_TRUE(kProgramProfile.offersKind(id)) << id;
        EXPECT_EQ(kPlugInProfile.offersKind(id), id != kSpritesId) << id;
    }
    // 19 entries against 18 places the single missing kind in the first category, and the count of
    // 0 names that kind.
    EXPECT_EQ(GenerateEntries(kProgramProfile).size(), 19u);
    std::vector<std::string> plugIn = GenerateEntries(kPlugInProfile);
    EXPECT_EQ(plugIn.size(), 18u);
    EXPECT_EQ(std::count(plugIn.begin(), plugIn.end(), "Sprites"), 0);

    EXPECT_STREQ(kPlugInProfile.appTitle, "Velmora Plug-in");
    EXPECT_STREQ(kPlugInProfile.dialogCaption, "Velmora Plugin");
    EXPECT_STREQ(kPlugInProfile.configFileName, "velmoraplugin41config.cfg");
    EXPECT_FALSE(kPlugInProfile.splash || kPlugInProfile.askToSaveAtExit);
}

TEST(Profiles, InstallFolders) {
    QTemporaryDir root;
    qputenv("VE_DRIVE_ROOT", root.path().toUtf8());
    // installFolder builds its path under VE_DRIVE_ROOT, so pointing that variable at a temporary
    // directory makes the result predictable. Unsetting it afterwards keeps later tests on the
    // default root.
    EXPECT_EQ(kPlugInProfile.installFolder(), root.path().toStdString() + "/Program Files/Tobrind/");
    qunsetenv("VE_DRIVE_ROOT");
}

// Runs the shared main window fixture under the plug-in profile, with a host picture in place
// before Start imports it.
class PlugInWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        SetProfile(&kPlugInProfile);
        // A host picture of 40 x 30, as the import leaves it.
        picture.assign(size_t(44) * 34 * 4, 0);
        // Only the first 40 * 30 * 4 bytes get a pattern; the rest of the 44 x 34 buffer stays 0.
        // Every fourth byte (i % 4 == 3) is 0, and the others hold i * 3 truncated to a byte; for
        // example i = 100 gives 300 - 256 = 44.
        for (size_t i = 0; i < size_t(40) * 30 * 4; ++i) picture[i] = uint8_t(i % 4 == 3 ? 0 : i * 3);
        // Start reads these three globals, so each test must leave them set before it calls Start.
        g_hostPicture = picture.data();
        g_hostPictureWidth = 40;
        g_hostPictureHeight = 30;
    }
    void TearDown() override {
        // The base teardown runs first, then the host picture and the profile are cleared. The
        // next test therefore begins under the program's default profile.
        MainWindowTest::TearDown();
        g_hostPicture = nullptr;
        g_hostPictureWidth = g_hostPictureHeight = 0;
        SetProfile(nullptr);
    }
    QString PlugInConfigPath() const { return home.path() + "/Tobrind/velmoraplugin41config.cfg"; }

    // Owns the pixels that g_hostPicture points at. It lives as long as the fixture, so the
    // pointer stays valid until TearDown clears it.
    std::vector<uint8_t> picture;
};

TEST_F(PlugInWindowTest, TheWindowOfThePlugInsBuild) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(dialog->windowTitle(), "Velmora Plug-in - Untitled.vef");
    EXPECT_EQ(g_canvasWidth, 40);
    EXPECT_EQ(g_canvasHeight, 30);
    // The import copies the host pixels unchanged: the first g_imageBytes bytes match the buffer
    // filled in SetUp.
    EXPECT_EQ(std::memcmp(g_image, picture.data(), size_t(g_imageBytes)), 0);

    QStringList titles;
    for (QAction* a : dialog->findChild<QMenuBar*>()->actions()) titles << a->text();
    EXPECT_EQ(titles, QStringList({"&File", "&View", "&Tools", "&Help"}));
    // Preview3D gets no action at all, while BatchProcessing has an action only to carry its
    // shortcut.
    EXPECT_EQ(dialog->Action(cmd::Preview3D), nullptr);
    ASSERT_NE(dialog->Action(cmd::BatchProcessing), nullptr);  // a key without a menu item
    EXPECT_EQ(dialog->Action(cmd::BatchProcessing)->shortcut().toString(), "Ctrl+B");

    // Moved controls and the apply button.
    const struct {
        int id, x, y, w, h;
    } places[] = {{1152, 451, 299, 49, 12}, {1030, 398, 299, 49, 12}, {1063, 16, 210, 47, 13},
                  {1064, 70, 210, 47, 13}, {1123, 124, 210, 47, 13}};
    // Each control must sit exactly at its dialog-unit rectangle as converted by
    // platform::DluRect.
    for (const auto& p : places)
        EXPECT_EQ(Control(p.id)->geometry(), platform::DluRect(p.x, p.y, p.w, p.h)) << p.id;
    // In this profile the control with id ctl::MoveImageToEditor is a tool button with a tooltip
    // and an icon. The last test finds a push button under the same id.
    auto* apply = Control<QToolButton>(ctl::MoveImageToEditor);
    ASSERT_NE(apply, nullptr);
    EXPECT_EQ(apply->toolTip(), "Move Image to Graphic Editor");
    EXPECT_FALSE(apply->icon().isNull());

    // No Sprites entry, no Sprites panel; Connect Buffer without its mask.
    auto* tree = Control<QTreeWidget>(ctl::EffectsTree);
    // The Generate node holds 18 children, matching the GenerateEntries count for the plug-in
    // above.
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 18);
    EXPECT_TRUE(tree->findItems("Sprites", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    EXPECT_EQ(g_panels[size_t(FindCataloguePosition(kSpritesId))], nullptr);
    EXPECT_EQ(FindDefaultRecord(kSpritesId), nullptr);
    CEffectPanel* connect = g_panels[size_t(FindCataloguePosition(kConnectBufferId))];
    ASSERT_NE(connect, nullptr);
    // Connect Buffer's panel lacks control 1126 but keeps 1125, and its default record is 32 bytes
    // against 36 under the program's profile.
    EXPECT_EQ(platform::FindControl(connect, 1126), nullptr);
    EXPECT_NE(platform::FindControl(connect, 1125), nullptr);
    ASSERT_NE(FindDefaultRecord(kConnectBufferId), nullptr);
    EXPECT_EQ(FindDefaultRecord(kConnectBufferId)->size, 32);

    // The exit path asks nothing and writes the plug-in's settings.
    tree->setCurrentItem(tree->findItems("Clear Image", Qt::MatchExactly | Qt::MatchRecursive).first());
    // Adding one entry and setting g_modified makes the script dirty, yet OnCancel ends the window
    // without any message box, since calls stays empty.
    dialog->FindFeature<CScriptListController>()->OnAdd();
    ASSERT_EQ(g_effectCount, 1);
    g_modified = 1;
    dialog->OnCancel();
    EXPECT_TRUE(dialog->IsEnded());
    EXPECT_TRUE(calls.empty());
    // The settings land at the plug-in's own path with a fixed size, and nothing is written at the
    // program's ConfigPath.
    EXPECT_EQ(QFileInfo(PlugInConfigPath()).size(), 3804);
    EXPECT_FALSE(QFile::exists(ConfigPath()));
}

// The plug-in's Options: the short layout without the frame rate and the
// initial settings, the focus on its first edit; no Resample.
TEST_F(PlugInWindowTest, TheShortOptionsDialogAndNoResample) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(dialog->Action(cmd::Options)->shortcut().toString(), "Ctrl+W");
    EXPECT_EQ(dialog->FindFeature<CResample>(), nullptr);
    bool shown = false;
    // OnCommand blocks in the modal Options dialog, so the zero-delay timer fires inside that
    // dialog's loop. If no COptionsDlg is active the lambda returns early and shown stays false,
    // which fails the check after OnCommand.
    QTimer::singleShot(0, [&shown] {
        auto* d = qobject_cast<COptionsDlg*>(QApplication::activeModalWidget());
        if (!d) return;
        shown = true;
        EXPECT_EQ(d->size(), platform::DluRect(0, 0, 151, 180).size());
        for (int id : {1079, 1143, 1144, 1142}) EXPECT_EQ(platform::FindControl(d, id), nullptr) << id;
        for (int id : {1080, 1081, 1082, 1133, 1134}) EXPECT_NE(d->Edit(id), nullptr) << id;
        for (int id : {1074, 1132}) EXPECT_NE(platform::FindControl(d, id), nullptr) << id;
        EXPECT_EQ(d->focusWidget(), d->Edit(1080));
        // Replaces the text of edit 1081 with 4 and leaves with Escape. The test then expects
        // g_config.totalBuffers to be 4.
        d->Edit(1081)->selectAll();
        QTest::keyClicks(d->Edit(1081), "4");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    dialog->OnCommand(cmd::Options);
    EXPECT_TRUE(shown);
    EXPECT_EQ(g_config.totalBuffers, 4);
}

TEST_F(PlugInWindowTest, ACommandThatThrowsEndsTheWindowAndKeepsTheError) {
    ASSERT_TRUE(Start());
    dialog->FindFeature<CHandOver>()->SetHandOver([]() -> bool { throw std::runtime_error("hand-over failed"); });
    // The throwing hand-over does not escape OnCommand; the window ends and keeps the exception
    // instead.
    dialog->OnCommand(ctl::MoveImageToEditor);
    EXPECT_TRUE(dialog->IsEnded());
    // The loop ends; whatever still runs finds the state whole.
    EXPECT_NE(g_image, nullptr);
    // TakeError hands the stored exception out once; a second call returns an empty pointer.
    std::exception_ptr error = dialog->TakeError();
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), std::runtime_error);
    EXPECT_FALSE(dialog->TakeError());
    // The exit path's releases follow with the window.
    dialog.reset();
    EXPECT_EQ(g_image, nullptr);
    EXPECT_EQ(QFileInfo(PlugInConfigPath()).size(), 3804);
}

TEST_F(PlugInWindowTest, TheProgramsProfileAfterwardsHasItsOwnKinds) {
    // Undoes what SetUp installed before Start, so the window is built under the program's profile
    // in the same process. This shows that nothing from the plug-in profile leaks into the
    // program's kinds, panels or default records.
    SetProfile(nullptr);
    g_hostPicture = nullptr;
    ASSERT_TRUE(Start());
    EXPECT_EQ(Control<QTreeWidget>(ctl::EffectsTree)->topLevelItem(0)->childCount(), 19);
    CEffectPanel* connect = g_panels[size_t(FindCataloguePosition(kConnectBufferId))];
    EXPECT_NE(platform::FindControl(connect, 1126), nullptr);
    EXPECT_EQ(FindDefaultRecord(kConnectBufferId)->size, 36);
    EXPECT_NE(FindDefaultRecord(kSpritesId), nullptr);

    // The program's features: the 3D button where the plug-in has its apply
    // button (the same id does not close the window), no New over a host's
    // picture.
    EXPECT_EQ(dialog->FindFeature<CHandOver>(), nullptr);
    auto* button = Control<QPushButton>(ctl::Preview3D);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "3D");
    EXPECT_EQ(button->toolTip(), "3D Preview");
    // It opens the 3D preview, which Esc closes.
    bool opened = false;
    // Records whether the modal is the 3D preview and closes it with Escape, so the OnCommand call
    // below can return.
    OnNextModal([&opened](QWidget* modal) {
        opened = modal->objectName() == "C3DPreviewDlg";
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    // The id that ends the window in the plug-in opens the 3D preview here, and the window stays
    // open.
    dialog->OnCommand(ctl::MoveImageToEditor);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(dialog->IsEnded());
    auto* tree = Control<QTreeWidget>(ctl::EffectsTree);
    tree->setCurrentItem(tree->findItems("Clear Image", Qt::MatchExactly | Qt::MatchRecursive).first());
    dialog->FindFeature<CScriptListController>()->OnAdd();
    ASSERT_EQ(g_effectCount, 1);
    // New asks in the New dialog; cancelled, it keeps the script.
    bool asked = false;
    // The timer fires once the New dialog's loop runs. Closing that dialog counts as a cancel, so
    // the one script entry survives.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&asked] {
        if (auto* d = qobject_cast<CNewImageDlg*>(QApplication::activeModalWidget())) {
            asked = true;
            d->close();
        }
    });
    timer.start(0);
    dialog->OnCommand(cmd::FileNew);
    EXPECT_TRUE(asked);
    EXPECT_EQ(g_effectCount, 1);
}
