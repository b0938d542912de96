#pragma once

#include "params/UParametro.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

// The parameter catalogue: every definition of the suite, in registration order.
// ParametrosSistema() builds the one catalogue of the process from the table
// ParametrosSistema.tsv (compiled into the program) on its first call.
class TParametrosSistema {
    Q_DISABLE_COPY(TParametrosSistema)

public:
    TParametrosSistema() = default;

    // Registration as the suite's catalogue does it; each returns the new definition.
    TParametro* AddParam(const QString& group, const QString& name, const QString& forms, const QString& description);
    TParametro* AddListParam(const QString& group, const QString& name, const QString& forms,
                             const QString& description, const QString& values);
    TParametro* AddFlagParam(const QString& group, const QString& name, const QString& forms,
                             const QString& description);

    // Registers every line of a catalogue table (format: see ParametrosSistema.tsv).
    // Throws QvError naming the line when a line is malformed.
    void LoadTable(const QString& tableText);

    int count() const { return int(definitions_.size()); }
    TParametro* at(int index) const { return definitions_.at(std::size_t(index)).get(); }

    // The definitions of one screen, ordered by parameter name descending (case-insensitive
    // sort, exact grouping), later registrations first among equal names; a definition whose
    // form list names the screen twice is taken twice. The caller owns the list, not the
    // definitions.
    QList<TParametro*> ParamsOfForm(const QString& formName) const;

private:
    std::vector<std::unique_ptr<TParametro>> definitions_;
};

// The process-wide catalogue, built on first use and never freed.
TParametrosSistema& ParametrosSistema();
// The catalogue table compiled into the program.
QString CatalogueTableText();
// Whether the catalogue marks (group, name) as a secret (any of its registrations).
bool IsSecretParameter(const QString& group, const QString& name);
// Makes the change log write "alterado" for the VALOR_PA of a secret PARAM row, whoever
// changes it through a dataset (changelog::SetSecretValuePredicate).
void RegisterParameterSecrets();
