/*
 * Writes the dialog's edited parameters to PARAM in one transaction, with a change-log record for
 * each. A row that changed since it was loaded is not overwritten. Save first picks the changed
 * definitions, one per group and name. It then updates each row only where it still holds the
 * loaded value, or inserts the row when it is missing. After the commit, the saved values become
 * the new originals.
 */
#include "params/ParametrosGravacao.h"

#include "access/UDmLog.h"
#include "data/SqlConnection.h"
#include "params/UParametro.h"
#include "utils/QvError.h"

#include <QSet>

// Exact, case-sensitive comparison: "s" replacing "S" counts as a change.
bool ParametrosGravacao::IsChanged(const TParametro& definition) {
    return definition.Valor != definition.ValorOriginal;
}

int ParametrosGravacao::Save(SqlConnection& connection, const QString& userName, const QList<TParametro*>& definitions) {
    QList<TParametro*> changed;
    QSet<QString> pairs;
    for (TParametro* definition : definitions) {
        // One PARAM row is written once, however many definitions name it.
        if (IsChanged(*definition) && !pairs.contains(definition->Grupo + QLatin1Char('\n') + definition->Param)) {
            pairs.insert(definition->Grupo + QLatin1Char('\n') + definition->Param);
            changed << definition;
        }
    }
    if (changed.isEmpty())
        return 0;

    TransactionGuard transaction(connection);
    TdmLog log(userName, connection);
    for (const TParametro* definition : changed) {
        const QVariantMap key{{QStringLiteral("GRUPO"), definition->Grupo}, {QStringLiteral("PARAM"), definition->Param}};
        QVariantMap update = key;
        update.insert(QStringLiteral("VALOR"), definition->Valor);
        update.insert(QStringLiteral("ORIGINAL"), definition->ValorOriginal);
        // Updates only while the row still holds ValorOriginal; coalesce lets a NULL column match
        // an empty original. Example: loaded "10" and edited to "12", it writes when VALOR_PA is
        // still "10" and matches nothing when another station made it "11".
        const int updated = connection.execute(QStringLiteral("update PARAM set VALOR_PA = :VALOR\n"
                                                              "where GRUPO_PA = :GRUPO and PARAM_PA = :PARAM\n"
                                                              "and coalesce(VALOR_PA, '') = :ORIGINAL"),
                                               update);
        // No row updated means either the row exists with another value, or there is no row at all
        // and it is inserted.
        if (updated == 0) {
            const int existing = connection
                                     .selectValue(QStringLiteral("select count(*) from PARAM\n"
                                                                 "where GRUPO_PA = :GRUPO and PARAM_PA = :PARAM"),
                                                  key)
                                     .toInt();
            // Throwing here skips the commit, so none of the earlier writes in this loop are
            // committed.
            if (existing > 0)
                throw QvError(QStringLiteral("O parâmetro %1 do grupo %2 foi alterado em outra estação depois que esta "
                                             "tela foi aberta. Nada foi gravado; feche e abra a tela novamente.")
                                  .arg(definition->Param, definition->Grupo));
            QVariantMap insert = key;
            insert.insert(QStringLiteral("VALOR"), definition->Valor);
            connection.execute(QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA)\n"
                                              "values (:GRUPO, :PARAM, :VALOR)"),
                               insert);
        }
        const QString before = definition->Secreto ? QStringLiteral("alterado") : definition->ValorOriginal;
        const QString after = definition->Secreto ? QStringLiteral("alterado") : definition->Valor;
        log.WriteLog(definition->Grupo, QStringLiteral("PARAM"), definition->Param, before, after);
    }
    transaction.commit();
    // Originals change only after the commit, so a failed save leaves every edit counted as
    // changed for the next try. Every definition of a saved pair is reset, duplicates included.
    for (TParametro* definition : definitions)
        if (pairs.contains(definition->Grupo + QLatin1Char('\n') + definition->Param))
            definition->ValorOriginal = definition->Valor;
    return int(changed.size());
}
