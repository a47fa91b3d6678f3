#include "kinds.h"

std::span<const KindDesc> CurveKinds() { return {}; }
