/*
 * Maps a recipient type to its register's SQL statements, chooser caption and column headers. It
 * then runs those statements to give either the raw e-mail values or the rows for a chooser. The
 * three sources are built once, on first use, and an unknown type throws QvError before any query
 * runs.
 */
#include "mail/RecipientSources.h"

#include "data/SqlQuery.h"
#include "utils/QvError.h"

namespace RecipientSources {

namespace {

// allEmails returns a single column, EMAIL; listing returns the columns named by headers, in the
// same order.
struct Source {
    QString allEmails;
    QString listing;
    QString caption;
    QStringList headers;
};

const Source& sourceOf(const QString& type) {
    static const Source cliente{
        QStringLiteral("select EMAIL_CL EMAIL from CLIENTE where (EMAIL_CL is not null) or (EMAIL_CL <> '')"),
        QStringLiteral("SELECT COD_CL, NOME_CL, FANTASIA_CL, EMAIL_CL\nFROM CLIENTE\norder by NOME_CL"),
        QStringLiteral("Procura por Cliente"),
        {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Fantasia"),
         QStringLiteral("Email")}};
    static const Source fornecedor{
        QStringLiteral("select E_MAIL EMAIL from FORNECEDOR where (E_MAIL is not null) or (E_MAIL <> '')"),
        QStringLiteral("SELECT Codigo, NOME, E_MAIL\nFROM Fornecedor"),
        QStringLiteral("Procura por Fornecedor"),
        {QStringLiteral("Código"), QStringLiteral("Fornecedor"), QStringLiteral("Email")}};
    static const Source representante{
        QStringLiteral(
            "select EMAIL_RE EMAIL from REPRESENTANTE where (EMAIL_RE is not null) or (EMAIL_RE <> '')"),
        QStringLiteral(
            "SELECT distinct nome_RE, FANTASIA_RE, EMAIL_RE, cod_RE\nFROM Representante\norder by NOME_RE"),
        QStringLiteral("Pesquisa por Representante"),
        {QStringLiteral("Nome"), QStringLiteral("Fantasia"), QStringLiteral("EMAIL"),
         QStringLiteral("Código")}};
    if (type == Cliente)
        return cliente;
    if (type == Fornecedor)
        return fornecedor;
    if (type == Representante)
        return representante;
    // Manual and any other text have no register.
    throw QvError(QStringLiteral("Tipo de destinatário desconhecido: %1").arg(type));
}

} // namespace

QStringList AllEmails(SqlConnection& connection, const QString& type) {
    SqlQuery query(&connection, sourceOf(type).allEmails);
    query.open();
    QStringList emails;
    // Values are copied as the register holds them, with no trimming or splitting.
    for (; !query.eof(); query.next())
        emails << query.value(0).toString();
    return emails;
}

RegisterListing Listing(SqlConnection& connection, const QString& type) {
    const Source& source = sourceOf(type);
    RegisterListing listing{source.caption, source.headers, {}};
    // The e-mail column's place in each statement.
    const int emailColumn = type == Representante ? 2 : int(source.headers.size()) - 1;
    SqlQuery query(&connection, source.listing);
    query.open();
    for (; !query.eof(); query.next()) {
        RegisterRow row;
        // Only as many columns as there are headers are read.
        for (int c = 0; c < source.headers.size(); ++c)
            row.shown << query.value(c).toString();
        // The row also carries the e-mail on its own, so a chooser can return it whichever column
        // is current.
        row.email = row.shown.at(emailColumn);
        listing.rows.append(std::move(row));
    }
    return listing;
}

} // namespace RecipientSources
