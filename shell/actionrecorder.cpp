/*
 * Records the program's spontaneous input through an application-wide event filter, and plays
 * scripts back by posting synthesized events from a single-shot timer. OnRecordScript first checks
 * that the script folder can be written, then resets the random generators and installs the
 * filter. Record appends events, and StopRecording removes the filter and writes the whole script
 * atomically. OnPlayScript reads a script, centres the main window, shifts the mouse records by
 * its frame and starts the timer, after which each Step injects one due event. During playback the
 * same filter holds back the user's input and turns Esc into an end request.
 */
#include "actionrecorder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryFile>
#include <iterator>

#include "atomicfile.h"
#include "commands.h"
#include "dialog.h"
#include "inputfile.h"
#include "messagebox.h"
#include "programfiles.h"
#include "random.h"
#include "render.h"
#include "settings.h"
#include "stylestate.h"
#include "system.h"
#include "text.h"
#include "windowport.h"

namespace {

// The caption and menu of the machine the tutorials were recorded on.
constexpr int kRecordedCaptionMenu = 38;
// This is joined to g_installFolder and to the script name with no separator added, so its
// trailing slash is what separates the name.
constexpr const char* kScriptFolder = "Additional_Files/";

using platform::Q;

// Playback timing uses the same TickCount units that eventFilter stamps on each record.
int64_t Now() { return platform::TickCount(); }

// RunCommandRow looks up command ids here; each tutorial command sets the script name before
// playing.
const CommandRow<CActionRecorder> kCommands[] = {
    {ctl::Record, [](CActionRecorder& r) { r.OnRecordScript(); }},
    {ctl::Play, [](CActionRecorder& r) { r.OnPlayScript(); }},
    {cmd::TutorialFirst, [](CActionRecorder& r) { r.PlayTutorial(1); }},
    {cmd::Tutorial2, [](CActionRecorder& r) { r.PlayTutorial(2); }},
    {cmd::Tutorial3, [](CActionRecorder& r) { r.PlayTutorial(3); }},
    {cmd::Tutorial4, [](CActionRecorder& r) { r.PlayTutorial(4); }},
};

// The six event types that are recorded and that the filter holds back from the user during
// playback.
bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;
        default:
            return false;
    }
}

// The message of a mouse event (0: a button the script does not keep).
int32_t MouseMessage(const QMouseEvent& e) {
    if (e.type() == QEvent::MouseMove) return actionmsg::MouseMove;
    int32_t base;
    switch (e.button()) {
        case Qt::LeftButton: base = actionmsg::LButtonDown; break;
        case Qt::RightButton: base = actionmsg::RButtonDown; break;
        case Qt::MiddleButton: base = actionmsg::MButtonDown; break;
        default: return 0;
    }
    // The code relies on each button's messages being consecutive (down, up, double click), so a
    // right-button double click gives RButtonDown + 2.
    if (e.type() == QEvent::MouseButtonRelease) return base + 1;
    if (e.type() == QEvent::MouseButtonDblClick) return base + 2;
    return base;
}

// This inverts MouseMessage's grouping of three: RButtonDown + 1 lies 4 past LButtonDown, and 4 /
// 3 = 1 gives the right button. Any group past the second maps to the middle button.
Qt::MouseButton ButtonOf(int32_t message) {
    switch ((message - actionmsg::LButtonDown) / 3) {
        case 0: return Qt::LeftButton;
        case 1: return Qt::RightButton;
        default: return Qt::MiddleButton;
    }
}

// These are the Qt modifier flags kept in a key record's paramH. The character occupies the low 16
// bits, so the two never overlap.
constexpr int32_t kModifierBits = 0x7E000000;

}  // namespace

CActionRecorder::CActionRecorder(WindowPort& port) : m_port(port) {
    // The template creates both buttons without the visible style.
    m_recordButton = platform::PushButton(port.Client(), "R&ec", ctl::Record, 106, 278, 30, 12);
    m_playButton = platform::PushButton(port.Client(), "Play", ctl::Play, 140, 278, 30, 12);
    m_recordButton->hide();
    m_playButton->hide();
    // The timer is single-shot because Step decides each time when it runs next: at once, or after
    // the wait to the next record.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { platform::RunHandler([this] { Step(); }); });
}

