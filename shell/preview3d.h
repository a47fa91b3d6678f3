// The 3D preview's button "3D" in the View Options of the stand-alone program.
#pragma once

#include "feature.h"

class CPreview3D : public Feature {
public:
    explicit CPreview3D(WindowPort& port);
};
