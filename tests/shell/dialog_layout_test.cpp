// How the program's windows look under every style Qt offers here, opened as
// the user opens them in the running program: the batch dialog's format box
// stays in its group, each panel keeps its rows inside its frames and its
// texts whole, a panel without controls says so in its middle, the file
// dialogs show their Size, Type and Date Modified columns whole, and the
// preview's font box shows an installed font.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QTreeView>
#include <QTreeWidget>
#include <cstring>

#include "batchprocessing.h"
#include "commands.h"
#include "effectpanel.h"
#include "fontnamecombo.h"
#include "fullscreenpreview.h"
#include "modal_program.h"
#include "profile.h"
#include "settings.h"

namespace {

class DialogLayout : public ModalProgramTest {
protected:
    void TearDown() override {
        ModalProgramTest::TearDown();
        QApplication::setStyle(defaultStyle);
    }

    // Runs the steps once under each style, the style's name in every failure.
    void UnderEveryStyle(const std::function<std::vector<Step>()>& steps) {
        for (const QString& style : QStyleFactory::keys()) {
            SCOPED_TRACE(style.toStdString());
            QApplication::setStyle(style);
            RunProgram(steps());
        }
    }

    const QString defaultStyle = QApplication::style()->name();
};

// -------------------------------------------------------------- batch

// The format box is one row high, inside the "Output:" group and clear of
// the Start! and Exit buttons below it.
TEST_F(DialogLayout, TheBatchFormatBoxStaysInItsGroup) {
    UnderEveryStyle([this] {
        return std::vector<Step>{
            Command(cmd::BatchProcessing),
            On<CBatchProcessingDlg>([](CBatchProcessingDlg& d) {
                auto* format = Find<QComboBox>(&d, CBatchProcessingDlg::kFileFormat);
                const QGroupBox* output = nullptr;
                for (const QGroupBox* box : d.findChildren<QGroupBox*>())
                    if (box->title() == "Output:") output = box;
                ASSERT_TRUE(format && output);
                EXPECT_TRUE(output->geometry().adjusted(2, 2, -2, -2).contains(format->geometry()))
                    << "the box runs over the group's frame";
                for (int id : {platform::kIdOk, platform::kIdCancel})
                    EXPECT_FALSE(format->geometry().intersects(Find<QWidget>(&d, id)->geometry())) << id;
                EXPECT_GE(format->height(), format->minimumSizeHint().height() - 4) << "the box is cut";
                Key(Qt::Key_Escape);
            }),
            Until([this] { return QApplication::activeModalWidget() == dialog.get(); }),
        };
    });
}

// ------------------------------------------------------------ dialogs

// The rightmost pixel column a text of the label draws in.
int TextRight(const QLabel& label);

std::string ControlText(const QWidget* w) {
    QString text;
    if (const auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
    else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    return w->metaObject()->className() + std::string(" \"") + text.toStdString() + "\"";
}

// Where a control draws: a label its text, any other control its rectangle.
QRect Drawn(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty()) {
        const int advance = label->fontMetrics().horizontalAdvance(QString(label->text()).remove('&'));
        const int right = TextRight(*label);
        return QRect(right - advance + 1, label->y(), advance, label->height());
    }
    return w->geometry();
}

// In the window and in each group of controls of it: no two controls draw
// over each other, none draws over the frame of a group box it lies in, and
// every text fits its label, check box or button.
void ExpectTidy(const QWidget* window, const std::string& what) {
    std::vector<const QWidget*> controls;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        const QWidget* parent = w->parentWidget();
        if (!w->isVisible() || w->isWindow() || !parent) continue;
        if (parent != window && parent->objectName() != "client" && !qobject_cast<const CEffectPanel*>(parent))
            continue;  // inside a control of its own
        controls.push_back(w);
    }
    for (const QWidget* w : controls) {
        const auto* box = qobject_cast<const QGroupBox*>(w);
        if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty()) {
            EXPECT_LE(TextRight(*label), label->geometry().right())
                << what << ": \"" << label->text().toStdString() << "\" is cut";
        }
        if (const auto* button = qobject_cast<const QAbstractButton*>(w); button && !button->text().isEmpty()) {
            // A check box needs its box and the gap beside the text.
            const int need = qobject_cast<const QCheckBox*>(w)
                                 ? button->sizeHint().width()
                                 : button->fontMetrics().horizontalAdvance(QString(button->text()).remove('&'));
            EXPECT_GE(button->width(), need) << what << ": \"" << button->text().toStdString() << "\" is cut";
        }
        for (const QWidget* other : controls) {
            if (other == w || other->parentWidget() != w->parentWidget()) continue;
            const QRect a = Drawn(w), b = Drawn(other);
            if (box) {
                const QRect inner = box->geometry().adjusted(2, QFontMetrics(box->font()).height() / 2 + 2, -2, -2);
                if (!qobject_cast<const QGroupBox*>(other) && b.intersects(box->geometry())) {
                    EXPECT_TRUE(inner.contains(b)) << what << ": " << ControlText(other) << " runs over the frame of \""
                                                   << box->title().toStdString() << "\"";
                }
            } else if (!qobject_cast<const QGroupBox*>(other) && w < other) {
                EXPECT_FALSE(a.intersects(b))
                    << what << ": " << ControlText(w) << " and " << ControlText(other) << " draw over each other";
            }
        }
    }
}

