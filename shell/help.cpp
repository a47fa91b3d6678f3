/*
 * Carries out the Help menu's commands for the main window. Contents opens the install folder's
 * help file in the help window, and About runs the About box modally. Web Site and Technical
 * Support pass a fixed link to the system through OpenLink. When the system cannot open the link,
 * OpenLink shows an error box naming the target.
 */
#include "help.h"

#include <QString>

#include "aboutbox.h"
#include "commands.h"
#include "helpwindow.h"
#include "messagebox.h"
#include "programfiles.h"
#include "system.h"
#include "windowport.h"

namespace {

const char* const kWebSite = "https://www.tobrind.example/velmora/";
const char* const kSupportMail = "mailto:support@tobrind.example?subject=Velmora%204.7";

const CommandRow<CHelpLinks> kCommands[] = {
    {cmd::HelpContents, [](CHelpLinks& f) { f.OnHelpContents(); }},
    {cmd::About, [](CHelpLinks& f) { f.OnAbout(); }},
    {cmd::WebSite, [](CHelpLinks& f) { f.OnWebSite(); }},
    {cmd::TechnicalSupport, [](CHelpLinks& f) { f.OnTechnicalSupport(); }},
};

}  // namespace

bool CHelpLinks::RunCommand(int id) { return RunCommandRow(kCommands, *this, id); }

void CHelpLinks::OnHelpContents() { ShowHelp(&m_port.Window(), HelpFilePath()); }

void CHelpLinks::OpenLink(const char* url, const QString& failure) {
    if (platform::OpenUrl(QString::fromLatin1(url))) return;
    platform::MessageBox(&m_port.Window(), failure, QStringLiteral("Error"), platform::MsgIcon::Exclamation);
}

void CHelpLinks::OnWebSite() {
    OpenLink(kWebSite, QStringLiteral("Unable to open the web site %1: no web browser could be started.").arg(kWebSite));
}

void CHelpLinks::OnTechnicalSupport() {
    // mid(7) drops the seven-character "mailto:" scheme, and section cuts at the first '?'. The
    // message then names only the mail address, without the subject.
    const QString address = QString::fromLatin1(kSupportMail).mid(7).section('?', 0, 0);
    OpenLink(kSupportMail, QStringLiteral("Unable to write to %1: no mail program could be started.").arg(address));
}

void CHelpLinks::OnAbout() {
    CAboutDlg about(&m_port.Window());
    about.DoModal();
}
