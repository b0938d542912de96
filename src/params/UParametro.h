#pragma once

#include <QString>
#include <QStringList>

class TSistema;

// One definition of the parameter catalogue: which PARAM row exists, which screens
// use it, what it means and, for list kinds, its allowed values. Only Valor and ValorOriginal
// ever change after registration.
class TParametro {
    Q_DISABLE_COPY(TParametro)

public:
    enum class Kind { Text, Flag, List };

    TParametro() = default;

    QString Grupo;
    QString Param;
    QStringList Valores;  // allowed values in registration order; empty for free text
    QString Formularios;  // upper-cased, comma-separated, blanks after commas kept
    QString Descricao;
    QString Valor;
    QString ValorOriginal;
    Kind kind = Kind::Text;
    // A password or key (catalogue data, column "secret"): the dialog masks it and the change
    // log records "alterado" instead of its values.
    bool Secreto = false;

    bool hasValues() const { return !Valores.isEmpty(); }
    // The form list split at commas, each piece trimmed.
    QStringList formNames() const;

    // Valor := GetParam(Grupo, Param) (empty when PARAM has no row); returns it. ValorOriginal
    // is left alone.
    QString LoadValue(TSistema& sistema);
    // Outside any transaction, as the suite saves one value: when Valor differs from ValorOriginal, one
    // change-log record through TdmLog, then SetParam (always). The dialog saves through
    // ParametrosGravacao instead (only changed rows, one transaction).
    void SaveValue(TSistema& sistema);
};
