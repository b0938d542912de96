/*
 * The QString overloads convert the text with ToWin1252 and pass the bytes on, so a text and its
 * Windows-1252 bytes give the same result.
 */
#include "utils/Encodings.h"

#include "utils/Win1252.h"

#include <QCryptographicHash>

QString Md5Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString Md5Hex(const QString& text) {
    return Md5Hex(ToWin1252(text));
}

QString Base64Encode(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

QString Base64Encode(const QString& text) {
    return Base64Encode(ToWin1252(text));
}
