// The long form of a file path named on the command line. Linux keeps no
// short names, so the long form is the path itself when every component of
// it exists; a path with a missing component gives an empty result. A name
// without a folder separator (or with its only one at position 0 or 1)
// comes back unchanged.
#pragma once

#include <string>

std::string ExpandLongPath(const std::string& path);
