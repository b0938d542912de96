// The TIPI/NCM data module on a real database: import rules, maintenance and filters.
#include "common/ScriptedMessages.h"
#include "common/TestDatabase.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "tipi/DTabelaTIPI.h"
#include "utils/QvError.h"
#include "utils/Win1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes the lines as Windows-1252 with CRLF endings and a final CRLF, the form the import reads.
// QVERIFY returns only from this helper, so a failed open does not by itself end the calling test.
void writeLines(const QString& path, const QStringList& lines) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ToWin1252(lines.join("\r\n") + "\r\n"));
}

} // namespace

class TestTipiData : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void importListRules();
    void taxUnitsFollowTheList();
    void importIsAllOrNothing();
    void insertItem_data();
    void insertItem();
    void deleteItem_data();
    void deleteItem();
    void filtersAreLiteral_data();
    void filtersAreLiteral();
    void rateIsAppliedAtOnce();

private:
    QString rowText(const QString& code, const QString& column);
    QStringList logOf(const QString& code);
    void addRow(const QString& code, const QString& description, const QString& type, const QString& unit = {},
                const QString& unitDescription = {});

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<SqlConnection> conn_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TdmTabelaTIPI> dm_;
    std::unique_ptr<ScriptedMessages> messages_;
};

// Every test gets a new database, connection, folder and data module, so rows, triggers and files
// from one test never reach the next.
void TestTipiData::init() {
    db_ = std::make_unique<TestDatabase>();
    conn_ = db_->connect();
    folder_ = std::make_unique<QTemporaryDir>();
    messages_ = std::make_unique<ScriptedMessages>();
    dm_ = std::make_unique<TdmTabelaTIPI>(conn_.get());
    dm_->setFolder(folder_->path());
    // Section 0101 exists before each test. Because of this, the row counts below start at one,
    // and the list import must leave this row's description alone.
    addRow("0101", "Cavalos antigos", "S");
}

// The data module is released first, then the connection and the database under it; the folder is
// replaced by the next init.
void TestTipiData::cleanup() {
    dm_.reset();
    messages_.reset();
    conn_.reset();
    db_.reset();
}

void TestTipiData::addRow(const QString& code, const QString& description, const QString& type, const QString& unit,
                          const QString& unitDescription) {
    // Empty unit arguments become SQL nulls rather than empty strings, and the one description
    // fills both the short and the full column.
    conn_->execute("insert into TABELA_TIPI (CODIGO_TT, DESC_TT, DESC_COMPLETA_TT, TIPO_TT, UN_TRIB_TT, DESC_UN_TRIB_TT) "
                   "values (:C, :D, :D, :T, :U, :UD)",
                   {{"C", code}, {"D", description}, {"T", type}, {"U", unit.isEmpty() ? QVariant() : unit},
                    {"UD", unitDescription.isEmpty() ? QVariant() : unitDescription}});
}

QString TestTipiData::rowText(const QString& code, const QString& column) {
    return conn_->selectValue("select " + column + " from TABELA_TIPI where CODIGO_TT = :C", {{"C", code}}).toString();
}

// Each log entry becomes "file field" in ID_LA order, for example "TABELA_TIPI INSERIDO" after one
// insert.
QStringList TestTipiData::logOf(const QString& code) {
    QStringList records;
    SqlQuery query(conn_.get(), "select ARQ_LA, CAMPO_LA from LOG_ALTERACOES where CHAVE_LA = :C order by ID_LA");
    query.setParam("C", code);
    for (query.open(); !query.eof(); query.next())
        records << query.value(0).toString() + " " + query.value(1).toString();
    return records;
}

