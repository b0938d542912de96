#pragma once

#include <QString>
#include <QStringList>

class SqlConnection;

// The text work of the lookup edits and the statements of their description lookup, kept apart
// from the widgets.

// The edit's entries: the text split at commas, each entry trimmed (empty text: no entries).
QStringList LookupEntries(const QString& text);
// '12', '7' for "12, 7": each entry quoted for a SQL list, quotes inside doubled; "" for "".
QString LookupCodesAsSqlList(const QString& text);
// The text with `code` appended after a comma, unless it is already one of the entries.
QString LookupAddCode(const QString& text, const QString& code);
// The key filter of an edit that takes only numbers: digits and backspace, and the comma for a
// multi-code edit. Keys that type no character (arrows, Tab) are not the filter's business.
bool LookupKeyPasses(const QString& keyText, bool singleCode);

// Where the description of a code is read. Table and columns come from the screen's settings and
// become part of the statement, so each must be a plain identifier; the code, the product and the
// list code are bound as values and compared literally (a "%" or "_" in them is just a character).
struct DescriptionSource {
    QString table;
    QString searchField;
    QString returnField;    // not needed by the count
    QString codigoTabela;   // NUM_TA restriction, when set
    QString codigoProdutos; // product restriction for variant lookups, when set
    bool variants = false;  // the lookup kind is the product variants (tpPadronizacao)
};

// The first row's description of the code ("" when none). Throws ESistemaError for a name that
// is not an identifier and EDatabaseError for the database's refusals.
QString LookupDescriptionOf(SqlConnection& connection, const DescriptionSource& source, const QString& code);
// How many rows hold the code.
int LookupCountOf(SqlConnection& connection, const DescriptionSource& source, const QString& code);
