/*
 * Overloads in the global namespace, where argument-dependent lookup finds them, so a failed
 * assertion shows the text itself rather than raw bytes.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

#include "platform/files/file_error.h"

// Lets GoogleTest show Qt texts readably in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const FileError& error, std::ostream* out) {
  *out << "FileError{\"" << error.text.toStdString() << "\", cause " << int(error.cause) << '}';
}
// Entries carry no quotes: two texts a and b give [a, b].
inline void PrintTo(const QStringList& texts, std::ostream* out) {
  *out << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}
