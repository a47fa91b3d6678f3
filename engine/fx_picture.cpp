#include "kinds.h"

std::span<const KindDesc> PictureKinds() { return {}; }
