// The Help menu's links: the help file in the install folder, the web site
// and the technical support's mail.
#pragma once

#include <QString>

#include "feature.h"

class QWidget;

// F1 of a dialog: the help document of the install folder at the dialog's
// page, in the help window owned by the dialog.
void ShowHelpPage(QWidget* owner, const QString& page);

class CHelpLinks : public Feature {
public:
    explicit CHelpLinks(WindowPort&) {}
    bool RunCommand(int id) override;
};
