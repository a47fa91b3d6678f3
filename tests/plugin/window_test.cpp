// Whole filter runs through the built library: a host of ours calls it, and
// the driver works the plug-in's modal window through Qt as a user would.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QListWidget>
#include <QPointer>
#include <memory>
#include <QFileInfo>
#include <cstring>

#include "premultiplied.h"
#include "testhost.h"
#include "window_driver.h"

using namespace windowdriver;

namespace {

const char kLibrary[] = VE_PLUGIN_FILE;

// Control ids of the main window.
constexpr int kTree = 1012, kScript = 1013, kAdd = 1022, kRemove = 1023, kGenerate = 1030, kWidth = 1032,
              kHeight = 1033, kAutoGenerate = 1034, kApply = 1152;

FilterEntryProc Entry() {
    static testhost::PluginLibrary library;
    static const bool opened = [] {
        std::string error;
        const bool ok = library.Open(kLibrary, &error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }();
    return opened ? library.Entry() : nullptr;
}

testhost::HostDocument Document(int32_t w, int32_t h, int16_t planes) {
    testhost::HostDocument doc;
    doc.width = w + 9;
    doc.height = h + 4;
    doc.planes = planes;
    doc.rowPadding = 5;
    doc.filterRect = FilterRect{3, 6, 3 + h, 6 + w};
    return doc;
}

Step Press(int id) {
    return OnMain([id](QWidget* main) {
        auto* button = Control<QAbstractButton>(main, id);
        ASSERT_NE(button, nullptr) << id;
        QueuedClick(button);
    });
}

Step Menu(const char* caption) {
    return OnMain([caption](QWidget* main) {
        for (QAction* action : main->findChildren<QAction*>())
            if (action->text() == caption) {
                QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
                return;
            }
        ADD_FAILURE() << "no menu item " << caption;
    });
}

Step PressKey(Qt::Key key) {
    return OnMain([key](QWidget* main) {
        QMetaObject::invokeMethod(main, [main, key] { QTest::keyClick(main, key); }, Qt::QueuedConnection);
    });
}

Step SelectTreeItem(const char* name) {
    return OnMain([name](QWidget* main) {
        auto* tree = Control<QTreeWidget>(main, kTree);
        ASSERT_NE(tree, nullptr);
        const QList<QTreeWidgetItem*> items = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << name;
        tree->setCurrentItem(items.first());
    });
}

Step SelectScriptRow(int row) {
    return OnMain([row](QWidget* main) {
        auto* list = Control<QListWidget>(main, kScript);
        ASSERT_NE(list, nullptr);
        ASSERT_LT(row, list->count());
        list->setCurrentRow(row);
    });
}

// Answers the open or save dialog: a path accepts it, an empty one cancels.
// The step ends when the dialog is gone (its command has gone on by then).
Step FileDialog(QFileDialog::AcceptMode mode, QString path) {
    return OnFileDialog([mode, path](QFileDialog& dialog) {
        if (dialog.acceptMode() != mode) return false;
        AnswerFileDialog(dialog, path);
        return true;
    });
}

QString Text(QWidget* main, int id) {
    auto* label = Control<QLabel>(main, id);
    return label ? label->text() : QString();
}

void Little32(QByteArray& out, int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

class PluginWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid() && data.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        qunsetenv("VE_DRIVE_ROOT");
        ASSERT_NE(Entry(), nullptr);
    }

    // Runs the filter with the driver working the window.
    std::vector<testhost::CallResult> Run(testhost::FilterHost& host, std::vector<Step> steps) {
        Driver driver(std::move(steps));
        driver.Start();
        std::vector<testhost::CallResult> results = host.RunFilter();
        driver.Stop();
        EXPECT_FALSE(driver.TimedOut()) << "a window was still open at the time limit";
        EXPECT_TRUE(driver.Finished()) << "the window closed before every step ran";
        windowOpened = driver.ModalWidgetsSeen() > 0;
        for (const std::string& fault : host.Faults()) ADD_FAILURE() << fault;
        return results;
    }

    static int16_t StartResult(const std::vector<testhost::CallResult>& results) {
        for (const testhost::CallResult& r : results)
            if (r.selector == filterSelectorStart) return r.result;
        return 1;
    }

    QString SettingsPath() const { return config.path() + "/Tobrind/velmoraplugin41config.cfg"; }

    QTemporaryDir config, data;
    bool windowOpened = false;
};

}  // namespace

