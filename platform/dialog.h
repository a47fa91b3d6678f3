// Dialog templates on Qt: dialog units, control ids and the dialog base.
//
// A dialog unit is 1.5 pixels across and 1.625 pixels down (the base units
// of the templates' 8-point font), rounded like the template loader does.
// Every control carries its resource id as objectName "id<N>", so code and
// tests find it with FindControl.
//
// CDialogBase runs OnInitDialog before the window is shown: a dialog that
// ends itself there (a refused start) never appears. UpdateData exchanges the
// members with the controls through DoDataExchange; while it (or any
// ExchangeGuard) runs, Updating() is true, and change handlers that serve
// the user return at once, so values set by the program never re-enter them.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QIcon>
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>

#include "messagebox.h"  // the button ids a dialog ends with

class QCheckBox;
class QComboBox;
class QStyleOptionComboBox;
class QLabel;
class QPainter;
class QPushButton;
class QToolButton;

namespace platform {

int DluToPixelsX(int units);
int DluToPixelsY(int units);
// The pixel rectangle of a template rectangle in dialog units.
QRect DluRect(int x, int y, int w, int h);

// The font of every dialog template ("MS Sans Serif" 8 in the resources).
QFont DialogFont();

void SetControlId(QWidget* control, int id);
// The control's id, or 0 when it has none.
int ControlId(const QWidget* control);
QString ControlName(int id);

template <typename T = QWidget>
T* FindControl(const QWidget* dialog, int id) {
    return dialog->findChild<T*>(ControlName(id));
}

// Places a control given in dialog units, names it and returns it.
template <typename T>
T* PlaceControl(T* control, int id, int x, int y, int w, int h) {
    control->setGeometry(DluRect(x, y, w, h));
    if (id > 0) SetControlId(control, id);
    return control;
}

// The number at the start of a text as the C library's atoi reads it
// (leading blanks, an optional sign, the leading digits; 0 when there are
// none), saturating at the 32-bit limits instead of overflowing.
int32_t TextToInt(const QString& text);

// What a dialog raises when a control it binds is not in its template.
class NotSupported : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Paints an owner-drawn combo box (its style option as the combo fills it)
// without text or icon; returns the selection field, which the owner paints.
QRect DrawOwnerDrawnCombo(QComboBox& combo, QStyleOptionComboBox option, QPainter& painter);

// Icon `id` of the program's resources (":/images/icon<id>.png").
QIcon ResourceIcon(int id);

// Controls of a template, placed in dialog units and named by their id (-1:
// no id). A static text never clips (the font runs a little wider than the
// template's); a value text is a centred static, sunken on request.
QLabel* StaticText(QWidget* parent, const char* text, int id, int x, int y, int w, int h);
QLabel* ValueText(QWidget* parent, int id, int x, int y, int w, int h, bool sunken);
QPushButton* PushButton(QWidget* parent, const char* text, int id, int x, int y, int w, int h);
// A check box that, like a static text, grows to show its whole text.
QCheckBox* CheckBox(QWidget* parent, const QString& text, int id, int x, int y, int w, int h);
QToolButton* IconButton(QWidget* parent, int id, int x, int y, int w, int h);
QGroupBox* GroupBox(QWidget* parent, const char* title, int id, int x, int y, int w, int h);

// A group box as the templates draw it: the title sits on the frame's top
// line, half a text line below the box's top edge.
class CGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// User-interface handlers (clicks, edits, selections) run through
// RunHandler, so that nothing they throw crosses Qt's event loop: it goes to
// the installed sink (the main window keeps it and ends its loop). Without a
// sink it propagates as before.
using HandlerErrorSink = std::function<void(std::exception_ptr)>;
void SetHandlerErrorSink(HandlerErrorSink sink);
void RunHandler(const std::function<void()>& handler);

class CDialogBase : public QDialog {
    Q_OBJECT
public:
    explicit CDialogBase(QWidget* parent = nullptr);

    // Runs OnInitDialog; shows the dialog and runs it modally unless the
    // dialog ended itself there. Returns the id it ended with.
    int DoModal();
    // Runs OnInitDialog and shows the dialog without a modal loop (modeless
    // use, tests). Returns false when the dialog ended during initialisation.
    bool Create();

    // A modal run blocks every other window of the program (the default).
    // A window without an owner whose run is the program's whole working
    // life (the main window) blocks none instead, as a modal dialog blocks
    // only its owner: windows that live on their own beside it (the player
    // of Play File) keep taking input.
    void SetBlocksOtherWindows(bool blocks) { m_blocksOthers = blocks; }

    // Ends the dialog with the id; during initialisation the dialog is then
    // never shown.
    void EndDialog(int id);
    bool IsEnded() const { return m_ended; }
    int EndId() const { return m_endId; }

    // Members <-> controls: save = true takes the controls' values.
    void UpdateData(bool save);
    bool Updating() const { return m_updating > 0; }

    class ExchangeGuard {
    public:
        explicit ExchangeGuard(CDialogBase& dialog) : ExchangeGuard(dialog.m_updating) {}
        // The same for a window that is no dialog (a panel) and keeps its own count.
        explicit ExchangeGuard(int& depth) : m_depth(depth) { ++m_depth; }
        ~ExchangeGuard() { --m_depth; }
        ExchangeGuard(const ExchangeGuard&) = delete;
        ExchangeGuard& operator=(const ExchangeGuard&) = delete;

    private:
        int& m_depth;
    };

protected:
    virtual bool OnInitDialog() { return true; }
    virtual void DoDataExchange(bool save) { (void)save; }
    // Enter anywhere but on a push button (the default button's command);
    // by default ends with OK.
    virtual void OnOK();
    // Esc, the close box; by default ends with Cancel.
    virtual void OnCancel();
    // F1 (the help message); by default nothing. A dialog with help opens it
    // here.
    virtual void OnHelpInfo() {}

    void reject() override;
    void accept() override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool RunInit();

    bool m_ended = false;
    bool m_initialised = false;
    bool m_blocksOthers = true;
    int m_endId = 0;
    int m_updating = 0;
};

}  // namespace platform
