// The plug-in's apply button, right of Generate: the program's icon, "Move
// Image to Graphic Editor". It hands the image over while the image store
// still stands, then closes the window through the exit path.
#pragma once

#include <functional>

#include "feature.h"

class CHandOver : public Feature {
public:
    explicit CHandOver(WindowPort& port);

    bool RunCommand(int id) override;
    // What the apply button calls first; true when the image was handed over.
    void SetHandOver(std::function<bool()> handOver) { m_handOver = std::move(handOver); }
    void OnMoveImageToEditor();

private:
    WindowPort& m_port;
    std::function<bool()> m_handOver;
};
