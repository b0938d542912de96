/*
 * Parses INI bytes into sections that keep file order, with hash indexes keyed by upper-cased
 * names pointing into those lists. load reads a file and hands its bytes to parse; parse decodes
 * them, then walks the lines, keeping the first occurrence of each section and key. value,
 * readString, sectionValues and hasSection all find a section through the same trimmed,
 * upper-cased lookup.
 */
#include "core/IniFile.h"

#include "utils/Win1252.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// A BOM decides the encoding outright. Without one, the whole buffer is tried as UTF-8, and a
// single invalid sequence sends all of it through the Windows-1252 conversion.
QString decode(QByteArray bytes) {
    static const QByteArray bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom))
        return QString::fromUtf8(bytes.mid(bom.size()));
    // Settings written by hand on a workstation are often in the old code page; a file that is
    // not valid UTF-8 can only be that.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return FromWin1252(bytes);
}

// Strips only a matching pair: "'abc'" gives abc, while "\"abc'" and a lone quote character are
// returned unchanged.
QString unquoted(const QString& value) {
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

IniFile IniFile::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return IniFile();
    // A file that could not be opened returns a default object, so exists() is false only in that
    // case.
    IniFile ini = parse(file.readAll());
    ini.exists_ = true;
    return ini;
}

IniFile IniFile::parse(const QByteArray& bytes) {
    IniFile ini;
    ini.exists_ = true;
    Section* current = nullptr;
    Section ignored; // a repeated section: the first one is the one that counts
    const QString text = decode(bytes);
    // CRLF files leave a '\r' on each line; the trim on the next line removes it.
    for (QStringView rawLine : QStringView(text).split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed().toString();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // Without a closing bracket the rest of the line is the name: "[Banco" gives Banco,
            // and "[Paths]" has close 6, so mid(1, 5) gives Paths.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            const QString upper = name.toUpper();
            // Keys under a repeated header are collected into a throwaway section, so even keys
            // new to that section are dropped.
            if (ini.sectionIndex_.contains(upper)) {
                ignored = Section();
                current = &ignored;
            } else {
                ini.sectionIndex_.insert(upper, ini.sections_.size());
                ini.sections_.append(Section());
                // The pointer stays valid because sections_ grows only at a header, and current is
                // reassigned right after.
                current = &ini.sections_.last();
            }
            continue;
        }
        // The split is at the first '=', so "a=b=c" reads key a with value "b=c". Lines that come
        // before any header are skipped.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!current || equals < 0)
            continue;
        const QString name = line.left(equals).trimmed();
        const QString upper = name.toUpper();
        if (name.isEmpty() || current->index.contains(upper))
            continue;
        current->index.insert(upper, current->entries.size());
        // The value is trimmed before unquoting, so X = " a " gives " a " with its inner blanks.
        current->entries.append({name, unquoted(line.mid(equals + 1).trimmed())});
    }
    return ini;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    const auto s = sectionIndex_.constFind(section.trimmed().toUpper());
    if (s == sectionIndex_.cend())
        return std::nullopt;
    const Section& sec = sections_.at(s.value());
    const auto k = sec.index.constFind(key.trimmed().toUpper());
    if (k == sec.index.cend())
        return std::nullopt;
    return sec.entries.at(k.value()).value;
}

// For example, the default " " used by several settings comes back as an empty string.
QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    // The platform reader hands back defaults without their trailing blanks as well.
    return value(section, key).value_or(defaultValue.trimmed());
}

QStringList IniFile::sectionValues(const QString& section) const {
    QStringList result;
    const auto s = sectionIndex_.constFind(section.trimmed().toUpper());
    if (s == sectionIndex_.cend())
        return result;
    for (const Entry& entry : sections_.at(s.value()).entries)
        result << entry.name + QLatin1Char('=') + entry.value;
    return result;
}

bool IniFile::hasSection(const QString& section) const {
    return sectionIndex_.contains(section.trimmed().toUpper());
}
