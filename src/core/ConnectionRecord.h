#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The six connections of the system context, in the order they are created and configured.
enum class ConnectionId { Main, Cons, Cep, Factory, Catalogue, Xml };
inline constexpr std::array<ConnectionId, 6> AllConnections{ConnectionId::Main,      ConnectionId::Cons,
                                                            ConnectionId::Cep,       ConnectionId::Factory,
                                                            ConnectionId::Catalogue, ConnectionId::Xml};

// Which family of drivers a [Banco] Banco value selects.
enum class DriverFamily { InterBase, FireBird, Devart, None };

// The configuration a connection receives for its database type, kept as data so that it can
// be shown (diagnose) and compared (tests). The driver and library names are those the suite
// has always written; here every record ends up on the Firebird client through
// SqlConnection::configure(databasePath(), "SYSDBA", password()).
struct ConnectionRecord {
    QString connectionName;
    QString driverName;
    QString getDriverFunc;
    QString libraryName;
    QString vendorLib;
    bool loginPrompt = false;
    QStringList params; // "name=value", in the suite's order

    // Value of the first "name=" line (name compared exactly), or empty.
    QString paramValue(const QString& name) const;
    QString databasePath() const { return paramValue(QStringLiteral("Database")); }
    QString password() const { return paramValue(QStringLiteral("Password")); }
    // The parameter lines with the password replaced by asterisks, for anything shown or printed.
    QStringList maskedParams() const;

    // "InterBase" and "FireBird" exactly; otherwise the first 14 characters compared with
    // "DevartFireBird" regardless of case; anything else configures nothing.
    static DriverFamily familyFor(const QString& databaseType);
    // Tables A and B of the older drivers; empty for a connection the family leaves unconfigured.
    static std::optional<ConnectionRecord> olderDriver(DriverFamily family, ConnectionId id,
                                                       const QString& databasePath, const QString& password);
    static ConnectionRecord devart(bool firebird3, const QString& databasePath, const QString& password);
};

// "MainConnection", "ConsConnection", ...
QString ConnectionMemberName(ConnectionId id);
