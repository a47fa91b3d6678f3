// The help window: a small HTML viewer of the program's help document (a
// packed file of pages, see helparchive.h), with Contents, Index, Back and
// Forward. There is one help window; it belongs to the window that opened it
// last (a modal dialog's help stays usable while the dialog runs) and goes
// with that window, as the system's help windows do.
//
// Esc closes the help window.
//
// ShowHelp opens only an existing regular file and reads it itself: nothing
// is handed to another program or a shell. A missing file, or one that is
// not a help document, gives a message box and no window. Links lead only
// to pages of the same document; a page that is not in it shows a short
// note in the window.
#pragma once

#include <QPointer>
#include <QString>
#include <QTextBrowser>
#include <QWidget>
#include <string>

#include "helparchive.h"

class QToolButton;

// The document's pages of an index of kinds.
inline constexpr const char* kHelpIndexPage = "kinds.html";

class CHelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit CHelpWindow(QWidget* owner);

    // Shows topic (a page name, optionally with "#anchor"; empty: the
    // contents page) of the pages read from path.
    void Open(const QString& path, HelpPages pages, const QString& topic);
    const QString& Path() const { return m_path; }
    // The page shown, without its anchor.
    QString CurrentPage() const;
    QTextBrowser* Browser() const { return m_browser; }
    bool HasPage(const QString& name) const;

private:
    class PageBrowser;
    void GoTo(const QUrl& url);

    QString m_path;
    HelpPages m_pages;
    QTextBrowser* m_browser = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
};

// Whether the help window takes the keyboard when it opens, or leaves it to
// the window that asked (a full-screen preview that the user goes on
// steering with keys).
enum class HelpFocus { Help, Owner };

// Opens the help document at path in the help window, owned by owner's
// window, at topic; false after a message box when it cannot be shown. A
// window that opens is placed over its owner, within the owner's screen.
bool ShowHelp(QWidget* owner, const std::string& path, const QString& topic = {}, HelpFocus focus = HelpFocus::Help);
// F1 in window (one without an F1 of its own, such as a file dialog) shows
// topic of the help document at path.
void ShowHelpOnF1(QWidget* window, const std::string& path, const QString& topic);
// The help window while it is open.
CHelpWindow* HelpWindow();
