/*
 * Holds the 99 Parametros.ini keys the system context reads and converts them by kind. readRow
 * reads one key, stores its converted value in values_, sets read_ and appends the row to order_.
 * readUntilServerHost must run before readRest, and the caller consults the connection server
 * between the two. Strict integers stay text until convertStrict replaces them. Rows that were
 * never read return an invalid QVariant through value() and its typed accessors, and entries()
 * lists only the rows read, in the order they were read.
 */
#include "core/SistemaConfig.h"

#include "core/Conversions.h"
#include "core/IniFile.h"
#include "utils/QvError.h"

#include <QLocale>

namespace {

using K = ConfigKind;

// Parametros.ini as the suite reads it, in reading order. Rows 77 and 83 read the same key into
// two members; row 92 is read only when no connection server is named (row 91).
const std::array<ConfigKey, SistemaConfig::RowCount> table{{
    {1, "Banco", "Banco", K::Text, "ERRO", "DatabaseType"},
    {2, "Banco", "VersaoFirebird", K::Text, "2.5", "FirebirdVersion"},
    {3, "OBS", "Linhas", K::StrictInteger, "0", ""},
    {4, "OBS", "CaracteresLinha", K::StrictInteger, "0", ""},
    {5, "MovtoLancto", "ForCli", K::Text, "ERRO", ""},
    {6, "Lancamento", "Add", K::Text, "ADDERRO", ""},
    {7, "Lancamento", "AddRec", K::Text, "ADDERRO", ""},
    {8, "Intervalo Dias Dup", "Dias", K::StrictOrInterro, "INTERRO", ""},
    {9, "Intervalo Dias Dup", "DiasDeAte", K::StrictOrInterro, "INTERRO", ""},
    {10, "Paths", "DB", K::Text, "PATHERROR", "DatabasePath"},
    {11, "Paths", "DB_FABRICA", K::Text, "PATHERROR", "FactoryDatabasePath"},
    {12, "Paths", "DBCEP", K::Text, "PATHERROR", "CepDatabasePath"},
    {13, "Paths", "DB_CATALOGO", K::Text, "PATHERROR", "CatalogueDatabasePath"},
    {14, "Paths", "DB_XML", K::Text, "PATHERROR", "XmlDatabasePath"},
    {15, "Paths", "DBCons", K::Text, "PATHCONSERROR", "ConsDatabasePath"},
    {16, "Intervalo Dias Dup", "DtBaseProrr", K::Integer, "0", ""},
    {17, "QuitacaoDup", "Juros", K::Text, "S", ""},
    {18, "QuitacaoDup", "Desconto", K::Text, "S", ""},
    {19, "QuitacaoDup", "Despesa", K::Text, "S", ""},
    {20, "TamanhoGrade", "Tamanho", K::Integer, "25", ""},
    {21, "Diferenca", "Maxima", K::Float, "0", ""},
    {22, "Grade", "ComGrade", K::Text, "S", ""},
    {23, "CabecPad", "TituloRel", K::Text, " ", "ReportTitle"},
    {24, "FilialPadrao", "FilialPad", K::Text, "", ""},
    {25, "FilialPadrao", "FilialPad2", K::Text, "", ""},
    {26, "FilialPadrao", "FilialPad3", K::Text, "", ""},
    {27, "FilialPadrao", "FilialPad4", K::Text, "", ""},
    {28, "AvisoDeb", "Situacao", K::Text, "00", ""},
    {29, "AvisoDeb", "DiasLimite", K::Integer, "0", ""},
    {30, "GradePedVend", "Grade", K::Text, "S", ""},
    {31, "GrupoSolado", "GrupoSd", K::Text, "08", ""},
    {32, "GrupoSalto", "Salto", K::Text, "09", ""},
    {33, "UsaGradePad", "Gradepad", K::Text, "", ""},
    {34, "DirRelato", "Pasta", K::Text, "C:\\Temp", ""},
    {35, "Estoque", "Negativo", K::Text, "N", ""},
    {36, "PADRONIZACAO", "CODAUTOINC", K::Flag, "S", ""},
    {37, "BancoNota", "Banco", K::Text, "", ""},
    {38, "BancoNota", "Sit", K::Text, "", ""},
    {39, "NotaEntrada", "Situacao", K::Text, "", ""},
    {40, "NotaEntrada", "TIPO_DOCTO", K::Text, "", ""},
    {41, "SerieNota", "Serie", K::Text, "1", ""},
    {42, "PEDVENDA", "NUM_AUTOMATICO", K::Flag, "S", ""},
    {43, "PEDVENDA", "CADPRODFORADELINHA", K::Text, "N", ""},
    {44, "GERAL", "EXIBE_FOTO", K::Flag, "S", ""},
    {45, "AtualizaProducao", "TipodeAtualizacao", K::Integer, "2", ""},
    {46, "AtualizaProducao", "ObrigatorioSetorAnterior", K::Text, "S", ""},
    {47, "QtdeMAXPadroniz", "NPadroniz", K::Integer, "6", ""},
    {48, "QtdeMPFprod", "Nlinhas", K::Integer, "30", ""},
    {49, "QtdeMPFprod", "Ncolunas", K::Integer, "2", ""},
    {50, "RelatorioMDL", "Duplicatas", K::Text, "", ""},
    {51, "RelatorioMDL", "FichaProd", K::Text, "", ""},
    {52, "RelatorioMDL", "FichaAux", K::Text, "", ""},
    {53, "RelatorioMDL", "FichaComp", K::Text, "", ""},
    {54, "RelatorioMDL", "RotuloCaixa", K::Text, "", ""},
    {55, "RelatorioMDL", "EtiqAvulsa", K::Text, "", ""},
    {56, "RelatorioMDL", "EtiqColetiva", K::Text, "", ""},
    {57, "RelatorioMDL", "EtiqIndiv", K::Text, "", ""},
    {58, "RelatorioMDL", "Rconserto", K::Text, "", ""},
    {59, "RelatorioMDL", "FichaTecnica", K::Text, "", ""},
    {60, "RelatorioMDL", "Etiquetas", K::Text, "", ""},
    {61, "RelatorioMDL", "NotaFiscal", K::Text, "", ""},
    {62, "RelatorioMDL", "Orcamento", K::Text, "", ""},
    {63, "RelatorioMDL", "RankVendas", K::Text, "", ""},
    {64, "RelatorioMDL", "RankVLinha", K::Text, "", ""},
    {65, "RelatorioMDL", "MalaDireta", K::Text, "", ""},
    {66, "RelatorioMDL", "PastaFotos", K::Text, "", ""},
    {67, "EmissNota", "NumLinhas", K::Integer, "3", ""},
    {68, "EmissNota", "TamLinha", K::Integer, "30", ""},
    {69, "EmissNota", "NumLinhasExt", K::Integer, "5", ""},
    {70, "EmissNota", "TamLinhaExt", K::Integer, "100", ""},
    {71, "EmissNota", "NumDups", K::Integer, "3", ""},
    {72, "EmissNota", "ImprimirDireto", K::Text, "", ""},
    {73, "DescrProdNF", "Descr", K::Text, "", ""},
    {74, "DirEmissNota", "Emitidas", K::Text, "", ""},
    {75, "DirEmissNota", "Salvas", K::Text, "", ""},
    {76, "DirEmissNota", "Orcamento", K::Text, "", ""},
    {77, "UsarSubFicha", "TemSubFicha", K::Text, "S", ""},
    {78, "NotaEntrada", "Diferenca", K::Float, "0", ""},
    {79, "AvisoDeb", "QuitarDups", K::Flag, "S", ""},
    {80, "AvisoDeb", "Carteira", K::Text, "C", ""},
    {81, "PastaContabil", "PastaCont", K::Text, " ", ""},
    {82, "CodigoDaEmpresa", "CodEmpresa", K::Text, " ", "CompanyCode"},
    {83, "UsarSubFicha", "TemSubFicha", K::Text, "S", ""},
    {84, "PedAutoriz", "AutorizPed", K::Text, " ", ""},
    {85, "TipoPvNF", "TipoPV", K::Text, "", ""},
    {86, "TipoPvNF", "PercAbat", K::Float, "0", ""},
    {87, "GradeFichaProd", "GradeProd", K::Text, "", ""},
    {88, "CadCores", "CodAuto", K::Text, "N", ""},
    {89, "FichaAuxiliar", "MudaPagina", K::Text, "S", ""},
    {90, "PROD_ESTOQUE", "FILIAL", K::Integer, "100", ""},
    {91, "ZVKSERVER", "HOST", K::Text, "", "ServerHost"},
    {92, "Banco", "CHAVE", K::Text, "1", "PasswordKey"},
    {93, "MPCorOuCor", "RelBarras", K::Byte, "1", ""},
    {94, "MPCorOuCor", "EtiqIndiv", K::Byte, "1", ""},
    {95, "AvisoDeb", "SitQ", K::Text, "10", ""},
    {96, "PathFigura", "pathF", K::Text, "", ""},
    {97, "TiposNSai", "", K::List, "", ""},
    {98, "BloqueioCliente", "", K::List, "", ""},
    {99, "SituacaoItemPedidoVenda", "", K::List, "", ""},
}};

// The table's section, key and default texts are converted from UTF-8 each time they are used.
QString str(const char* text) {
    return QString::fromUtf8(text);
}

// When ParseIntegerText reports failure the fallback is returned and the partly parsed value is
// ignored.
int integerOr(const QString& text, int fallback) {
    int value = 0;
    return ParseIntegerText(text, &value) ? value : fallback;
}

double floatOr(const QString& text, double fallback) {
    // Workstations of the suite write decimals with a comma; a point is accepted as well.
    bool ok = false;
    QString normalized = text;
    normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    // Every comma becomes a point before the C-locale parse, so "1,5" gives 1.5, but "1.234,5"
    // becomes "1.234.5", fails and gives the fallback.
    const double value = QLocale::c().toDouble(normalized, &ok);
    return ok ? value : fallback;
}

} // namespace