TEST_F(PluginWindowTest, AnEmptyScriptHandsThePictureBackUnchanged) {
    testhost::FilterHost host(Entry(), Document(100, 50, 3));
    const auto results = Run(host, {
        OnMain([](QWidget* main) {
            EXPECT_EQ(main->windowTitle(), "Velmora Plug-in - Untitled.vef");
            EXPECT_EQ(Text(main, kWidth), "100");
            EXPECT_EQ(Text(main, kHeight), "50");
            // The plug-in's catalogue: no Sprites, a Generate node of 18.
            auto* tree = Control<QTreeWidget>(main, kTree);
            ASSERT_NE(tree, nullptr);
            EXPECT_EQ(tree->topLevelItem(0)->text(0), "Generate");
            EXPECT_EQ(tree->topLevelItem(0)->childCount(), 18);
            EXPECT_TRUE(tree->findItems("Sprites", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
            auto* apply = Control<QToolButton>(main, kApply);
            ASSERT_NE(apply, nullptr);
            EXPECT_EQ(apply->toolTip(), "Move Image to Graphic Editor");
            EXPECT_TRUE(apply->isVisible());
        }),
        Press(kGenerate),
        Press(kApply),
    });
    ASSERT_EQ(results.size(), 4u);  // prepare, start, continue, finish
    for (const auto& r : results) EXPECT_EQ(r.result, noErr) << r.selector;
    EXPECT_TRUE(host.OutputUnchanged());
    // The exit path wrote the plug-in's own settings.
    EXPECT_EQ(QFileInfo(SettingsPath()).size(), 3804);
    EXPECT_FALSE(QFile::exists(config.path() + "/Tobrind/velmora47config.cfg"));
}

TEST_F(PluginWindowTest, RemovingTheLastEntryShowsTheHostPicture) {
    for (bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "added and removed" : "added");
        testhost::FilterHost host(Entry(), Document(12, 7, 3));
        std::vector<Step> steps = {SelectTreeItem("Clear Image"), Press(kAdd)};
        if (remove) steps.insert(steps.end(), {SelectScriptRow(0), Press(kRemove)});
        steps.push_back(Press(kApply));
        EXPECT_EQ(StartResult(Run(host, steps)), noErr);
        const FilterRect& f = host.Document().filterRect;
        bool unchanged = true, black = true;
        for (int32_t y = f.top; y < f.bottom; ++y)
            for (int32_t x = f.left; x < f.right; ++x)
                for (int p = 0; p < 3; ++p) {
                    unchanged = unchanged && host.OutputPixel(x, y)[p] == host.InputPixel(x, y)[p];
                    black = black && host.OutputPixel(x, y)[p] == 0;
                }
        // Clear Image blackens the picture; removed, the host's picture is back.
        EXPECT_EQ(unchanged, remove);
        EXPECT_EQ(black, !remove);
    }
}

TEST_F(PluginWindowTest, ClosingWithoutApplyingCancelsAndWritesNothing) {
    const struct {
        const char* name;
        Step close;
    } cases[] = {
        {"Esc", PressKey(Qt::Key_Escape)},
        {"close box", OnMain([](QWidget* main) { QMetaObject::invokeMethod(main, &QWidget::close, Qt::QueuedConnection); })},
        {"File > Exit", Menu("E&xit")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testhost::FilterHost host(Entry(), Document(9, 5, 4));
        // A changed style is not asked about: nothing is saved.
        const auto results = Run(host, {SelectTreeItem("Clear Image"), Press(kAdd), c.close});
        EXPECT_EQ(StartResult(results), userCanceledErr);
        EXPECT_EQ(results.size(), 2u);  // the host stops after start
        EXPECT_TRUE(host.OutputUnchanged());
    }
}

TEST_F(PluginWindowTest, RefusedDataRequestOpensNoWindowAndWritesNoSettings) {
    testhost::FilterHost host(Entry(), Document(10, 10, 3));
    host.SetAdvanceStateResult(-1);
    Driver driver({});
    driver.Start();
    const auto results = host.RunFilter();
    driver.Stop();
    EXPECT_EQ(StartResult(results), errReportString);
    EXPECT_EQ(host.ErrorText(), "advanceState no go!");
    EXPECT_EQ(driver.ModalWidgetsSeen(), 0);
    EXPECT_TRUE(host.OutputUnchanged());
    EXPECT_FALSE(QFile::exists(SettingsPath()));
}

TEST_F(PluginWindowTest, CallsOfDifferentSizesInOneProcess) {
    // The first call turns Auto Generate off; its exit path writes that, and
    // the second call reads it again.
    const struct {
        int32_t w, h;
        int16_t planes;
        bool autoGenerateBefore;
    } calls[] = {{8, 6, 3, true}, {13, 9, 4, false}, {5, 3, 3, false}};
    for (const auto& c : calls) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        testhost::FilterHost host(Entry(), Document(c.w, c.h, c.planes));
        host.SetInputPixels([](int32_t x, int32_t y, uint8_t* p) {
            p[0] = uint8_t(200 - x), p[1] = uint8_t(100 + y), p[2] = uint8_t(50 + x + y);
            if (x % 3 == 0) p[3] = 128;
        });
        const auto results = Run(host, {
            OnMain([&](QWidget* main) {
                EXPECT_EQ(Text(main, kWidth).toInt(), c.w);
                EXPECT_EQ(Text(main, kHeight).toInt(), c.h);
                auto* box = Control<QCheckBox>(main, kAutoGenerate);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->isChecked(), c.autoGenerateBefore);
                if (box->isChecked()) QueuedClick(box);
            }),
            Press(kGenerate),
            Press(kApply),
        });
        EXPECT_EQ(StartResult(results), noErr);
        const FilterRect& f = host.Document().filterRect;
        for (int32_t y = f.top; y < f.bottom; ++y)
            for (int32_t x = f.left; x < f.right; ++x) {
                const uint8_t* in = host.InputPixel(x, y);
                const uint8_t* out = host.OutputPixel(x, y);
                // Colours premultiplied at the import come back divided by
                // the host's transparency, which comes back unchanged.
                const unsigned a = c.planes == 4 ? in[3] : 255;
                for (int p = 0; p < 3; ++p)
                    ASSERT_EQ(out[p], c.planes == 4 ? Unpremultiplied(in[p] * a / 255, a) : in[p]);
                if (c.planes == 4) {
                    ASSERT_EQ(out[3], in[3]);
                }
            }
    }
}

