#include "kinds.h"

std::span<const KindDesc> BufferKinds() { return {}; }
