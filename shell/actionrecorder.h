// The action recorder and the tutorials: the hidden buttons "R&ec" (1089)
// and "Play" (1090) of the main window and the four tutorial commands.
//
// Recording takes every input event of the program's windows once, where it
// first arrives (at its window, before any widget), as one 16-byte record
// (actionscript.h) of at most 16384; Stop writes them to the script file in
// one piece. Playback reads a script, leaves out its last four records (the
// clicks that stopped the recording), and posts each mouse and key record as
// a synthesized event at its recorded time, counting the steps in the status
// bar; the user's own input is held back meanwhile, and Esc ends it at the
// next step. Recording and playback both start from the same generator
// state (ResetRandomGenerators, then SetRandomSeed 0), so the random seeds
// drawn for new effects come out the same.
//
// The script is g_installFolder + "Additional_Files/" + its name ("temp.vea",
// or a tutorial's "tutorial#1.vea" to "tutorial#4.vea").
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "actionscript.h"
#include "feature.h"

class QPushButton;

class CActionRecorder : public QObject, public Feature {
    Q_OBJECT
public:
    explicit CActionRecorder(WindowPort& port);
    ~CActionRecorder() override;

    bool RunCommand(int id) override;
    void Release() override;

    // Button 1089: starts or stops recording.
    void OnRecordScript();
    // Button 1090: plays the script named by ScriptName().
    void OnPlayScript();
    // A tutorial command: plays "tutorial#<n>.vea".
    void PlayTutorial(int n);

    bool Recording() const { return m_recording; }
    bool Playing() const { return m_playing; }
    const std::vector<ActionEvent>& Events() const { return m_events; }
    const QString& ScriptName() const { return m_scriptName; }
    // The script's path for the current name.
    std::string ScriptPath() const;
    // The vertical offset of this machine's caption and menu over those of
    // the recording machine (38 pixels together).
    int CaptionMenuOffset() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StopRecording();
    void Record(const ActionEvent& event);
    // Plays the events that have fallen due; the timer calls it.
    void Step();
    void Inject(const ActionEvent& event);
    void FinishPlayback();

    WindowPort& m_port;
    QPushButton* m_recordButton = nullptr;
    QPushButton* m_playButton = nullptr;
    QString m_scriptName = QStringLiteral("temp.vea");
    std::vector<ActionEvent> m_events;  // the buffer of recording and playback
    size_t m_count = 0;                 // events to play
    size_t m_pos = 0;                   // the event being played
    int64_t m_timeBase = 0;
    int m_windowLeft = 0, m_windowTop = 0;  // the main window's frame when recording or playback started
    bool m_recording = false;
    bool m_playing = false;
    bool m_escape = false;              // the user pressed Esc during playback
    std::string m_savedStyleFolder, m_savedImageFolder;
    QTimer m_timer;
    // The pressed buttons and modifiers of the synthesized input, and the
    // widget that took the press (it keeps the mouse until the release).
    Qt::MouseButtons m_buttons;
    Qt::KeyboardModifiers m_modifiers;
    QPointer<QWidget> m_grab;
};