// A style saved by the stand-alone program at 16 x 12: an Image File picture,
// a 36-byte Connect Buffer whose mask word (buffer 1, black) would blacken
// the image if it were read, and a Sprites record the plug-in cannot run.
QByteArray StyleFile() {
    constexpr int32_t w = 16, h = 12;
    QByteArray file;
    Little32(file, 100);
    file.append("VEF2", 4);
    for (int32_t v : {301, 3, w, h, 0}) Little32(file, v);
    file.append(QByteArray(64, '\0'));
    Little32(file, 3);  // buffers
    Little32(file, 1);  // subtractive generator
    file.append(QByteArray(3, '\0'));  // seamless flags
    // Image File: transparency 255, Normal (12), resized, raw picture.
    for (int32_t v : {56 + w * h * 4, 40, 0, 40, 255, 0, 0, 12, 1, 0, 0, 0, 0, 0}) Little32(file, v);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const char pixel[4] = {char(x * 9), char(y * 13), char(x * 5 + y * 7), '\0'};
            file.append(pixel, 4);
        }
    // Connect Buffer: Add at 255 from buffer 1, mask buffer 1.
    for (int32_t v : {36, 15, 0, 255, 0, 0, 0, 0, 1}) Little32(file, v);
    // Sprites from buffer 1, 40 of them.
    for (int32_t v : {48, 60, 0, 7, 40, 4, 255, 0, 0, 1, 12, 0}) Little32(file, v);
    return file;
}

