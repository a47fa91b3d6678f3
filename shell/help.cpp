#include "help.h"

#include <QString>

#include "aboutbox.h"
#include "commands.h"
#include "helpwindow.h"
#include "programfiles.h"
#include "system.h"
#include "windowport.h"

namespace {

const char* const kWebSite = "https://www.tobrind.example/velmora/";
const char* const kSupportMail = "mailto:support@tobrind.example?subject=Velmora%204.7";

const CommandRow<CHelpLinks> kCommands[] = {
    {cmd::HelpContents, [](CHelpLinks& f) { f.OnHelpContents(); }},
    {cmd::About, [](CHelpLinks& f) { f.OnAbout(); }},
    {cmd::WebSite, [](CHelpLinks&) { platform::OpenUrl(kWebSite); }},
    {cmd::TechnicalSupport, [](CHelpLinks&) { platform::OpenUrl(kSupportMail); }},
};

}  // namespace

bool CHelpLinks::RunCommand(int id) { return RunCommandRow(kCommands, *this, id); }

void CHelpLinks::OnHelpContents() { ShowHelp(&m_port.Window(), HelpFilePath()); }

void CHelpLinks::OnAbout() {
    CAboutDlg about(&m_port.Window());
    about.DoModal();
}