// This covers a recorder destroyed while recording or playing; Qt ignores the removal of a filter
// that is not installed.
CActionRecorder::~CActionRecorder() { qApp->removeEventFilter(this); }

bool CActionRecorder::RunCommand(int id) { return RunCommandRow(kCommands, *this, id); }

// Stopping recording here still writes the script. Playback is cut short without FinishPlayback's
// message.
void CActionRecorder::Release() {
    if (m_recording) StopRecording();
    if (m_playing) {
        m_timer.stop();
        qApp->removeEventFilter(this);
        m_playing = false;
        g_keepStatusText = 0;
    }
}

// It uses m_scriptName as last set, so after a tutorial the Play button replays that tutorial.
std::string CActionRecorder::ScriptPath() const {
    return g_installFolder + kScriptFolder + m_scriptName.toStdString();
}

// Recording subtracts this from each mouse y. With a 30-pixel caption and a 20-pixel menu bar the
// offset is 30 + 20 - 38 = 12.
int CActionRecorder::CaptionMenuOffset() const {
    const QWidget& window = m_port.Window();
    const int caption = window.geometry().top() - window.frameGeometry().top();
    const QMenuBar* menu = window.findChild<QMenuBar*>();
    return caption + (menu ? menu->height() : 0) - kRecordedCaptionMenu;
}

// ---------------------------------------------------------------- recording

void CActionRecorder::OnRecordScript() {
    // Recording is refused during playback, and a second press of the button stops it.
    if (m_playing) return;
    if (m_recording) {
        StopRecording();
        return;
    }
    // A script that cannot be written is reported before anything changes
    // (the install folder may be read-only).
    const std::string folder = g_installFolder + kScriptFolder;
    const QString path = Q(ScriptPath());
    QDir().mkpath(Q(folder));
    // The temporary probe tests that the folder is writable; QTemporaryFile removes it when probe
    // leaves scope.
    QTemporaryFile probe(Q(folder) + QStringLiteral("probe_XXXXXX"));
    if (!probe.open()) {
        platform::MessageBox(&m_port.Window(), "Unable to create " + path + " file", QStringLiteral("Error"),
                             platform::MsgIcon::Exclamation);
        return;
    }
    probe.close();
    // The file dialogs opened while recording start in the scripts' folder.
    g_styleFolder = folder;
    g_imageFolder = folder;
    // The frame's corner at this moment is the origin of every recorded mouse position.
    const QRect frame = m_port.Window().frameGeometry();
    m_windowLeft = frame.left();
    m_windowTop = frame.top();
    m_events.clear();
    m_events.reserve(kMaxActionEvents);
    m_recording = true;
    m_recordButton->setText(QStringLiteral("St&op"));
    m_playButton->setEnabled(false);
    ResetRandomGenerators();
    SetRandomSeed(0);
    qApp->installEventFilter(this);
}

// Recording stops as soon as the buffer holds kMaxActionEvents, so nothing past the limit is ever
// kept.
void CActionRecorder::Record(const ActionEvent& event) {
    m_events.push_back(event);
    if (m_events.size() < kMaxActionEvents) return;
    StopRecording();
    m_port.SetStatusText(QStringLiteral("The action script is full: recording has stopped."));
}

void CActionRecorder::StopRecording() {
    // Removing the filter first keeps any input made during the error box below out of the events.
    qApp->removeEventFilter(this);
    m_recording = false;
    m_recordButton->setText(QStringLiteral("R&ec"));
    m_playButton->setEnabled(true);
    const std::vector<uint8_t> bytes = SerializeActionScript(m_events);
    std::string error;
    if (!WriteFileAtomically(ScriptPath(), bytes, error))
        platform::MessageBox(&m_port.Window(), Q(error), QStringLiteral("Error"), platform::MsgIcon::Exclamation);
}

