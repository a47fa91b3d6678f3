/*
 * Shows the help document in a single top-level window. ShowHelp reuses that window across calls
 * through a guarded pointer, which becomes null once the window, deleted on close, is gone.
 * ShowHelp reads the document into pages keyed by name, reports read errors in a message box, and
 * moves the window under the asking window's top level. It then hands the pages to Open. The
 * browser gets pages only through PageBrowser::loadResource, which answers help-scheme URLs from
 * that map. Clicked links are resolved against the current page and go through GoTo, which drops
 * every other scheme.
 */
#include "helpwindow.h"

#include <algorithm>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "messagebox.h"

namespace {

const QString kScheme = QStringLiteral("help");

// A QPointer becomes null when the window deletes itself, so the next ShowHelp creates a fresh
// window.
QPointer<CHelpWindow>& TheWindow() {
    static QPointer<CHelpWindow> window;
    return window;
}

QUrl PageUrl(const QString& topic) {
    QUrl url(QStringLiteral("help:/"));
    // Names resolve against help:/, so "kinds.html#a" becomes help:/kinds.html#a. An empty topic
    // opens kHelpContentsPage.
    return url.resolved(QUrl(topic.isEmpty() ? QString::fromLatin1(kHelpContentsPage) : topic));
}

// Drops the leading '/', so help:/kinds.html maps to the key "kinds.html". The fragment is not
// part of the path, so it is not part of the key.
QString PageName(const QUrl& url) { return url.path().mid(url.path().startsWith('/') ? 1 : 0); }

QString MissingPage(const QString& name) {
    // The name is HTML-escaped, so markup in a link's name shows as plain text.
    return QStringLiteral("<html><head><title>Page not found</title></head><body><h2>Page not found</h2>"
                          "<p>The page \"%1\" is not in this help file.</p></body></html>")
        .arg(name.toHtmlEscaped());
}

}  // namespace

// Serves the pages from the document held in memory and nothing else.
class CHelpWindow::PageBrowser : public QTextBrowser {
public:
    PageBrowser(CHelpWindow* window, QWidget* parent) : QTextBrowser(parent), m_window(window) {}

    QVariant loadResource(int type, const QUrl& url) override {
        // Any other scheme yields an empty QVariant, so the browser loads nothing for it.
        if (url.scheme() != kScheme) return {};
        const QString name = PageName(url);
        const auto page = m_window->m_pages.find(name.toStdString());
        if (page == m_window->m_pages.end())
            return type == QTextDocument::HtmlResource ? QVariant(MissingPage(name)) : QVariant();
        const QByteArray bytes = QByteArray::fromStdString(page->second);
        // Images go back as raw bytes for the document to decode. Everything else is taken as
        // UTF-8 text.
        if (type == QTextDocument::ImageResource) return bytes;
        return QString::fromUtf8(bytes);
    }

private:
    CHelpWindow* m_window;
};

CHelpWindow::CHelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    // Closing destroys the window, which clears the pointer held by TheWindow.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("HelpWindow"));
    resize(660, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    auto button = [&](const char* text, const char* name) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromLatin1(text));
        b->setObjectName(QString::fromLatin1(name));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
        return b;
    };
    QToolButton* contents = button("Contents", "HelpContents");
    QToolButton* index = button("Index", "HelpIndex");
    m_back = button("Back", "HelpBack");
    m_forward = button("Forward", "HelpForward");
    bar->addStretch(1);
    layout->addLayout(bar);
    m_browser = new PageBrowser(this, this);
    // The browser does not follow links itself. anchorClicked sends them through GoTo's scheme
    // check instead.
    m_browser->setOpenLinks(false);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    layout->addWidget(m_browser, 1);

    connect(contents, &QToolButton::clicked, this, [this] { GoTo(PageUrl({})); });
    connect(index, &QToolButton::clicked, this, [this] { GoTo(PageUrl(QString::fromLatin1(kHelpIndexPage))); });
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { GoTo(m_browser->source().resolved(link)); });
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title);
    });
    // Both buttons start disabled until the browser reports history it can move through.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void CHelpWindow::Open(const QString& path, HelpPages pages, const QString& topic) {
    m_path = path;
    m_pages = std::move(pages);
    // The same address again would not reload the new pages.
    m_browser->setSource(QUrl());
    GoTo(PageUrl(topic));
    // History is cleared after the load, so Back cannot lead to pages of a previously opened
    // document.
    m_browser->clearHistory();
}

