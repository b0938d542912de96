/*
 * Handles one parameter definition's value: splitting its form list, reading the current value
 * from the context, and saving it with a change-log record before SetParam.
 */
#include "params/UParametro.h"

#include "access/UDmLog.h"
#include "core/UGlobal.h"

QStringList TParametro::formNames() const {
    QStringList names;
    // Blanks around each piece are trimmed, but empty pieces are kept, so "A,,B" gives three
    // names.
    for (const QString& piece : Formularios.split(QLatin1Char(',')))
        names << piece.trimmed();
    return names;
}

QString TParametro::LoadValue(TSistema& sistema) {
    Valor = sistema.GetParam(Grupo, Param);
    return Valor;
}

void TParametro::SaveValue(TSistema& sistema) {
    if (Valor != ValorOriginal) {
        const QString before = Secreto ? QStringLiteral("alterado") : ValorOriginal;
        const QString after = Secreto ? QStringLiteral("alterado") : Valor;
        TdmLog(sistema.UserName(), *sistema.MainConnection()).WriteLog(Grupo, QStringLiteral("PARAM"), Param, before, after);
    }
    sistema.SetParam(Grupo, Param, Valor);
}