TEST_F(PluginWindowTest, AStyleOpensAtTheHostSizeWithItsPicturesResampled) {
    QTemporaryDir styles;
    const QString path = styles.path() + "/picture.vef";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(StyleFile());
    }
    for (bool thenNew : {false, true}) {
        SCOPED_TRACE(thenNew ? "then New and Save" : "opened");
        testhost::FilterHost host(Entry(), Document(8, 6, 3));
        std::vector<Step> steps = {
            Menu("&Open..."),
            FileDialog(QFileDialog::AcceptOpen, path),
            OnMain([](QWidget* main) {
                EXPECT_EQ(main->windowTitle(), "Velmora Plug-in - picture.vef");
                EXPECT_EQ(Text(main, kWidth), "8");
                EXPECT_EQ(Text(main, kHeight), "6");
                EXPECT_EQ(Control<QListWidget>(main, kScript)->count(), 3);
            }),
        };
        if (thenNew) {
            // New starts an untitled style over the host's picture: Save asks
            // for a name instead of writing over the style opened before.
            steps.insert(steps.end(), {
                Menu("&New..."),
                OnMain([](QWidget* main) {
                    EXPECT_EQ(main->windowTitle(), "Velmora Plug-in - Untitled.vef");
                    EXPECT_EQ(Control<QListWidget>(main, kScript)->count(), 0);
                }),
                SelectTreeItem("Clear Image"),
                Press(kAdd),
                Menu("&Save"),
                FileDialog(QFileDialog::AcceptSave, QString()),
                SelectScriptRow(0),
                Press(kRemove),
            });
        }
        steps.push_back(Press(kApply));
        EXPECT_EQ(StartResult(Run(host, steps)), noErr);
        const FilterRect& f = host.Document().filterRect;
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const uint8_t* in = host.InputPixel(f.left + x, f.top + y);
                const uint8_t* out = host.OutputPixel(f.left + x, f.top + y);
                // Halved, the resampler takes every second pixel of the picture.
                const uint8_t picture[3] = {uint8_t(2 * x * 5 + 2 * y * 7), uint8_t(2 * y * 13), uint8_t(2 * x * 9)};
                for (int p = 0; p < 3; ++p) ASSERT_EQ(out[p], thenNew ? in[p] : picture[p]) << x << "," << y;
            }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), StyleFile());
    }
}

