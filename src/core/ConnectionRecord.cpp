/*
 * Describes each connection's driver setup as data and reads it back. familyFor turns the
 * database-type text into a DriverFamily. olderDriver takes the row for the connection from the
 * InterBase or Firebird table and adds the shared parameter list. devart builds one record that
 * ignores the connection. paramValue and maskedParams read the "name=value" lines that these
 * builders write, and ConnectionMemberName gives each connection's member name.
 */
#include "core/ConnectionRecord.h"

namespace {

// One row of the older-driver tables: the four values that vary by connection. The literals become
// QStrings in olderDriver, and driverLine goes into params unchanged.
struct OlderDriverRow {
    const char* connectionName;
    const char* driverName;
    const char* driverLine;
    const char* vendorLib;
};

// Table A: the InterBase driver. The XML connection is not configured by it.
std::optional<OlderDriverRow> interbaseRow(ConnectionId id) {
    // Every enumerator has a case. A connection that reaches the final return gets no row, so
    // olderDriver returns nothing and the connection stays unconfigured under this family.
    switch (id) {
    case ConnectionId::Main:
    case ConnectionId::Cep:
    case ConnectionId::Catalogue:
        return OlderDriverRow{"IBLocal", "interbase", "DriverName=interbase", "GDS32.dll"};
    case ConnectionId::Factory:
        return OlderDriverRow{"IBRemoto", "interbase", "DriverName=interbase", "firebirdclient.dll"};
    case ConnectionId::Cons:
        return OlderDriverRow{"IBLocal", "Interbase", "DriverName=Interbase", "gds32.dll"};
    case ConnectionId::Xml:
        break;
    }
    return std::nullopt;
}

// Table B: the older Firebird driver. Neither the factory nor the XML connection is configured.
std::optional<OlderDriverRow> firebirdRow(ConnectionId id) {
    // Factory and Xml break out to nullopt, so under the Firebird family olderDriver configures
    // neither of them.
    switch (id) {
    case ConnectionId::Main:
    case ConnectionId::Cep:
    case ConnectionId::Catalogue:
        return OlderDriverRow{"FBLocal", "firebird", "DriverName=interbase", "fbclient.dll"};
    case ConnectionId::Cons:
        return OlderDriverRow{"FBLocal", "firebird", "DriverName=Interbase", "fbclient.dll"};
    case ConnectionId::Factory:
    case ConnectionId::Xml:
        break;
    }
    return std::nullopt;
}

} // namespace

// The prefix includes '=', so asking for "Database" never matches a "DatabaseX=" line. The
// comparison is case-sensitive and the first match wins. An absent name and an empty value both
// give an empty string; "Password=abc" gives "abc".
QString ConnectionRecord::paramValue(const QString& name) const {
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : params) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

// A matching line is replaced whole, so the masked output never shows the password's length. The
// number and order of lines are kept.
QStringList ConnectionRecord::maskedParams() const {
    QStringList result;
    for (const QString& line : params)
        result << (line.startsWith(QLatin1String("Password=")) ? QStringLiteral("Password=********") : line);
    return result;
}

// The first two comparisons are exact, so "firebird" in lower case falls through. It fails the
// Devart test too and returns None.
DriverFamily ConnectionRecord::familyFor(const QString& databaseType) {
    if (databaseType == QLatin1String("InterBase"))
        return DriverFamily::InterBase;
    if (databaseType == QLatin1String("FireBird"))
        return DriverFamily::FireBird;
    // Only the first 14 characters count. "DevartFireBird3" and "devartfirebird" both select
    // Devart.
    if (databaseType.left(14).compare(QLatin1String("DevartFireBird"), Qt::CaseInsensitive) == 0)
        return DriverFamily::Devart;
    return DriverFamily::None;
}

