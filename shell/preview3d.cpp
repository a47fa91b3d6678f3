#include "preview3d.h"

#include <QPushButton>

#include "commands.h"
#include "dialog.h"
#include "windowport.h"

CPreview3D::CPreview3D(WindowPort& port) {
    platform::PushButton(port.Client(), "3D", ctl::Preview3D, 109, 210, 15, 13)->setToolTip("3D Preview");
}
