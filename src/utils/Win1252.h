#pragma once

#include <QByteArray>
#include <QString>

// The suite's 8-bit text is Windows-1252. Qt 6 core has no codec for it, so the table lives here.
//
// Representation used by the text routines of this folder: "8-bit text" is a QString whose
// characters all exist in Windows-1252 (what FromWin1252 or ToAnsiText produce). Keeping it a
// QString spares every caller a conversion, since the database and the widgets hand out QString.

// Unicode -> Windows-1252. Every character the code page lacks becomes one "?" (a surrogate
// pair counts as one character). The five bytes Windows-1252 leaves undefined (81 8D 8F 90 9D)
// travel as the C1 characters of the same code, as Windows does, so FromWin1252 followed by
// ToWin1252 gives back every byte string unchanged.
QByteArray ToWin1252(const QString& text);

// Windows-1252 -> Unicode, lossless.
QString FromWin1252(const QByteArray& bytes);

// The 8-bit form of a text, kept as QString: FromWin1252(ToWin1252(text)).
QString ToAnsiText(const QString& text);

// True when the character exists in Windows-1252.
bool IsWin1252Char(char32_t ch);

// The first character of the text that Windows-1252 lacks (a surrogate pair as one
// character), or an empty text when the whole text can be stored in a WIN1252 column.
QString FirstNonWin1252Character(const QString& text);
