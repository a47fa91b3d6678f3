// File > New over a host's picture (the filter plug-in): no question and no
// New dialog; the image store starts again from the host's picture at the
// canvas size, with an empty untitled style.
#pragma once

#include "feature.h"

class CHostNew : public Feature {
public:
    explicit CHostNew(WindowPort& port) : m_port(port) {}

    bool RunCommand(int id) override;
    void OnFileNew();

private:
    WindowPort& m_port;
};
