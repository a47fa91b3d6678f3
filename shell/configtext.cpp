/*
 * Converts between QString and the settings record's text fields, which hold zero-ended UTF-8 in
 * fixed-size arrays. Storing cuts the text at a whole character and zero-fills the rest of the
 * field, while a path that does not fit is not stored at all.
 */
#include "configtext.h"

#include <cstring>
#include <string>

QString ConfigText(const char* field, size_t size) {
    // strnlen bounds the read, so a full field with no zero byte is read whole.
    return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, size)));
}

void StoreConfigText(char* field, size_t size, const QString& text) {
    std::string bytes = text.toStdString();
    // size must be at least 1. For example, with size 6 (5 bytes of room), "abcdé" is 6 bytes; cut
    // starts at 5, the second byte of "é", and steps back to 4, which stores "abcd".
    if (bytes.size() > size - 1) {
        // Back to the first byte of the character the limit falls in.
        size_t cut = size - 1;
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
        bytes.resize(cut);
    }
    std::memset(field, 0, size);
    std::memcpy(field, bytes.data(), bytes.size());
}

void StoreConfigPath(char* field, size_t size, const QString& path) {
    const QByteArray bytes = path.toUtf8();
    // The path fits only when its bytes leave room for the zero byte; otherwise an empty text
    // clears the field.
    StoreConfigText(field, size, static_cast<size_t>(bytes.size()) < size ? path : QString());
}