// Every dialog the user opens from the menus and keys, and the main window
// with it, under every style, in the program and in the plug-in.
TEST_F(DialogLayout, EveryDialogKeepsItsControlsApartAndItsTextsWhole) {
    for (const ProgramProfile* profile : {&kProgramProfile, &kPlugInProfile}) {
        SCOPED_TRACE(profile->appTitle);
        SetProfile(profile);
        UnderEveryStyle([this, profile] {
            std::vector<Step> steps;
            steps.push_back(OnMain([this] {
                ExpectTidy(dialog.get(), "the main window");
                auto* tree = Control<QTreeWidget>(ctl::EffectsTree);
                for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                    if (!(*it)->parent()) continue;
                    tree->setCurrentItem(*it);
                    ExpectTidy(dialog.get(), "the main window with the panel of " + (*it)->text(0).toStdString());
                }
                Control<QPushButton>(ctl::Cancel)->click();
            }));
            // The plug-in's New opens no dialog, and it has no Resample.
            std::vector<int> commands = {cmd::Options, cmd::PreviewOptions, cmd::BatchProcessing, cmd::About};
            if (profile == &kProgramProfile) commands.insert(commands.end(), {cmd::FileNew, cmd::Resample});
            for (int id : commands) {
                steps.push_back(Command(id));
                steps.push_back([id](QWidget* modal) {
                    if (!modal || modal == g_mainWnd) return false;
                    ExpectTidy(modal, modal->metaObject()->className() + std::string(" of ") + std::to_string(id));
                    Key(Qt::Key_Escape);
                    return true;
                });
                steps.push_back([](QWidget* modal) { return modal == g_mainWnd; });
            }
            // The warning of a command that waits for Add or Cancel.
            steps.push_back(OnMain([this] {
                auto* tree = Control<QTreeWidget>(ctl::EffectsTree);
                tree->setCurrentItem(tree->findItems("Inversion", Qt::MatchExactly | Qt::MatchRecursive).value(0));
                QMetaObject::invokeMethod(dialog->Action(cmd::FileMerge), &QAction::trigger, Qt::QueuedConnection);
            }));
            steps.push_back([](QWidget* modal) {
                if (!modal || modal == g_mainWnd) return false;
                ExpectTidy(modal, "the warning while an effect waits");
                Key(Qt::Key_Escape);
                return true;
            });
            steps.push_back(OnMain([this] { Control<QPushButton>(ctl::Cancel)->click(); }));
            return steps;
        });
        SetProfile(nullptr);
    }
}

// ------------------------------------------------------------- panels

