// The Help menu's links: the help file in the install folder, the web site
// and the technical support's mail.
#pragma once

#include "feature.h"

class CHelpLinks : public Feature {
public:
    explicit CHelpLinks(WindowPort&) {}
    bool RunCommand(int id) override;
};
