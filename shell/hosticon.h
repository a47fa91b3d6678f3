// The message box icon of an engine message's icon (host.h), for the boxes
// the engine's host shows and those batch processing shows at its end.
#pragma once

#include "host.h"
#include "messagebox.h"

inline platform::MsgIcon ToPlatformIcon(HostIcon icon) {
    switch (icon) {
        case HostIcon::Exclamation: return platform::MsgIcon::Exclamation;
        case HostIcon::Stop: return platform::MsgIcon::Stop;
        case HostIcon::Information: return platform::MsgIcon::Information;
        case HostIcon::Question: return platform::MsgIcon::Question;
        case HostIcon::None: break;
    }
    return platform::MsgIcon::None;
}
