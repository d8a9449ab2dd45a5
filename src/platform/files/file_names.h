#pragma once

#include <QString>

namespace file_names {

// Characters Windows refuses in a file or folder name (control characters aside).
inline const QString charsNotInNames = QStringLiteral("<>:\"/\\|?*");

}  // namespace file_names
