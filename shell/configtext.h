// The text fields of the settings record: zero-ended UTF-8 in fixed-size
// character arrays.
#pragma once

#include <QString>
#include <cstddef>

// The field's text up to its first zero byte (or its whole size).
QString ConfigText(const char* field, size_t size);
// Puts as many whole characters of text as fit before a zero byte into the
// field, the rest of which is zeroed.
void StoreConfigText(char* field, size_t size, const QString& text);

// A path into the field: one that does not fit is not stored cut, which
// would name another file or folder; the field is left empty instead.
void StoreConfigPath(char* field, size_t size, const QString& path);

template <size_t N>
QString ConfigText(const char (&field)[N]) {
    return ConfigText(field, N);
}
template <size_t N>
void StoreConfigText(char (&field)[N], const QString& text) {
    StoreConfigText(field, N, text);
}
template <size_t N>
void StoreConfigPath(char (&field)[N], const QString& path) {
    StoreConfigPath(field, N, path);
}
