// The Help menu: Contents (and F1) opens the help document of the install
// folder in the help window, About shows the About box, and the links to the
// web site and the technical support's mail.
#pragma once

#include <QString>

#include "feature.h"

class QWidget;

// F1 of a dialog: the help document of the install folder at the dialog's
// page, in the help window owned by the dialog.
void ShowHelpPage(QWidget* owner, const QString& page);

class CHelpLinks : public Feature {
public:
    explicit CHelpLinks(WindowPort& port) : m_port(port) {}
    bool RunCommand(int id) override;
    void OnHelpContents();
    void OnAbout();

private:
    WindowPort& m_port;
};