// Ctrl+B without a menu item: the batch runs the script over a list file's
// pictures, never over the host's picture, and the window renders the host's
// picture again at its size afterwards.
TEST_F(PluginWindowTest, CtrlBRunsTheBatchAndRendersTheHostPictureAgain) {
    QTemporaryDir files;
    const QString input = files.path() + "/a.png", list = files.path() + "/inputs.vbl";
    QImage picture(11, 9, QImage::Format_RGB32);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 11; ++x) picture.setPixel(x, y, qRgb(x * 20, y * 25, 100 + x + y));
    ASSERT_TRUE(picture.save(input));
    const QByteArray inputBytes = [&] {
        QFile f(input);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bytes;
        Little32(bytes, 1);
        f.write(bytes + input.toUtf8() + '\0');
    }

    testhost::FilterHost host(Entry(), Document(6, 4, 3));
    auto onBatch = [](std::function<void(QWidget*)> act) -> Step {
        return [act](QWidget* modal) {
            if (!modal || modal->windowTitle() != "Batch Processing") return false;
            act(modal);
            return true;
        };
    };
    QStringList boxes, titles;
    const auto results = Run(host, {
        SelectTreeItem("Inversion"),
        Press(kAdd),
        OnMain([](QWidget* main) {
            QMetaObject::invokeMethod(main, [main] { QTest::keyClick(main, Qt::Key_B, Qt::ControlModifier); },
                                      Qt::QueuedConnection);
        }),
        onBatch([&](QWidget* batch) {
            Control<QLineEdit>(batch, 1120)->setText(files.path());
            Control<QComboBox>(batch, 1127)->setCurrentIndex(1);  // BMP
            QueuedClick(Control<QAbstractButton>(batch, 1122));   // Add List
        }),
        FileDialog(QFileDialog::AcceptOpen, list),
        onBatch([](QWidget* batch) {
            EXPECT_EQ(Control<QListWidget>(batch, 1114)->count(), 1);
            QueuedClick(Control<QAbstractButton>(batch, 1));  // Start!
        }),
        [&boxes, &titles](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) return false;
            boxes << box->text();
            titles << box->windowTitle();
            QMetaObject::invokeMethod(box, &QDialog::accept, Qt::QueuedConnection);
            return true;
        },
        OnMain([](QWidget* main) {
            EXPECT_EQ(Text(main, kWidth), "6");
            EXPECT_EQ(Text(main, kHeight), "4");
        }),
        Press(kApply),
    });
    EXPECT_EQ(StartResult(results), noErr);
    EXPECT_EQ(boxes, QStringList({"Batch processing is completed."}));
    // A box without a caption of its own shows the plug-in's title, not the
    // name of the process.
    EXPECT_EQ(titles, QStringList({"Velmora Plug-in"}));

    // The picture inverted at its own size; the input as it was.
    const QImage saved(files.path() + "/a_modified.bmp");
    ASSERT_EQ(saved.size(), QSize(11, 9));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 11; ++x)
            ASSERT_EQ(saved.pixel(x, y) & 0xFFFFFF, ~picture.pixel(x, y) & 0xFFFFFF) << x << "," << y;
    QFile f(input);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), inputBytes);
    // The host gets its own picture inverted.
    const FilterRect& r = host.Document().filterRect;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            for (int p = 0; p < 3; ++p) ASSERT_EQ(host.OutputPixel(x, y)[p], 255 - host.InputPixel(x, y)[p]);
}

// F1 and Help > Contents open the help document of the plug-in's install
// folder in the help window, a window of the plug-in's main window.
TEST_F(PluginWindowTest, F1AndHelpContentsOpenTheHelpDocument) {
    ASSERT_TRUE(QDir().mkpath(data.path() + "/Tobrind"));
    ASSERT_TRUE(QFile::copy(VE_HELP_FILE, data.path() + "/Tobrind/ve.chm"));
    testhost::FilterHost host(Entry(), Document(6, 4, 3));
    int helpWindows = 0;
    const auto expectHelp = [&helpWindows] {
        return OnMain([&helpWindows](QWidget* main) {
            QWidget* help = main->findChild<QWidget*>("HelpWindow");
            ASSERT_NE(help, nullptr);
            EXPECT_TRUE(help->isWindow());
            EXPECT_FALSE(help->findChild<QTextBrowser*>("HelpBrowser")->toPlainText().trimmed().isEmpty());
            ++helpWindows;
            delete help;
        });
    };
    const auto results = Run(host, {PressKey(Qt::Key_F1), expectHelp(), Menu("&Contents"), expectHelp(), Press(kApply)});
    EXPECT_EQ(StartResult(results), noErr);
    EXPECT_EQ(helpWindows, 2);
}
