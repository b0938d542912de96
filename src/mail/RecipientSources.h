#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class SqlConnection;

// Where recipients come from: the customer, supplier and representative registers.
namespace RecipientSources {

inline const QString Cliente = QStringLiteral("Cliente");
inline const QString Fornecedor = QStringLiteral("Fornecedor");
inline const QString Representante = QStringLiteral("Representante");
inline const QString Manual = QStringLiteral("Manual");

// Every e-mail value of the register of that type (Cliente, Fornecedor or Representante), as
// the register holds it; empty values included (the list skips them).
QStringList AllEmails(SqlConnection& connection, const QString& type);

// One row a chooser offers: what it shows and the e-mail it gives.
struct RegisterRow {
    QStringList shown;
    QString email;
};
struct RegisterListing {
    QString caption;
    QStringList headers;
    QList<RegisterRow> rows;
};
// The register of that type for choosing one entry.
RegisterListing Listing(SqlConnection& connection, const QString& type);

} // namespace RecipientSources