void TestTipiData::importListRules() {
    const QString longDescription = QString(60, 'a') + " " + QString(60, 'b');
    writeLines(QDir(folder_->path()).filePath("LISTA_NCM.csv"),
               {"NCM;DESCRICAO", "0101;Cavalos", "01012100;Reprodutores de raça pura", "0101.29.00;" + longDescription,
                "010121;Seis dígitos", "0102;\"Bovinos\"", "linha sem separador", "01012100;Repetido"});
    // Of the eight lines, 01012100, 01012900 (from the dotted code) and 0102 are new. 0101 already
    // exists, the second 01012100 repeats, and 010121 has six digits. Only the line without a
    // separator is counted as unreadable, so the header line is not counted.
    const TipiImportReport report = dm_->ImportNcmList();
    QCOMPARE(report.inserted, 3);
    QCOMPARE(report.listUnreadable, 1);
    QVERIFY(report.unreadableText().contains("1 linha(s) de LISTA_NCM.csv"));
    QCOMPARE(rowText("0101", "DESC_TT"), QStringLiteral("Cavalos antigos"));
    // The first occurrence of a repeated code wins over the later "Repetido".
    QCOMPARE(rowText("01012100", "DESC_TT"), QStringLiteral("Reprodutores de raça pura"));
    QCOMPARE(rowText("01012100", "TIPO_TT"), QStringLiteral("I"));
    QCOMPARE(rowText("01012900", "DESC_TT"), longDescription.left(100));
    QCOMPARE(rowText("01012900", "DESC_COMPLETA_TT"), longDescription);
    // The surrounding quotes are dropped, and a four-digit code is stored as a section.
    QCOMPARE(rowText("0102", "DESC_TT"), QStringLiteral("Bovinos"));
    QCOMPARE(rowText("0102", "TIPO_TT"), QStringLiteral("S"));
    // The six-digit code was skipped, so no row exists and the query yields an empty string.
    QCOMPARE(rowText("010121", "DESC_TT"), QString());
}

void TestTipiData::taxUnitsFollowTheList() {
    addRow("01012100", "Reprodutores", "I");
    addRow("01012900", "Outros", "I");
    // The dotted code is normalised to 01012100 and spaces around fields are trimmed. 99999999 has
    // no row, so it counts as neither updated nor unreadable. "01012100;UN" lacks the third field
    // and is the one unreadable line.
    writeLines(QDir(folder_->path()).filePath("ncm_un_trib.csv"),
               {"0101.21.00;UN;Unidade", "01012900 ; KG ; Quilograma", "99999999;UN;Ninguém", "01012100;UN"});
    const TipiImportReport report = dm_->UpdateTaxUnits();
    QCOMPARE(report.unitsUpdated, 2);
    QCOMPARE(report.unitsUnreadable, 1);
    QCOMPARE(rowText("01012100", "UN_TRIB_TT"), QStringLiteral("UN"));
    QCOMPARE(rowText("01012100", "DESC_UN_TRIB_TT"), QStringLiteral("Unidade"));
    QCOMPARE(rowText("01012900", "UN_TRIB_TT"), QStringLiteral("KG"));
}

void TestTipiData::importIsAllOrNothing() {
    // The trigger rejects only 02011000, which comes after 0102 and 01022100 in the list file.
    conn_->execute("create exception E_TIPI_TESTE 'recusado'");
    conn_->execute("create trigger TIPI_TESTE for TABELA_TIPI before insert as begin "
                   "if (new.CODIGO_TT = '02011000') then exception E_TIPI_TESTE; end");
    writeLines(QDir(folder_->path()).filePath("LISTA_NCM.csv"),
               {"NCM;DESCRICAO", "0102;Bovinos", "01022100;Reprodutores", "02011000;Carcaças"});
    writeLines(QDir(folder_->path()).filePath("ncm_un_trib.csv"), {"0101;UN;Unidade"});
    // The list and the units are imported in one call, so the failure undoes all of it: only the
    // baseline row remains, its unit from ncm_un_trib.csv is not written, and no transaction is
    // left open.
    QVERIFY_THROWS_EXCEPTION(QvError, dm_->ImportFiles(true, true));
    QCOMPARE(conn_->selectValue("select count(*) from TABELA_TIPI").toInt(), 1);
    QCOMPARE(rowText("0101", "UN_TRIB_TT"), QString());
    QVERIFY(!conn_->inTransaction());
}

void TestTipiData::insertItem_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("warning");
    // Codes of 3 and 7 digits are refused, and a description made only of spaces counts as
    // missing.
    QTest::newRow("3 digits") << "010" << "X" << "Código NCM inválido.";
    QTest::newRow("7 digits") << "0101210" << "X" << "Código NCM inválido.";
    QTest::newRow("already there") << "01019000" << "X" << "O NCM informado já está cadastrado.";
    QTest::newRow("no description") << "01012100" << "  " << "Informe a Descrição do NCM.";
    QTest::newRow("stored") << "01012100" << "REPRODUTORES" << "";
}