void CHelpWindow::GoTo(const QUrl& url) {
    // Links lead only to the document's own pages.
    if (url.scheme() != kScheme) return;
    m_browser->setSource(url);
}

QString CHelpWindow::CurrentPage() const { return PageName(m_browser->source()); }

bool CHelpWindow::HasPage(const QString& name) const { return m_pages.contains(name.toStdString()); }

namespace {
// Over the middle of the owner (or of the screen), its frame within the
// screen's free area. Placed once shown, when the frame is known.
void PlaceOver(QWidget& window, const QWidget* owner) {
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : area;
    // border is the frame's extra size, so the window shrinks until its whole frame fits the free
    // area.
    const QSize border = window.frameGeometry().size() - window.size();
    window.resize(window.size().boundedTo(area.size() - border));
    QRect frame(QPoint(), window.frameGeometry().size());
    frame.moveCenter(over.center());
    // Clamps the frame into the free area. With an area 1920 wide and a 700-wide frame centred at
    // x 1800, the left edge moves from 1450 to 1920-700 = 1220.
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
    window.move(frame.topLeft());
}
}  // namespace

void ShowHelpOnF1(QWidget* window, const std::string& path, const QString& topic) {
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), window);
    // The path and topic are captured by value. The shortcut is a child of window, so it goes away
    // with that window.
    QObject::connect(f1, &QShortcut::activated, window, [window, path, topic] { ShowHelp(window, path, topic); });
}

bool ShowHelp(QWidget* owner, const std::string& path, const QString& topic, HelpFocus focus) {
    HelpPages pages;
    const QString file = QString::fromStdString(path);
    const char* problem = nullptr;
    // Each read error has its own message, except TooLarge and NotHelp, which share one.
    switch (ReadHelpDocumentFile(path, pages)) {
        case HelpFileError::None: break;
        case HelpFileError::Missing: problem = "The help file \"%1\" cannot be found."; break;
        case HelpFileError::Unreadable: problem = "The help file \"%1\" cannot be read."; break;
        case HelpFileError::TooLarge:
        case HelpFileError::NotHelp: problem = "The file \"%1\" is not a help file or is damaged."; break;
    }
    if (problem) {
        platform::MessageBox(owner, QString::fromLatin1(problem).arg(file), QStringLiteral("Error"),
                             platform::MsgIcon::Exclamation);
        return false;
    }
    QWidget* top = owner ? owner->window() : nullptr;
    QPointer<CHelpWindow>& window = TheWindow();
    // A window owned by another top level is moved under the asking one, keeping its geometry.
    // setParent hides it, and the show call below makes it visible again.
    if (window && window->parentWidget() != top) {
        const QRect geometry = window->geometry();
        window->setParent(top, Qt::Window);
        window->setGeometry(geometry);
    }
    // Only a newly created window is placed over its owner; an existing one stays where it is.
    const bool opens = !window;
    if (opens) window = new CHelpWindow(top);
    window->Open(file, std::move(pages), topic);
    // With HelpFocus::Owner the window is shown without being activated.
    window->setAttribute(Qt::WA_ShowWithoutActivating, focus == HelpFocus::Owner);
    window->show();
    if (opens) PlaceOver(*window, top);
    window->raise();
    if (focus == HelpFocus::Help) window->activateWindow();
    else if (top) top->activateWindow();  // should the system have activated the help window after all
    return true;
}

CHelpWindow* HelpWindow() { return TheWindow(); }
