#include "kinds.h"

std::span<const KindDesc> StrokeKinds() { return {}; }
