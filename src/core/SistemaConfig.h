#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>

class IniFile;

// How a key of Parametros.ini is read.
enum class ConfigKind {
    Text,            // the value as written; the default when absent
    Integer,         // the default when absent or not an integer
    Float,           // the default when absent or not a number
    Flag,            // text compared with "S" exactly
    StrictInteger,   // text that must be an integer; anything else aborts the reading
    StrictOrInterro, // as StrictInteger, but "INTERRO" (the default) gives 0
    Byte,            // integer kept in 0..255 (the low byte)
    List,            // every key=value line of the section, in file order
};

struct ConfigKey {
    int row; // position in reading order, 1..99
    const char* section;
    const char* key; // empty for a whole-section list
    ConfigKind kind;
    const char* defaultText;
    const char* member; // the name other code uses, or empty
};

// One value as read, for the diagnose output.
struct ConfigEntry {
    int row = 0;
    QString section;
    QString key;
    ConfigKind kind = ConfigKind::Text;
    QVariant value;
    QString displayText() const;
};

// The installation settings of Parametros.ini: the 99 keys the system context reads, in the
// suite's reading order, each with its kind and default. Reading happens in two steps because
// the connection server, when one is named, is consulted between them.
class SistemaConfig {
public:
    // Rows that other code reads by name.
    enum Row {
        DatabaseTypeRow = 1,
        FirebirdVersionRow = 2,
        DatabasePathRow = 10,
        FactoryDatabasePathRow = 11,
        CepDatabasePathRow = 12,
        CatalogueDatabasePathRow = 13,
        XmlDatabasePathRow = 14,
        ConsDatabasePathRow = 15,
        ReportTitleRow = 23,
        CompanyCodeRow = 82,
        ServerHostRow = 91,
        PasswordKeyRow = 92,
    };
    static constexpr int RowCount = 99;

    static const std::array<ConfigKey, RowCount>& keys();
    static const ConfigKey& key(int row);

    SistemaConfig();

    // Rows 1 to 91. Throws EConvertError when [OBS] Linhas or CaracteresLinha is not an integer.
    void readUntilServerHost(const IniFile& ini);
    // Row 92 (only when readPasswordKey), rows 93 to 99, then the deferred conversions of
    // rows 9 and 8. Throws EConvertError for a non-integer other than "INTERRO".
    void readRest(const IniFile& ini, bool readPasswordKey);

    bool wasRead(int row) const;
    QVariant value(int row) const;
    QString text(int row) const;
    int integer(int row) const;
    double number(int row) const;
    bool flag(int row) const;
    QStringList list(int row) const;

    // Every value read so far, in reading order.
    QList<ConfigEntry> entries() const;

private:
    void readRow(const IniFile& ini, int row);
    void convertStrict(int row);

    std::array<QVariant, RowCount> values_;
    std::array<bool, RowCount> read_{};
    QList<int> order_;
};
