// The Help menu: Contents (and F1) opens the help document of the install
// folder in the help window, About shows the About box, and the links to the
// web site and the technical support's mail.
#pragma once

#include <QString>

#include "feature.h"

class CHelpLinks : public Feature {
public:
    explicit CHelpLinks(WindowPort& port) : m_port(port) {}
    bool RunCommand(int id) override;
    void OnHelpContents();
    void OnAbout();
    // Web Site and Technical Support; a program that cannot be started is
    // reported in a box.
    void OnWebSite();
    void OnTechnicalSupport();

private:
    void OpenLink(const char* url, const QString& failure);

    WindowPort& m_port;
};
