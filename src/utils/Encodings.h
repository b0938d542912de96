#pragma once

#include <QByteArray>
#include <QString>

// MD5 (RFC 1321) as 32 lower-case hexadecimal digits, and Base64 (RFC 2045 alphabet, "="
// padding, one line). The QString forms hash the text's Windows-1252 bytes, as the suite's
// services expect; the QByteArray forms take the bytes as they are.
QString Md5Hex(const QString& text);
QString Md5Hex(const QByteArray& bytes);
QString Base64Encode(const QString& text);
QString Base64Encode(const QByteArray& bytes);
