/*
 * Converts between Unicode and Windows-1252 using one 32-entry table for bytes 0x80 to 0x9F, with
 * every other byte mapping to the code point of the same value. byteOf searches that table for the
 * reverse direction, and ToWin1252, IsWin1252Char and FirstNonWin1252Character all go through it,
 * so they agree on which characters the page holds.
 */
#include "utils/Win1252.h"

#include <array>

namespace {

// 0x80 to 0x9F; the rest of the page coincides with Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// -1 when the character has no byte in the page.
int byteOf(char32_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return int(ch);
    // Linear search: the character found at index i has the byte 0x80 + i.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == ch)
            return int(0x80 + i);
    }
    return -1;
}

} // namespace

bool IsWin1252Char(char32_t ch) {
    return byteOf(ch) >= 0;
}

QByteArray ToWin1252(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A complete surrogate pair becomes a single "?" and both units are skipped; a lone
        // surrogate reaches byteOf, finds no byte and also becomes "?".
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append('?');
            ++i;
            continue;
        }
        const int b = byteOf(c.unicode());
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

QString FromWin1252(const QByteArray& bytes) {
    QString out;
    out.resize(bytes.size());
    QChar* dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        // Bytes below 0x80 and from 0xA0 up are taken as the code point of the same value.
        dst[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHighControls[b - 0x80]) : QChar(b);
    }
    return out;
}

QString ToAnsiText(const QString& text) {
    return FromWin1252(ToWin1252(text));
}

QString FirstNonWin1252Character(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            return text.mid(i, 2); // nothing outside the basic plane exists in Windows-1252
        if (c.isSurrogate() || !IsWin1252Char(c.unicode()))
            return QString(c);
    }
    return {};
}
