#pragma once

#include <QList>
#include <QString>

class SqlConnection;
class TParametro;

// Saving the screen-parameters dialog (mends the suite's save): only the definitions whose
// Valor differs from ValorOriginal are written, each with its change-log record (TdmLog, the
// value replaced by "alterado" for a secret), all in one transaction on the connection. A
// PARAM row that another station changed since it was loaded is not overwritten: the save
// stops with a message naming it and nothing is written. Other rows are never touched.
// After a successful commit each saved definition's ValorOriginal becomes its Valor.
class ParametrosGravacao {
public:
    // Returns the number of definitions written. Throws (EDatabaseError, QvError) with the
    // transaction rolled back.
    static int Save(SqlConnection& connection, const QString& userName, const QList<TParametro*>& definitions);
    // Whether a definition would be written (Valor differs from ValorOriginal, case-sensitive).
    static bool IsChanged(const TParametro& definition);
};