const std::array<ConfigKey, SistemaConfig::RowCount>& SistemaConfig::keys() {
    return table;
}

const ConfigKey& SistemaConfig::key(int row) {
    // Rows are numbered from 1, so the table index is one lower. at() throws std::out_of_range for
    // a row outside 1..99.
    return table.at(row - 1);
}

SistemaConfig::SistemaConfig() = default;

void SistemaConfig::readRow(const IniFile& ini, int row) {
    const ConfigKey& k = key(row);
    const QString section = str(k.section);
    const QString name = str(k.key);
    const QString fallback = str(k.defaultText);
    QVariant value;
    switch (k.kind) {
    case K::Text:
    case K::StrictInteger:
    case K::StrictOrInterro:
        // Strict integers are converted later, at the points the suite converts them.
        value = ini.readString(section, name, fallback);
        break;
    case K::Flag:
        // The comparison is exact and case-sensitive: "s" or "Sim" read as false.
        value = ini.readString(section, name, fallback) == QLatin1String("S");
        break;
    case K::Integer:
        // The default text doubles as the fallback number: row 20 with "abc" gives 25.
        value = integerOr(ini.readString(section, name, fallback), fallback.toInt());
        break;
    case K::Byte:
        // Only the low byte is kept: 300 gives 44 and -1 gives 255. Both the file value and its
        // fallback go through the same integer parse first.
        value = static_cast<int>(
            static_cast<quint8>(integerOr(ini.readString(section, name, fallback), fallback.toInt())));
        break;
    case K::Float:
        value = floatOr(ini.readString(section, name, fallback), fallback.toDouble());
        break;
    case K::List:
        // The key and default are ignored. A missing section gives an empty list.
        value = ini.sectionValues(section);
        break;
    }
    values_[row - 1] = value;
    read_[row - 1] = true;
    // order_ is what entries() walks, so the diagnose output follows reading order rather than row
    // number.
    order_.append(row);
}

