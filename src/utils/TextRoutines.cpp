/*
 * Text clean-up built from three pieces: TrimControls for the blank ends, plainLetter as the
 * single table of accented letters, and replaceLetters, which applies that table and, on request,
 * the sign replacements. The wide routines first pass the text through ToAnsiText, so anything
 * outside Windows-1252 is already "?" before the letters are replaced. ToSingleLineAscii builds
 * one line and then chains ToAnsiText, RemoveAccents and ToPlainAscii.
 */
#include "utils/TextRoutines.h"

#include "utils/Win1252.h"

// The trimming the suite has always used: everything up to code 32 counts as blank, and
// nothing above (a no-break space stays).
QString TrimControls(const QString& text) {
    // Two indices close in from both ends. For example, " \t " (codes 32, 9, 32) moves first to 3,
    // the second loop never runs because last is not above first, and mid(3, 0) is empty.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

namespace {

// The accented letters shared by the 8-bit and the wide routine; 0 when the character is none.
char plainLetter(char16_t c) {
    switch (c) {
    case u'á':
    case u'â':
    case u'ã':
    case u'à':
        return 'a';
    case u'Á':
    case u'Â':
    case u'Ã':
    case u'À':
        return 'A';
    case u'é':
    case u'ê':
        return 'e';
    case u'É':
    case u'Ê':
        return 'E';
    case u'í':
        return 'i';
    case u'Í':
        return 'I';
    case u'ó':
    case u'õ':
    case u'ô':
        return 'o';
    case u'Ó':
    case u'Õ':
    case u'Ô':
        return 'O';
    case u'ú':
    case u'ü':
        return 'u';
    case u'Ú':
    case u'Ü':
        return 'U';
    case u'ç':
        return 'c';
    case u'Ç':
        return 'C';
    default:
        return 0;
    }
}

// withSigns decides whether °, º, ª, § and ´ are also rewritten; the letter table is tried first
// in both modes.
QString replaceLetters(const QString& text, bool withSigns) {
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (const char plain = plainLetter(c)) {
            out.append(QLatin1Char(plain));
            continue;
        }
        if (withSigns) {
            switch (c) {
            case u'°':
            case u'º':
                out.append(QLatin1Char('o'));
                continue;
            case u'ª':
                out.append(QLatin1Char('a'));
                continue;
            case u'§':
                // § grows into four characters, so the result can be longer than the input and the
                // reserve is only a hint.
                out.append(QLatin1String("Par."));
                continue;
            case u'´':
                continue;
            default:
                break;
            }
        }
        out.append(ch);
    }
    return out;
}

} // namespace

QString CollapseSpaces(const QString& text) {
    const QString trimmed = TrimControls(text);
    QString out;
    out.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        // The test looks at out rather than the input, so a run of any length leaves one space: "a
        // b" gives "a b".
        if (c == QLatin1Char(' ') && out.endsWith(QLatin1Char(' ')))
            continue;
        out.append(c);
    }
    return out;
}

void SplitToList(const QString& text, QChar delimiter, QStringList& list) {
    // "a,,b," appends "a", "", "b" and then stops, because start reaches the size right after the
    // last delimiter; an empty text appends nothing.
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype at = text.indexOf(delimiter, start);
        const qsizetype end = at < 0 ? text.size() : at; // the item stops before its delimiter
        list.append(TrimControls(text.mid(start, end - start)));
        start = at < 0 ? text.size() : at + 1;
    }
}

QString PadLeftZeros(const QString& text, int width) {
    // A zero or negative width always returns the text unchanged.
    if (text.size() >= width)
        return text;
    return QString(width - text.size(), QLatin1Char('0')) + text;
}

QString DigitsOnly(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
    }
    return out;
}

QString RemoveAccents(const QString& text) {
    return replaceLetters(text, true);
}

QString RemoveAccentsWide(const QString& text) {
    // ToAnsiText runs first so that characters outside the page are already "?"; withSigns false
    // keeps °, º, ª, § and ´.
    return replaceLetters(ToAnsiText(text), false);
}

QString ToPlainAscii(const QString& text) {
    QString out = RemoveAccentsWide(text);
    // Each QChar is replaced in place, so the length is that of the converted text.
    for (QChar& c : out) {
        if (c.unicode() >= 127)
            c = QLatin1Char(' ');
    }
    return out;
}

QString ToSingleLineAscii(const QString& text) {
    QString line;
    line.reserve(text.size());
    // last starts as a space, so leading spaces and line breaks are dropped; after that it holds
    // the character most recently appended.
    QChar last = QLatin1Char(' ');
    QChar previous;
    for (const QChar c : text) {
        // Qt's editors end lines with LF alone; such a line break counts like CR LF.
        const bool lineBreak =
            c == QLatin1Char('\r') || (c == QLatin1Char('\n') && previous != QLatin1Char('\r'));
        previous = c;
        if (lineBreak) {
            if (last == QLatin1Char(' '))
                continue;
            last = QLatin1Char(' ');
        } else if (c.unicode() < 32) {
            continue;
        } else if (c == QLatin1Char(' ') && last == QLatin1Char(' ')) {
            continue;
        } else {
            last = c;
        }
        line.append(last);
    }
    // RemoveAccents rewrites the letters and signs of the 8-bit form; ToPlainAscii then turns
    // whatever remains from code 127 up into spaces.
    return ToPlainAscii(RemoveAccents(ToAnsiText(line)));
}