// The rightmost pixel column a text of the label draws in.
int TextRight(const QLabel& label) {
    const int advance = label.fontMetrics().horizontalAdvance(QString(label.text()).remove('&'));
    const QRect area = label.contentsRect();
    if (label.alignment() & Qt::AlignRight) return label.x() + area.right();
    if (label.alignment() & Qt::AlignHCenter) return label.x() + area.center().x() + (advance + 1) / 2;
    return label.x() + area.left() + advance - 1;
}

// Every panel, shown by choosing its kind in the tree: inside each group box
// the rows keep as much room to the frame on the right as on the left; every
// text fits its label, every combo's longest entry its field; a panel that
// has no controls says so in its middle.
TEST_F(DialogLayout, PanelsKeepTheirRowsInsideTheirFrames) {
    ConfigRecord record{};
    SetConfigDefaults(record);
    record.totalBuffers = 10;  // the longest buffer name, "Buffer 10"
    WriteConfig(record);
    UnderEveryStyle([this] {
        return std::vector<Step>{OnMain([this] {
            auto* tree = Control<QTreeWidget>(ctl::EffectsTree);
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                if (!(*it)->parent()) continue;
                tree->setCurrentItem(*it);
                const std::string kind = (*it)->text(0).toStdString();
                const CEffectPanel* panel = nullptr;
                for (const CEffectPanel* p : dialog->Client()->findChildren<CEffectPanel*>())
                    if (p->isVisible()) panel = p;
                ASSERT_NE(panel, nullptr) << kind;
                const QList<QWidget*> controls = panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
                for (const QGroupBox* box : panel->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
                    int left = box->width(), right = box->geometry().right() - box->width();
                    for (const QWidget* w : controls) {
                        if (w == box || !w->isVisible() || !box->geometry().intersects(w->geometry())) continue;
                        const auto* label = qobject_cast<const QLabel*>(w);
                        left = std::min(left, w->x() - box->x());
                        right = std::max(right, label ? TextRight(*label) : w->geometry().right());
                    }
                    EXPECT_GE(box->geometry().right() - right, left)
                        << kind << ": a row of \"" << box->title().toStdString() << "\" runs up to its frame";
                }
                for (const QWidget* w : controls) {
                    if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty()) {
                        EXPECT_LE(TextRight(*label), label->geometry().right())
                            << kind << ": \"" << label->text().toStdString() << "\" is cut";
                    }
                    if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
                        QStyleOptionComboBox option;
                        option.initFrom(combo);
                        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                            QStyle::SC_ComboBoxEditField, combo);
                        for (int i = 0; i < combo->count(); ++i)
                            EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->itemText(i)), field.width())
                                << kind << ": \"" << combo->itemText(i).toStdString() << "\" is cut";
                    }
                }
                if (controls.size() == 1) {
                    const auto* only = qobject_cast<const QLabel*>(controls.front());
                    ASSERT_NE(only, nullptr) << kind;
                    EXPECT_EQ(only->text(), "No Controls.");
                    const int advance = only->fontMetrics().horizontalAdvance(only->text());
                    const QRect text = only->style()->itemTextRect(only->fontMetrics(), only->geometry(),
                                                                   int(only->alignment()), true, only->text());
                    EXPECT_LE(std::abs(text.center().x() - panel->rect().center().x()), 1) << kind;
                    EXPECT_LE(std::abs(text.center().y() - panel->rect().center().y()), 1) << kind;
                    EXPECT_GE(text.width(), advance) << kind;
                }
            }
            Control<QPushButton>(ctl::Cancel)->click();
        })};
    });
}

// -------------------------------------------------------- file dialogs

