// The UTF-8 texts of the engine and the file formats (std::string) as Qt's.
#pragma once

#include <QString>
#include <string>

namespace platform {

inline QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace platform