// Only the InterBase and FireBird families fill a row. Devart and None leave row empty and fall to
// nullopt, so Devart records must come from devart().
std::optional<ConnectionRecord> ConnectionRecord::olderDriver(DriverFamily family, ConnectionId id,
                                                              const QString& databasePath,
                                                              const QString& password) {
    std::optional<OlderDriverRow> row;
    QString library;
    if (family == DriverFamily::InterBase) {
        row = interbaseRow(id);
        library = QStringLiteral("dbexpint.dll");
    } else if (family == DriverFamily::FireBird) {
        row = firebirdRow(id);
        library = QStringLiteral("dbexpuibfire15.dll");
    }
    // Also reached when the family's table leaves this connection out, such as Xml in either
    // table.
    if (!row)
        return std::nullopt;
    ConnectionRecord record;
    record.connectionName = QString::fromUtf8(row->connectionName);
    record.driverName = QString::fromUtf8(row->driverName);
    record.getDriverFunc = QStringLiteral("getSQLDriverINTERBASE");
    record.libraryName = library;
    record.vendorLib = QString::fromUtf8(row->vendorLib);
    record.loginPrompt = false;
    // Apart from the database path and password, which are inserted verbatim, driverLine is the
    // only parameter that comes from the row. The user is always sysdba and the order is fixed.
    // paramValue("Database") and paramValue("Password") read the first two values back.
    record.params = QStringList{QStringLiteral("BlobSize=-1"),
                                QStringLiteral("CommitRetain= False"),
                                QStringLiteral("Database=") + databasePath,
                                QString::fromUtf8(row->driverLine),
                                QStringLiteral("LocaleCode=0000"),
                                QStringLiteral("Password=") + password,
                                QStringLiteral("RoleName=RoleName"),
                                QStringLiteral("SQLDialect=3"),
                                QStringLiteral("Interbase TransIsolation=ReadCommited"),
                                QStringLiteral("User_Name=sysdba"),
                                QStringLiteral("WaitOnLocks=True")};
    return record;
}

// The record is the same for every connection. firebird3 only switches the names, the function,
// the V5 library and the V3 client. The params, including DriverName=DevartInterBase, do not
// depend on it.
ConnectionRecord ConnectionRecord::devart(bool firebird3, const QString& databasePath,
                                          const QString& password) {
    ConnectionRecord record;
    if (firebird3) {
        record.connectionName = QStringLiteral("DevartFirebird");
        record.driverName = QStringLiteral("DevartFirebird");
        record.getDriverFunc = QStringLiteral("getSQLDriverFirebird");
        record.libraryName = QStringLiteral("dbexpida_V5.dll");
        record.vendorLib = QStringLiteral("fbclient_V3.dll");
    } else {
        record.connectionName = QStringLiteral("Devart InterBase");
        record.driverName = QStringLiteral("DevartInterBase");
        record.getDriverFunc = QStringLiteral("getSQLDriverInterBase");
        record.libraryName = QStringLiteral("dbexpida.dll");
        record.vendorLib = QStringLiteral("fbclient.dll");
    }
    record.loginPrompt = false;
    record.params = QStringList{QStringLiteral("DriverName=DevartInterBase"),
                                QStringLiteral("Database=") + databasePath,
                                QStringLiteral("User_Name=SYSDBA"),
                                QStringLiteral("Password=") + password,
                                QStringLiteral("SQLDialect=3"),
                                QStringLiteral("BlobSize=-1"),
                                QStringLiteral("LocaleCode=0000"),
                                QStringLiteral("DevartInterBase TransIsolation=ReadCommited"),
                                QStringLiteral("WaitOnLocks=True"),
                                QStringLiteral("OptimizedNumerics=False"),
                                QStringLiteral("CharLength=0"),
                                QStringLiteral("EnableBCD=True"),
                                QStringLiteral("LongStrings=True"),
                                QStringLiteral("UseQuoteChar=False"),
                                QStringLiteral("FetchAll=False")};
    return record;
}

// Gives the member name that diagnostic output prints for each connection.
QString ConnectionMemberName(ConnectionId id) {
    switch (id) {
    case ConnectionId::Main:
        return QStringLiteral("MainConnection");
    case ConnectionId::Cons:
        return QStringLiteral("ConsConnection");
    case ConnectionId::Cep:
        return QStringLiteral("CepConnection");
    case ConnectionId::Factory:
        return QStringLiteral("FactoryConnection");
    case ConnectionId::Catalogue:
        return QStringLiteral("CatalogueConnection");
    case ConnectionId::Xml:
        return QStringLiteral("XmlConnection");
    }
    // Reached only for a value outside the enumerators, which gets an empty name.
    return {};
}