// Every file dialog in its detail view shows the whole texts of its Size,
// Type and Date Modified columns ("469 bytes", "PNG image", the date) and of
// their titles.
TEST_F(DialogLayout, FileDialogsShowTheirColumnsWhole) {
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    for (const char* name : {"picture.jpg", "picture.png", "style.vef"}) {
        QFile f(files.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(469, 'x'));
    }
    ASSERT_TRUE(QDir(files.path()).mkdir("a folder"));
    // Every dialog starts in that folder.
    QDir().mkpath(home.path() + "/Tobrind");
    QFile history(HistoryPath());
    ASSERT_TRUE(history.open(QIODevice::WriteOnly));
    history.write(QString(files.path() + "/\n").repeated(6).toUtf8());
    history.close();
    // Once the dialog lists the folder, its columns are checked and it is
    // cancelled.
    const auto columnsWhole = [](const char* what) {
        return windowdriver::OnFileDialog([what](QFileDialog& files) {
            files.setViewMode(QFileDialog::Detail);
            auto* view = files.findChild<QTreeView*>("treeView");
            if (!view || !view->isVisible() || view->model()->rowCount(view->rootIndex()) == 0) return false;
            const QHeaderView* header = view->header();
            for (int column = 1; column < header->count(); ++column) {
                if (header->isSectionHidden(column)) continue;
                const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
                const QAbstractItemView* items = view;
                EXPECT_GE(header->sectionSize(column), items->sizeHintForColumn(column))
                    << what << ": the texts of " << title.toStdString() << " are cut";
                EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column))
                    << what << ": the title " << title.toStdString() << " is cut";
            }
            windowdriver::AnswerFileDialog(files, {});
            return true;
        });
    };
    const auto click = [](int id) {
        return On<CBatchProcessingDlg>([id](CBatchProcessingDlg& d) { windowdriver::QueuedClick(Find<QPushButton>(&d, id)); });
    };
    UnderEveryStyle([&] {
        return std::vector<Step>{
            Command(cmd::SaveAsBitmap),
            columnsWhole("Save As Bitmap File"),
            Command(cmd::FileOpen),
            columnsWhole("Open"),
            Command(cmd::FileSaveAs),
            columnsWhole("Save As"),
            Command(cmd::BatchProcessing),
            click(CBatchProcessingDlg::kAdd),
            columnsWhole("the picture dialog"),
            click(CBatchProcessingDlg::kChooseOutput),
            columnsWhole("the folder dialog"),
            On<CBatchProcessingDlg>([](CBatchProcessingDlg&) { Key(Qt::Key_Escape); }),
            Until([this] { return QApplication::activeModalWidget() == dialog.get(); }),
        };
    });
}

// ------------------------------------------------------ preview options

// A stored face that is not installed shows as the installed font the
// preview draws instead, and OK keeps the stored face; a face chosen in the
// box is stored.
TEST_F(DialogLayout, ThePreviewFontBoxShowsAnInstalledFont) {
    ConfigRecord record{};
    SetConfigDefaults(record);
    std::strcpy(record.previewFont, "No Such Face Anywhere");
    WriteConfig(record);
    const auto box = [](CPreviewOptionsDlg& d) { return Find<CFontNameCombo>(&d, CPreviewOptionsDlg::kFontCombo); };
    QString chosen;
    RunProgram({
        Command(cmd::PreviewOptions),
        On<CPreviewOptionsDlg>([&](CPreviewOptionsDlg& d) {
            CFontNameCombo* combo = box(d);
            EXPECT_GE(combo->currentIndex(), 0) << "the box is empty";
            EXPECT_TRUE(QFontDatabase::families().contains(combo->currentText()));
            EXPECT_EQ(combo->currentText(), QFontInfo(PreviewTextFont("No Such Face Anywhere", 14)).family());
            Key(Qt::Key_Return);
        }),
        // Only shown in its place: the stored face is kept.
        OnMain([] { EXPECT_STREQ(g_config.previewFont, "No Such Face Anywhere"); }),
        Command(cmd::PreviewOptions),
        On<CPreviewOptionsDlg>([&](CPreviewOptionsDlg& d) {
            CFontNameCombo* combo = box(d);
            combo->setFocus();
            chosen = combo->itemText(combo->currentIndex() == 0 ? 1 : 0);
            combo->setCurrentIndex(combo->findText(chosen));
            emit combo->activated(combo->currentIndex());
            Key(Qt::Key_Return);
        }),
        OnMain([&] { EXPECT_EQ(QString(g_config.previewFont), chosen); }),
    });
}

}  // namespace
