#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Reads an INI file the way the suite's platform reader does: section and key names without
// regard to case, the first occurrence of a section or key wins, blanks around values are
// stripped, a value in matching quotes loses them, ';' starts a comment only at the start of a
// line (inside a value it is part of it). The file may be UTF-8 (with or without BOM) or
// Windows-1252; invalid UTF-8 means Windows-1252.
class IniFile {
public:
    IniFile() = default;
    // A missing or unreadable file reads as an empty one.
    static IniFile load(const QString& path);
    static IniFile parse(const QByteArray& bytes);

    bool exists() const { return exists_; }
    std::optional<QString> value(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Every "name=value" line of the section in file order (names as written, first occurrence).
    QStringList sectionValues(const QString& section) const;
    bool hasSection(const QString& section) const;

private:
    struct Entry {
        QString name;
        QString value;
    };
    struct Section {
        QList<Entry> entries;
        QHash<QString, qsizetype> index; // upper-cased name -> first entry
    };

    QList<Section> sections_;
    QHash<QString, qsizetype> sectionIndex_; // upper-cased name -> first section
    bool exists_ = false;
};