void TestTipiData::insertItem() {
    QFETCH(QString, code);
    QFETCH(QString, description);
    QFETCH(QString, warning);
    // With 0101 and this row there are two rows before the insert, and every refused case must
    // still see that count.
    addRow("01019000", "Outros", "I");
    dm_->OpenItems("0101");
    // InsertItem returns true only when no warning is shown, so the "stored" row expects an empty
    // last message.
    QCOMPARE(dm_->InsertItem(code, description, "UN"), warning.isEmpty());
    QCOMPARE(messages_->lastText(), warning);
    if (!warning.isEmpty()) {
        QCOMPARE(conn_->selectValue("select count(*) from TABELA_TIPI").toInt(), 2);
        return;
    }
    QCOMPARE(rowText(code, "TIPO_TT"), QStringLiteral("I"));
    QCOMPARE(rowText(code, "UN_TRIB_TT"), QStringLiteral("UN"));
    QCOMPARE(logOf(code), QStringList{"TABELA_TIPI INSERIDO"});
    // The new item becomes the current record of the open items, which now hold 01019000 and the
    // new code.
    QCOMPARE(dm_->cdsItens().value("CODIGO_TT").toString(), code);
    QCOMPARE(dm_->cdsItens().recordCount(), 2);
}

// A unit together with its description blocks the delete before any question, so the answer does
// not matter. A unit alone does not block it, and then the answer to the confirmation decides.
void TestTipiData::deleteItem_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("unitDescription");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("text");
    QTest::newRow("unit and its description: refused") << "UN" << "Unidade" << true << false
                                                        << "Não é permitido a exclusão de NCM com Unidade Tributária.";
    QTest::newRow("unit only: deleted") << "UN" << "" << true << true << "Confirma a Exclusão do NCM Selecionado?";
    QTest::newRow("neither, answered no") << "" << "" << false << false << "Confirma a Exclusão do NCM Selecionado?";
}

void TestTipiData::deleteItem() {
    QFETCH(QString, unit);
    QFETCH(QString, unitDescription);
    QFETCH(bool, answer);
    QFETCH(bool, deleted);
    QFETCH(QString, text);
    addRow("01012100", "Reprodutores", "I", unit, unitDescription);
    dm_->OpenItems("0101");
    messages_->answer(answer);
    // The log gains an EXCLUIDO entry only when the row is actually gone.
    dm_->DeleteItem();
    QCOMPARE(messages_->lastText(), text);
    QCOMPARE(conn_->selectValue("select count(*) from TABELA_TIPI where CODIGO_TT = '01012100'").toInt(), deleted ? 0 : 1);
    QCOMPARE(logOf("01012100"), deleted ? QStringList{"TABELA_TIPI EXCLUIDO"} : QStringList{});
}

// "100%" matches 0201 but not "Calçados 1000 couro", and "A_B" does not match "AxB", though a LIKE
// wildcard would match both. An empty filter lists every section in code order, including the
// baseline 0101.
void TestTipiData::filtersAreLiteral_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("none") << "" << QStringList{"0101", "0201", "0202", "0203", "0204"};
    QTest::newRow("case-blind part") << "calçados" << QStringList{"0201", "0202"};
    QTest::newRow("percent is a character") << "100%" << QStringList{"0201"};
    QTest::newRow("underscore is a character") << "A_B" << QStringList{"0203"};
    QTest::newRow("quote is a character") << "D'ÁGUA" << QStringList{"0204"};
}

void TestTipiData::filtersAreLiteral() {
    QFETCH(QString, filter);
    QFETCH(QStringList, codes);
    addRow("0201", "Calçados 100% couro", "S");
    addRow("0202", "Calçados 1000 couro", "S");
    addRow("0203", "A_B", "S");
    addRow("0204", "AxB D'ÁGUA", "S");
    dm_->SetSectionFilter(filter);
    QStringList found;
    ClientDataSet& sections = dm_->cdsSecoes();
    // The sections are walked from the first record, so the order found is the order the filtered
    // query returns.
    for (sections.first(); !sections.eof(); sections.next())
        found << sections.value("CODIGO_TT").toString();
    QCOMPARE(found, codes);
}

void TestTipiData::rateIsAppliedAtOnce() {
    addRow("01012100", "Reprodutores", "I");
    dm_->OpenItems("0101");
    ClientDataSet& items = dm_->cdsItens();
    // edit and post change only the dataset; ApplyItems writes to TABELA_TIPI, after which no
    // pending change remains.
    items.edit();
    items.setValue("ALIQ_RET_TT", 1.5);
    items.post();
    dm_->ApplyItems();
    QCOMPARE(rowText("01012100", "ALIQ_RET_TT"), QStringLiteral("1.5"));
    QCOMPARE(items.changeCount(), 0);
}

QTEST_GUILESS_MAIN(TestTipiData)
#include "tst_tipi_data.moc"
