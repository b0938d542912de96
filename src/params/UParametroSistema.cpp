/*
 * Builds the parameter catalogue from a tab-separated table embedded as a Qt resource and answers
 * which definitions belong to a screen and which are secret. The catalogue owns every TParametro
 * and is created on the first call to ParametrosSistema(). The secret set and the change-log
 * predicate are derived from it on first use. ParamsOfForm returns definitions by name descending,
 * which the dialog reverses.
 */
#include "params/UParametroSistema.h"

#include "access/ChangeLog.h"
#include "data/DeltaRecord.h"
#include "utils/QvError.h"

#include <QSet>

#include <QFile>

static void initCatalogueResource() {
    // Q_INIT_RESOURCE has to be called from a function outside any namespace; it makes the
    // embedded table readable when the resource is linked from a library.
    Q_INIT_RESOURCE(ParametrosSistema);
}

TParametro* TParametrosSistema::AddParam(const QString& group, const QString& name, const QString& forms,
                                         const QString& description) {
    // The catalogue owns each definition through unique_ptr, so the returned pointer stays valid
    // while the catalogue lives, even as more are added.
    auto definition = std::make_unique<TParametro>();
    definition->Grupo = group;
    definition->Param = name;
    // Upper-cased here so ParamsOfForm can compare pieces with an upper-cased screen name.
    definition->Formularios = forms.toUpper();
    definition->Descricao = description;
    definition->kind = TParametro::Kind::Text;
    definitions_.push_back(std::move(definition));
    return definitions_.back().get();
}

TParametro* TParametrosSistema::AddListParam(const QString& group, const QString& name, const QString& forms,
                                             const QString& description, const QString& values) {
    TParametro* definition = AddParam(group, name, forms, description);
    definition->kind = TParametro::Kind::List;
    // "|" separates the values; carriage return and line feed would too.
    QString text = values;
    // Example: "S | N\r\n" becomes "S | N||", which splits into "S ", " N", "" and "". Only S and
    // N are kept, since empty pieces are dropped.
    text.replace(QLatin1Char('\r'), QLatin1Char('|')).replace(QLatin1Char('\n'), QLatin1Char('|'));
    for (const QString& piece : text.split(QLatin1Char('|'))) {
        const QString value = piece.trimmed();
        if (!value.isEmpty())
            definition->Valores << value;
    }
    return definition;
}

TParametro* TParametrosSistema::AddFlagParam(const QString& group, const QString& name, const QString& forms,
                                             const QString& description) {
    // Flags are lists of S and N; kind is overwritten after AddListParam has set it to List.
    TParametro* definition = AddListParam(group, name, forms, description, QStringLiteral("S|N"));
    definition->kind = TParametro::Kind::Flag;
    return definition;
}

void TParametrosSistema::LoadTable(const QString& tableText) {
    const QStringList lines = tableText.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Each line needs exactly seven tab columns: kind, group, name, forms, description,
        // values, secret flag. Group and name must not be empty, and the values column is only
        // read for L. Error line numbers count from 1, blank and comment lines included.
        const QStringList columns = line.split(QLatin1Char('\t'));
        if (columns.size() != 7 || columns.at(1).isEmpty() || columns.at(2).isEmpty())
            throw QvError(QStringLiteral("Catálogo de parâmetros: linha %1 inválida.").arg(i + 1));
        const QString& kind = columns.at(0);
        TParametro* definition = nullptr;
        if (kind == QLatin1String("F"))
            definition = AddFlagParam(columns.at(1), columns.at(2), columns.at(3), columns.at(4));
        else if (kind == QLatin1String("L"))
            definition = AddListParam(columns.at(1), columns.at(2), columns.at(3), columns.at(4), columns.at(5));
        else if (kind == QLatin1String("T"))
            definition = AddParam(columns.at(1), columns.at(2), columns.at(3), columns.at(4));
        else
            throw QvError(QStringLiteral("Catálogo de parâmetros: tipo \"%1\" inválido na linha %2.").arg(kind).arg(i + 1));
        // Only an exact "S" marks a secret. A throw on a later line leaves the earlier lines'
        // definitions registered.
        definition->Secreto = columns.at(6) == QLatin1String("S");
    }
}

// Collects each matching definition with its name and sorts the names ignoring case. It then walks
// names and candidates from the end, moving each match into the result. Example: A, B1, B2
// registered in that order give B2, B1, A. A repeated name is fully handled on its first visit,
// because all its candidates are removed then.
QList<TParametro*> TParametrosSistema::ParamsOfForm(const QString& formName) const {
    const QString form = formName.toUpper();
    QStringList names;
    QList<TParametro*> candidates;
    for (const auto& definition : definitions_) {
        for (const QString& piece : definition->Formularios.split(QLatin1Char(','))) {
            if (piece.trimmed() == form) {
                names << definition->Param;
                candidates << definition.get();
            }
        }
    }
    names.sort(Qt::CaseInsensitive);
    QList<TParametro*> result;
    for (qsizetype n = names.size() - 1; n >= 0; --n) {
        for (qsizetype c = candidates.size() - 1; c >= 0; --c) {
            if (candidates.at(c)->Param == names.at(n)) {
                result << candidates.at(c);
                candidates.removeAt(c);
            }
        }
    }
    return result;
}

QString CatalogueTableText() {
    initCatalogueResource();
    QFile file(QStringLiteral(":/params/ParametrosSistema.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        throw QvError(QStringLiteral("Catálogo de parâmetros não encontrado no programa."));
    return QString::fromUtf8(file.readAll());
}

TParametrosSistema& ParametrosSistema() {
    // Built on the first call. If loading throws, the static stays uninitialised and the next call
    // tries again.
    static TParametrosSistema* catalogue = [] {
        auto* built = new TParametrosSistema;
        built->LoadTable(CatalogueTableText());
        return built;
    }();
    return *catalogue;
}

bool IsSecretParameter(const QString& group, const QString& name) {
    // Keys are group and name joined by a newline and compared case-sensitively.
    static const QSet<QString> secrets = [] {
        QSet<QString> found;
        const TParametrosSistema& catalogue = ParametrosSistema();
        for (int i = 0; i < catalogue.count(); ++i)
            if (catalogue.at(i)->Secreto)
                found.insert(catalogue.at(i)->Grupo + QLatin1Char('\n') + catalogue.at(i)->Param);
        return found;
    }();
    return secrets.contains(group + QLatin1Char('\n') + name);
}

void RegisterParameterSecrets() {
    changelog::SetSecretValuePredicate([](const QString& table, const DeltaRecord& record, const QString& column) {
        // Only the VALOR_PA column of PARAM, with table and column names matched ignoring case,
        // can be secret; the record's own group and name then decide.
        if (table.compare(QLatin1String("PARAM"), Qt::CaseInsensitive) != 0 ||
            column.compare(QLatin1String("VALOR_PA"), Qt::CaseInsensitive) != 0)
            return false;
        return IsSecretParameter(record.value(QStringLiteral("GRUPO_PA")).toString(),
                                 record.value(QStringLiteral("PARAM_PA")).toString());
    });
}
