#include "kinds.h"

std::span<const KindDesc> AdjustKinds() { return {}; }