bool CActionRecorder::eventFilter(QObject* watched, QEvent* event) {
    // Only spontaneous input counts. The events Inject posts are not spontaneous, so they pass
    // through during playback and are never recorded.
    if (!IsInput(event->type()) || !event->spontaneous()) return false;
    if (m_playing) {
        // The user's own input waits for the end of the tutorial; Esc ends it.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_escape = true;
            m_timer.start(0);
        }
        // Returning true discards the user's event while the tutorial plays.
        return true;
    }
    // Each input event once: where it first arrives, at its window.
    if (!m_recording || !watched->isWindowType()) return false;
    const int32_t time = static_cast<int32_t>(platform::TickCount());
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        // Only the first UTF-16 unit of the key's text is kept (0 when there is none), packed
        // beside the modifier bits.
        const int32_t text = key.text().isEmpty() ? 0 : key.text().at(0).unicode();
        Record({event->type() == QEvent::KeyPress ? actionmsg::KeyDown : actionmsg::KeyUp, key.key(),
                (int32_t(key.modifiers().toInt()) & kModifierBits) | text, time});
        return false;
    }
    const auto& mouse = *static_cast<QMouseEvent*>(event);
    const int32_t message = MouseMessage(mouse);
    if (message == 0) return false;
    const QPoint at = mouse.globalPosition().toPoint();
    // A click at global (500, 300), with the frame at (100, 50) and an offset of 12, is stored as
    // (400, 238).
    Record({message, at.x() - m_windowLeft, at.y() - m_windowTop - CaptionMenuOffset(), time});
    return false;
}

// ----------------------------------------------------------------- playback

void CActionRecorder::PlayTutorial(int n) {
    m_scriptName = QString("tutorial#%1.vea").arg(n);
    OnPlayScript();
}

void CActionRecorder::OnPlayScript() {
    if (m_playing || m_recording) return;
    // If the user declines to save, nothing changes and playback does not start.
    if (!m_port.AskToSave()) return;
    const std::string path = ScriptPath();
    // A regular file only (a pipe would keep the window waiting), of which
    // no more than a script can hold is read.
    InputFile file;
    std::vector<uint8_t> bytes;
    if (file.Open(path) != FileReadResult::Ok || !file.ReadAt(0, kMaxActionEvents * sizeof(ActionEvent), bytes)) {
        platform::MessageBox(&m_port.Window(), Q("Unable to open " + path + " file"), QStringLiteral("Error"),
                             platform::MsgIcon::Exclamation);
        return;
    }

    m_savedStyleFolder = g_styleFolder;
    m_savedImageFolder = g_imageFolder;
    g_styleFolder = g_imageFolder = g_installFolder + kScriptFolder;
    g_modified = 0;
    m_pos = 0;
    // This flag stays set for the whole playback; FinishPlayback and Release clear it.
    g_keepStatusText = 1;
    m_events = ParseActionScript(bytes);
    // Step is bounded by m_count, not by m_events.size().
    m_count = PlayableActionCount(m_events.size());

    // The window goes to the middle of the screen; every mouse record is
    // shifted by its place there.
    QWidget& window = m_port.Window();
    if (const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen()) {
        const QSize s = screen->geometry().size(), f = window.frameGeometry().size();
        // Integer halving: a 1920 x 1080 screen and a 1000 x 700 frame put the window at (460,
        // 190).
        window.move((s.width() - f.width()) / 2, (s.height() - f.height()) / 2);
    }
    const QRect frame = window.frameGeometry();
    m_windowLeft = frame.left();
    m_windowTop = frame.top();
    // The top is widened to 64 bits before the caption and menu offset is added.
    OffsetMouseEvents(m_events, m_windowLeft, int64_t(m_windowTop) + CaptionMenuOffset());

    ResetRandomGenerators();
    SetRandomSeed(0);
    m_escape = false;
    // The synthesized buttons, modifiers and grab start empty, so nothing carries over from an
    // earlier run.
    m_buttons = {};
    m_modifiers = {};
    m_grab = nullptr;
    m_playing = true;
    qApp->installEventFilter(this);
    // A zero delay lets OnPlayScript return first; the first step then runs from the event loop.
    m_timer.start(0);
}

