#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Clean-up routines for the suite's texts. "8-bit" routines expect text in the Windows-1252
// repertoire (see Win1252.h) and leave any other character as it is; "wide" routines accept any
// text and pass it through the 8-bit form, so what the code page lacks comes back as "?".

// Trims characters up to code 32 at both ends, then keeps one space of every run of spaces.
// Tabs and other characters stay.
// Removes leading and trailing characters with codes up to 32 (the suite's Trim).
QString TrimControls(const QString& text);
QString CollapseSpaces(const QString& text);

// Appends the items of a delimited text to the list (not cleared first), each trimmed. An empty
// item between two delimiters is appended as an empty text; a trailing delimiter adds nothing.
void SplitToList(const QString& text, QChar delimiter, QStringList& list);

// "0" characters in front of the text up to the width; a text at least that long is unchanged.
QString PadLeftZeros(const QString& text, int width);

// Only the characters 0 to 9, in their order.
QString DigitsOnly(const QString& text);

// 8-bit: the Portuguese accented letters become plain ones, "°", "º" and "ª" become "o"/"a",
// "§" becomes "Par." and the acute accent sign is removed. Other characters stay.
QString RemoveAccents(const QString& text);

// Wide: the text in its 8-bit form with the accented letters made plain (the signs °, º, ª, §
// and ´ stay).
QString RemoveAccentsWide(const QString& text);

// Wide: RemoveAccentsWide, then every character from code 127 up becomes a space, so the length
// does not change.
QString ToPlainAscii(const QString& text);

// Wide: one line of plain ASCII. Leading spaces go, each line break becomes one space, runs of
// spaces collapse, control characters go, accents and signs as RemoveAccents, anything else
// outside ASCII becomes a space (or "?" when the code page lacks it). A line break is CR LF, CR
// or LF alone.
QString ToSingleLineAscii(const QString& text);
