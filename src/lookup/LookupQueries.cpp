/*
 * Builds the text helpers and SQL of the lookup edits. The comma-separated code lists are split,
 * quoted and extended here, and keys are filtered for numeric edits. The description and count
 * lookups share one statement builder, prepare, which checks the configured names, binds the code
 * and adds the optional product and NUM_TA restrictions. Only the head of the SELECT differs
 * between the two lookups.
 */
#include "lookup/LookupQueries.h"

#include "core/ESistemaError.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "lookup/FindSearch.h"
#include "utils/SqlRewrite.h"

QStringList LookupEntries(const QString& text) {
    if (text.isEmpty())
        return {};
    // Empty pieces survive the split: "12,,7" gives "12", "" and "7".
    QStringList entries = text.split(QLatin1Char(','));
    for (QString& e : entries)
        e = e.trimmed();
    return entries;
}

QString LookupCodesAsSqlList(const QString& text) {
    QStringList quoted;
    // Takes a copy, so replace edits only the copy. "a'b" becomes 'a''b'.
    for (QString e : LookupEntries(text))
        quoted << QLatin1Char('\'') + e.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
    return quoted.join(QLatin1String(", "));
}

QString LookupAddCode(const QString& text, const QString& code) {
    // Compares trimmed entries, so adding "7" to "12, 7" returns the text unchanged.
    if (LookupEntries(text).contains(code))
        return text;
    return text.isEmpty() ? code : text + QLatin1Char(',') + code;
}

bool LookupKeyPasses(const QString& keyText, bool singleCode) {
    // Non-printing key texts, such as the backspace character or Tab's empty text, always pass.
    if (keyText.isEmpty() || !keyText.at(0).isPrint())
        return true;
    const QChar c = keyText.at(0);
    // With singleCode, "," is refused. "a" is refused in both modes.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (!singleCode && c == QLatin1Char(','));
}

namespace {

void checkName(const QString& property, const QString& name) {
    if (!IsSqlIdentifier(name))
        throw ESistemaError(
            QStringLiteral("A propriedade %1 não contém um nome válido: %2").arg(property, name));
}

// "<head> from T where F like :CODIGO" plus the restrictions, with their values.
SqlQuery& prepare(SqlQuery& query, const DescriptionSource& source, const QString& head,
                  const QString& code) {
    // The table and search field are pasted into the SQL text, so they are checked first. The
    // return field is checked by LookupDescriptionOf before it calls this.
    checkName(QStringLiteral("Descricao_Tabela"), source.table);
    checkName(QStringLiteral("Descricao_CampoPesquisa"), source.searchField);
    // The cast gives the value a type of its own, so a code longer than the column is simply
    // not found instead of overflowing the column's type.
    const QString like = QStringLiteral(" like cast(:%1 as varchar(400)) escape '\\'");
    QStringList lines{head + QStringLiteral(" from ") + source.table,
                      QStringLiteral("where ") + source.searchField + like.arg(QStringLiteral("CODIGO"))};
    query.setParam(QStringLiteral("CODIGO"), EscapeLikeText(code));
    // The table name is compared upper-cased, so "padroniz" also gets PROD_PA. Any other table
    // gets no product restriction, even for variants.
    if (source.variants && !source.codigoProdutos.isEmpty()) {
        const QString table = source.table.toUpper();
        const QString column = table == QLatin1String("PADRONIZ")           ? QStringLiteral("PROD_PA")
                               : table == QLatin1String("PADRONIZ_PRODUTO") ? QStringLiteral("PROD_PP")
                                                                            : QString();
        if (!column.isEmpty()) {
            lines << QStringLiteral(" and ") + column + like.arg(QStringLiteral("PRODUTO"));
            query.setParam(QStringLiteral("PRODUTO"), EscapeLikeText(source.codigoProdutos));
        }
    }
    if (!source.codigoTabela.isEmpty()) {
        lines << QStringLiteral(" and num_ta") + like.arg(QStringLiteral("NUM_TA"));
        query.setParam(QStringLiteral("NUM_TA"), EscapeLikeText(source.codigoTabela));
    }
    query.setSqlLines(lines);
    return query;
}

} // namespace

QString LookupDescriptionOf(SqlConnection& connection, const DescriptionSource& source, const QString& code) {
    checkName(QStringLiteral("Descricao_CampoRetorno"), source.returnField);
    SqlQuery query(&connection);
    prepare(query, source, QStringLiteral("select ") + source.returnField, code).open();
    // Returns only the first row, even when several rows match.
    return query.eof() ? QString() : query.value(0).toString();
}

int LookupCountOf(SqlConnection& connection, const DescriptionSource& source, const QString& code) {
    SqlQuery query(&connection);
    // count(*) always yields one row, so value(0) is read without an eof check.
    prepare(query, source, QStringLiteral("select count(*) as NumReg"), code).open();
    return query.value(0).toInt();
}