void CActionRecorder::Step() {
    if (!m_playing) return;
    if (m_pos >= m_count || m_escape) {
        FinishPlayback();
        return;
    }
    const ActionEvent& e = m_events[m_pos];
    // The first record fixes the time base, so it plays at once and later records keep their
    // distance from it: records at 1000 and 1250 ticks play 250 apart.
    if (m_pos == 0) m_timeBase = Now() - e.time;
    const int64_t wait = m_timeBase + e.time - Now();
    if (wait > 0) {
        // Long gaps are waited out in pieces of at most 60000, which keeps the int argument in
        // range; each Step recomputes what is left.
        m_timer.start(int(std::min<int64_t>(wait, 60000)));
        return;
    }
    Inject(e);
    // The step shown is m_pos before the increment.
    m_port.SetStatusText(QString("Tutorial - [Step %1 of %2]").arg(m_pos).arg(m_count));
    ++m_pos;
    // Esc noticed during Inject ends playback here without another timer round.
    if (m_pos >= m_count || m_escape) {
        FinishPlayback();
        return;
    }
    m_timer.start(0);
}

void CActionRecorder::Inject(const ActionEvent& e) {
    // Only input is played: a record of any other message is skipped.
    if (IsKeyMessage(e.message)) {
        const Qt::KeyboardModifiers modifiers(e.paramH & kModifierBits);
        // The modifiers are kept for the mouse events that follow.
        m_modifiers = modifiers;
        // The key goes to the open popup, else the focus widget, else the active window, else the
        // main window.
        QWidget* target = QApplication::activePopupWidget();
        if (!target) target = QApplication::focusWidget();
        if (!target) target = QApplication::activeWindow();
        if (!target) target = &m_port.Window();
        const uint16_t ch = uint16_t(e.paramH & 0xFFFF);
        const QString text = ch ? QString(QChar(ch)) : QString();
        QCoreApplication::postEvent(target, new QKeyEvent(e.message == actionmsg::KeyDown ? QEvent::KeyPress
                                                                                         : QEvent::KeyRelease,
                                                          e.paramL, modifiers, text));
        return;
    }
    if (!IsMouseMessage(e.message)) return;
    const QPoint global(e.paramL, e.paramH);
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    if (e.message != actionmsg::MouseMove) {
        button = ButtonOf(e.message);
        // The kind is 0, 1 or 2 for press, release or double click within the button's group.
        const int kind = (e.message - actionmsg::LButtonDown) % 3;
        type = kind == 0 ? QEvent::MouseButtonPress : kind == 1 ? QEvent::MouseButtonRelease
                                                                : QEvent::MouseButtonDblClick;
    }
    // The widget that takes it: an open popup, the one that took the press
    // while a button is down, else the widget under the point.
    QWidget* target = QApplication::activePopupWidget();
    if (target) {
        if (QWidget* child = target->childAt(target->mapFromGlobal(global))) target = child;
    } else if (m_buttons && m_grab) {
        target = m_grab;
    } else if (QWidget* top = QApplication::topLevelAt(global)) {
        QWidget* child = top->childAt(top->mapFromGlobal(global));
        target = child ? child : top;
    }
    // The held buttons are updated even when no widget is found, so a later release still clears
    // them.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) m_buttons |= button;
    if (type == QEvent::MouseButtonRelease) m_buttons &= ~button;
    if (!target) return;
    if (type == QEvent::MouseButtonPress) m_grab = target;
    const QPointF local = target->mapFromGlobal(QPointF(global));
    // The scene position is taken relative to the target's own top-level window.
    const QPointF scene = target->window()->mapFromGlobal(QPointF(global));
    QCoreApplication::postEvent(target, new QMouseEvent(type, local, scene, QPointF(global), button, m_buttons,
                                                        m_modifiers));
}

void CActionRecorder::FinishPlayback() {
    m_timer.stop();
    // The filter is removed before the message appears, so the user's answer to it is not held
    // back.
    qApp->removeEventFilter(this);
    m_playing = false;
    m_port.SetStatusText(QStringLiteral("Ready"));
    platform::MessageBox(nullptr, QStringLiteral("Tutorial has finished."), Q(g_appTitle),
                         platform::MsgIcon::Information);
    g_keepStatusText = 0;
    // The folders saved by OnPlayScript are restored only after the message is answered.
    g_styleFolder = m_savedStyleFolder;
    g_imageFolder = m_savedImageFolder;
}