// The row must already have been read. Row 8 holding "INTERRO" gives 0 and "7" gives 7, while "x"
// throws and leaves the text in place.
void SistemaConfig::convertStrict(int row) {
    const ConfigKey& k = key(row);
    const QString text = values_[row - 1].toString();
    if (k.kind == K::StrictOrInterro && text == QLatin1String("INTERRO")) {
        values_[row - 1] = 0;
        return;
    }
    int value = 0;
    if (!ParseIntegerText(text, &value))
        throw EConvertError(
            QStringLiteral("Valor inválido em [%1] %2 do arquivo Parametros.ini: '%3' não é um "
                           "número inteiro.")
                .arg(str(k.section), str(k.key), text));
    values_[row - 1] = value;
}

void SistemaConfig::readUntilServerHost(const IniFile& ini) {
    for (int row = 1; row <= ServerHostRow; ++row) {
        readRow(ini, row);
        // Rows 3 and 4 are converted right after row 5 is read. A bad value there aborts before
        // rows 6 to 91, and entries() then shows only rows 1 to 5.
        if (row == 5) {
            convertStrict(3);
            convertStrict(4);
        }
    }
}

void SistemaConfig::readRest(const IniFile& ini, bool readPasswordKey) {
    // Without the password key, row 92 stays unread, so wasRead(92) is false and text(92) is
    // empty.
    if (readPasswordKey)
        readRow(ini, PasswordKeyRow);
    for (int row = PasswordKeyRow + 1; row <= RowCount; ++row)
        readRow(ini, row);
    // Both conversions run only after every row has been read, row 9 first. If both rows are
    // invalid, the error names DiasDeAte.
    convertStrict(9);
    convertStrict(8);
}

bool SistemaConfig::wasRead(int row) const {
    // Out-of-range rows read as "not read" here instead of throwing as key() does.
    return row >= 1 && row <= RowCount && read_[row - 1];
}

QVariant SistemaConfig::value(int row) const {
    // An unread row gives an invalid QVariant, so text() is empty, integer() is 0 and flag() is
    // false.
    return wasRead(row) ? values_[row - 1] : QVariant();
}

QString SistemaConfig::text(int row) const {
    return value(row).toString();
}

int SistemaConfig::integer(int row) const {
    return value(row).toInt();
}

double SistemaConfig::number(int row) const {
    return value(row).toDouble();
}

bool SistemaConfig::flag(int row) const {
    return value(row).toBool();
}

QStringList SistemaConfig::list(int row) const {
    return value(row).toStringList();
}

QList<ConfigEntry> SistemaConfig::entries() const {
    QList<ConfigEntry> result;
    for (int row : order_) {
        const ConfigKey& k = key(row);
        // Strict rows appear with their converted integers once convertStrict has run, and still
        // as text before that.
        result.append({row, str(k.section), str(k.key), k.kind, values_[row - 1]});
    }
    return result;
}

QString ConfigEntry::displayText() const {
    switch (kind) {
    case ConfigKind::Flag:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case ConfigKind::List:
        // Lines are joined with "; " inside braces, for example {a=1; b=2}. An empty list shows as
        // {}.
        return QLatin1Char('{') + value.toStringList().join(QStringLiteral("; ")) + QLatin1Char('}');
    case ConfigKind::Float:
        // Fifteen significant digits: 0.1 shows as 0.1, and 2 as 2.
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}
