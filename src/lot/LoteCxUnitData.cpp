#include "lot/LoteCxUnitData.h"

#include "core/UGlobal.h"
#include "data/ClientDataSet.h"
#include "data/DataSetRoutines.h"
#include "data/EDatabaseError.h"
#include "data/SqlQuery.h"
#include "utils/Win1252.h"
#include "data/Provider.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "data/UpdateTransaction.h"
#include "utils/MessageBoxes.h"
#include "utils/TextRoutines.h"

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace {

const QString NoLotOpenText =
    QStringLiteral("Nenhum lote aberto. Inicie um novo lote (F3) ou selecione um lote (F2).");


// The write-off must not take a box that another lot wrote off after it was scanned here, nor
// overwrite that lot's date: only a box still without a write-off, or one this very lot
// already holds (an earlier save of it), is updated. The lot is known by its number, never by
// its date: two lots started in the same instant on two stations share a date. 0 rows
// affected means the box is taken, or gone from the register.
const QStringList WriteOffSql{
    QStringLiteral("update CODCXUNIT"),
    QStringLiteral(
        "set DTBAIXA_CX=:DATA_LOTE, ESTEIRA_CX=:ESTEIRA, SETOR_CX = :SETOR, FUNCIONARIO_CX = :FUNCIONARIO"),
    QStringLiteral("where CODIGO_CX=:COD and (DTBAIXA_CX is null or exists (select 1 from CODCXUNIT_LOTE_ITENS LI"),
    QStringLiteral("  where LI.CODIGO_CXUNIT_LI = CODCXUNIT.CODIGO_CX and LI.ID_LOTE_CODCXUNIT_LI = :LOTE))"),
};

const QString BoxExistsSql = QStringLiteral("select count(*) from CODCXUNIT where CODIGO_CX = :COD");

QString joinCodes(const QList<qint64>& codes) {
    QStringList texts;
    texts.reserve(codes.size());
    for (qint64 code : codes)
        texts << QString::number(code);
    return texts.join(QStringLiteral(", "));
}

QString nonNullText(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

// Without a login the user columns hold the empty text; the dataset keeps an empty text as
// NULL, so the stored value is restored on the way to the database.
void keepEmptyUserName(DeltaRecord& delta, const QString& column) {
    if (delta.kind() != DeltaRecord::Kind::Insert)
        return;
    const int i = delta.indexOf(column);
    if (i >= 0 && !delta.newValue(i).isValid())
        delta.setNewValue(i, QStringLiteral(""));
}

} // namespace

TLoteCxUnitData::TLoteCxUnitData(TSistema& sistema, QObject* parent) : QObject(parent), sistema_(sistema) {
    setObjectName(QStringLiteral("LoteCxUnitData"));
    createComponents();
    BindToConnection(this, sistema_.MainConnection());
    ResetClientDataSet(*cdsCodAtu_, {}, false);
    ResetSearch();
    settings_ = LotSettings::Read(sistema_);
}

TLoteCxUnitData::~TLoteCxUnitData() = default;

SqlConnection& TLoteCxUnitData::connection() const {
    SqlConnection* connection = sistema_.MainConnection();
    if (!connection)
        throw EDatabaseError(QStringLiteral("Conexão principal não criada."));
    return *connection;
}

void TLoteCxUnitData::createComponents() {
    // --- Lot header ---
    sqlLoteCxUnit_ = new SqlQuery(
        nullptr, QStringLiteral("select * from CODCXUNIT_LOTE where ID_CL = :ID_LOTE_CXUNIT"), this);
    sqlLoteCxUnit_->setObjectName(QStringLiteral("sqlLoteCxUnit"));
    dspLoteCxUnit_ = new Provider(sqlLoteCxUnit_, this);
    dspLoteCxUnit_->setObjectName(QStringLiteral("dspLoteCxUnit"));
    dspLoteCxUnit_->setUpdateMode(Provider::UpdateMode::WhereAll);
    dspLoteCxUnit_->setBeforeUpdateRecord(
        [](DeltaRecord& delta) { keepEmptyUserName(delta, QStringLiteral("USUARIO_CL")); });
    cdsLoteCxUnit_ = new ClientDataSet(this);
    cdsLoteCxUnit_->setObjectName(QStringLiteral("cdsLoteCxUnit"));
    cdsLoteCxUnit_->addField(QStringLiteral("ID_CL"), FieldType::Integer, 0, true)
        ->setDisplayFormat(QStringLiteral("0000"));
    cdsLoteCxUnit_->addField(QStringLiteral("DESCRICAO_CL"), FieldType::String, 100);
    cdsLoteCxUnit_->addField(QStringLiteral("DATA_CL"), FieldType::DateTime);
    cdsLoteCxUnit_->addField(QStringLiteral("USUARIO_CL"), FieldType::String, 20);
    cdsLoteCxUnit_->setProvider(dspLoteCxUnit_);

    // --- Lot items ---
    sqlLoteCxUnitItens_ = new SqlQuery(nullptr, QString(), this);
    sqlLoteCxUnitItens_->setObjectName(QStringLiteral("sqlLoteCxUnitItens"));
    sqlLoteCxUnitItens_->setSqlLines({
        QStringLiteral("SELECT LI.*, CX.PROD_CX PROD, CX.PADRON_CX PADRON, CX.MARCA_CX DESC_MARCA, CX.TAM_CX "
                       "TAM, CX.DTBAIXA_CX DATA_BAIXA,"),
        QStringLiteral("(SELECT PR.DESC_PR FROM PRODUTO PR WHERE PR.COD_PR = CX.PROD_CX) DESC_PROD,"),
        QStringLiteral("(SELECT PP.DESC_PP FROM PADRONIZ_PRODUTO PP WHERE PP.PROD_PP = CX.PROD_CX AND "
                       "PP.PADRONIZ_PP = CX.PADRON_CX) DESC_PADRON"),
        QStringLiteral("FROM CODCXUNIT_LOTE_ITENS LI"),
        QStringLiteral("LEFT JOIN CODCXUNIT CX ON CX.CODIGO_CX = LI.CODIGO_CXUNIT_LI"),
        QStringLiteral("WHERE ID_LOTE_CODCXUNIT_LI = :ID_LOTE_CXUNIT"),
    });
    dspLoteCxUnitItens_ = new Provider(sqlLoteCxUnitItens_, this);
    dspLoteCxUnitItens_->setObjectName(QStringLiteral("dspLoteCxUnitItens"));
    dspLoteCxUnitItens_->setUpdateMode(Provider::UpdateMode::WhereKey);
    dspLoteCxUnitItens_->setTableNameHook([] { return QStringLiteral("CODCXUNIT_LOTE_ITENS"); });
    dspLoteCxUnitItens_->setBeforeUpdateRecord([](DeltaRecord& delta) {
        SetProviderFlags(delta, QStringLiteral("ID_LI"), QStringLiteral("_LI"));
        keepEmptyUserName(delta, QStringLiteral("USUARIO_LI"));
    });
    cdsLoteCxUnitItens_ = new ClientDataSet(this);
    cdsLoteCxUnitItens_->setObjectName(QStringLiteral("cdsLoteCxUnitItens"));
    ClientDataSet& items = *cdsLoteCxUnitItens_;
    items.addField(QStringLiteral("ID_LI"), FieldType::Integer, 0, true)->setVisible(false);
    items.addField(QStringLiteral("ID_LOTE_CODCXUNIT_LI"), FieldType::Integer, 0, true)->setVisible(false);
    items.addField(QStringLiteral("CODIGO_CXUNIT_LI"), FieldType::Numeric, 0)
        ->setDisplayLabel(QStringLiteral("Código"));
    items.addField(QStringLiteral("USUARIO_LI"), FieldType::String, 20)->setVisible(false);
    items.addField(QStringLiteral("DATA_LI"), FieldType::DateTime)->setVisible(false);
    items.addField(QStringLiteral("PROD"), FieldType::String, 8)->setDisplayLabel(QStringLiteral("Produto"));
    items.addField(QStringLiteral("DESC_PROD"), FieldType::String, 100)
        ->setDisplayLabel(QStringLiteral("Desc. Produto"));
    items.addField(QStringLiteral("PADRON"), FieldType::String, 5)
        ->setDisplayLabel(QStringLiteral("Padroniz."));
    items.addField(QStringLiteral("DESC_PADRON"), FieldType::String, 100)
        ->setDisplayLabel(QStringLiteral("Desc. Padronização"));
    items.addField(QStringLiteral("TAM"), FieldType::String, 5)->setDisplayLabel(QStringLiteral("Tamanho"));
    items.addField(QStringLiteral("DESC_MARCA"), FieldType::String, 100)
        ->setDisplayLabel(QStringLiteral("Desc. Marca"));
    items.addField(QStringLiteral("DATA_BAIXA"), FieldType::DateTime)->setVisible(false);
    items.setProvider(dspLoteCxUnitItens_);

    // --- One box, read directly: every scan must see write-offs committed since the last one ---
    sqlCodCxUnit_ = new SqlQuery(nullptr, QString(), this);
    sqlCodCxUnit_->setObjectName(QStringLiteral("sqlCodCxUnit"));
    sqlCodCxUnit_->setSqlLines({
        QStringLiteral(
            "SELECT CX.*, (SELECT PR.DESC_PR FROM PRODUTO PR WHERE PR.COD_PR = CX.PROD_CX) DESC_PROD,"),
        QStringLiteral("(SELECT PP.DESC_PP FROM PADRONIZ_PRODUTO PP WHERE PP.PROD_PP = CX.PROD_CX AND "
                       "PP.PADRONIZ_PP = CX.PADRON_CX) DESC_PADRON"),
        QStringLiteral("FROM CODCXUNIT CX"),
        QStringLiteral("WHERE CODIGO_CX = :CODCXUNIT"),
    });

    // --- Write-off of one box ---
    sqlAtuEtiq_ = new SqlQuery(nullptr, QString(), this);
    sqlAtuEtiq_->setObjectName(QStringLiteral("sqlAtuEtiq"));
    sqlAtuEtiq_->setSqlLines(WriteOffSql);

    // --- Scan log ---
    cdsCodAtu_ = new ClientDataSet(this);
    cdsCodAtu_->setObjectName(QStringLiteral("cdsCodAtu"));
    cdsCodAtu_->addField(QStringLiteral("DATA"), FieldType::DateTime)
        ->setDisplayLabel(QStringLiteral("Data"));
    cdsCodAtu_->addField(QStringLiteral("COD_BARRAS"), FieldType::String, 20)
        ->setDisplayLabel(QStringLiteral("Código"));
    cdsCodAtu_->addField(QStringLiteral("PEDIDO"), FieldType::String, 8)
        ->setDisplayLabel(QStringLiteral("Pedido"));
    cdsCodAtu_->addField(QStringLiteral("PEDIDO_ITEM"), FieldType::String, 3)
        ->setDisplayLabel(QStringLiteral("Item"));
    cdsCodAtu_->addField(QStringLiteral("STATUS"), FieldType::String, 1)->setVisible(false);
    cdsCodAtu_->addField(QStringLiteral("MSG"), FieldType::String, 100)->setVisible(false);

    // --- Summary: groups with their sizes nested ---
    cdsResEtiq_ = new ClientDataSet(this);
    cdsResEtiq_->setObjectName(QStringLiteral("cdsResEtiq"));
    cdsResEtiq_->addField(QStringLiteral("PROD"), FieldType::String, 8)
        ->setDisplayLabel(QStringLiteral("Produto"));
    cdsResEtiq_->addField(QStringLiteral("DESC_PROD"), FieldType::String, 100)
        ->setDisplayLabel(QStringLiteral("Desc. Produto"));
    cdsResEtiq_->addField(QStringLiteral("PADRON"), FieldType::String, 5)
        ->setDisplayLabel(QStringLiteral("Padroniz."));
    cdsResEtiq_->addField(QStringLiteral("DESC_PADRON"), FieldType::String, 100)
        ->setDisplayLabel(QStringLiteral("Desc. Padronização"));
    cdsResEtiq_->addField(QStringLiteral("DESC_MARCA"), FieldType::String, 100)
        ->setDisplayLabel(QStringLiteral("Desc. Marca"));
    cdsResEtiq_->addField(QStringLiteral("GRADE"), FieldType::DataSet)->setVisible(false);
    cdsResEtiq_->setLogChanges(false);
    cdsResEtiq_->createDataSet();
    cdsResEtiq_->setIndexFieldNames(QStringLiteral("PROD;PADRON;DESC_MARCA"));
    cdsResEtiqGrade_ = new ClientDataSet(this);
    cdsResEtiqGrade_->setObjectName(QStringLiteral("cdsResEtiqGrade"));
    cdsResEtiqGrade_->addField(QStringLiteral("TAM"), FieldType::String, 5)->setAlignment(Qt::AlignCenter);
    cdsResEtiqGrade_->addField(QStringLiteral("QTDE"), FieldType::Integer)->setAlignment(Qt::AlignCenter);
    cdsResEtiqGrade_->setDataSetField(cdsResEtiq_, QStringLiteral("GRADE"));
    cdsResEtiqGrade_->setLogChanges(false);
    cdsResEtiqGrade_->setIndexFieldNames(QStringLiteral("TAM"));

    // --- Lot search ---
    sqlPesq_ = new SqlQuery(nullptr, QString(), this);
    sqlPesq_->setObjectName(QStringLiteral("sqlPesq"));
    dspPesq_ = new Provider(sqlPesq_, this);
    dspPesq_->setObjectName(QStringLiteral("dspPesq"));
    cdsPesq_ = new ClientDataSet(this);
    cdsPesq_->setObjectName(QStringLiteral("cdsPesq"));
    Field* id = cdsPesq_->addField(QStringLiteral("ID_CL"), FieldType::Integer, 0, true);
    id->setDisplayLabel(QStringLiteral("Código"));
    id->setDisplayFormat(QStringLiteral("0000"));
    cdsPesq_->addField(QStringLiteral("DESCRICAO_CL"), FieldType::String, 100)
        ->setDisplayLabel(QStringLiteral("Descrição"));
    Field* date = cdsPesq_->addField(QStringLiteral("DATA_CL"), FieldType::DateTime);
    date->setDisplayLabel(QStringLiteral("Data"));
    date->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    cdsPesq_->addField(QStringLiteral("USUARIO_CL"), FieldType::String, 20)
        ->setDisplayLabel(QStringLiteral("Usuário"));
    cdsPesq_->setProvider(dspPesq_);
}

// ---------------------------------------------------------------------------------------------
// The open lot

void TLoteCxUnitData::loadLot(int lotNumber) {
    cdsLoteCxUnit_->close();
    sqlLoteCxUnit_->setParam(QStringLiteral("ID_LOTE_CXUNIT"), lotNumber);
    cdsLoteCxUnit_->open();
    cdsLoteCxUnitItens_->close();
    sqlLoteCxUnitItens_->setParam(QStringLiteral("ID_LOTE_CXUNIT"), lotNumber);
    cdsLoteCxUnitItens_->open();
    rebuildCodeIndex();
}

void TLoteCxUnitData::OpenLot(int lotNumber) {
    loadLot(lotNumber);
    ResetClientDataSet(*cdsCodAtu_, {}, false);
    emit lotOpened(lotNumber);
}

void TLoteCxUnitData::NewLot() {
    // Number and time first: when either fails the lot on screen stays as it was.
    const int lotNumber = sistema_.NextGeneratorValue(QStringLiteral("ID_CODCXUNIT_LOTE"));
    const QDateTime now = sistema_.ServerNow();
    loadLot(0); // OpenLot(0) without announcing lot 0: the new number follows at once
    ResetClientDataSet(*cdsCodAtu_, {}, false);
    cdsLoteCxUnit_->append();
    cdsLoteCxUnit_->setValue(QStringLiteral("ID_CL"), lotNumber);
    cdsLoteCxUnit_->setValue(QStringLiteral("DATA_CL"), now);
    cdsLoteCxUnit_->setValue(QStringLiteral("USUARIO_CL"), nonNullText(sistema_.UserName()));
    cdsLoteCxUnit_->post();
    emit lotOpened(lotNumber);
    emit boxCountChanged(0);
}

bool TLoteCxUnitData::IsLotOpen() const {
    return RecordCountOf(cdsLoteCxUnit_) > 0;
}

int TLoteCxUnitData::LotNumber() const {
    return IsLotOpen() ? cdsLoteCxUnit_->value(QStringLiteral("ID_CL")).toInt() : 0;
}

bool TLoteCxUnitData::SetDescription(const QString& description) {
    if (!IsLotOpen())
        return false;
    // The column is WIN1252: a character it cannot hold would make the save fail later, far
    // from where it was typed or pasted.
    const QString refused = FirstNonWin1252Character(description);
    if (!refused.isEmpty()) {
        ShowWarning(QStringLiteral("O caractere \"%1\" não pode ser gravado na descrição do lote.").arg(refused));
        return false;
    }
    if (cdsLoteCxUnit_->state() == ClientDataSet::State::Browse)
        cdsLoteCxUnit_->edit();
    cdsLoteCxUnit_->setValue(QStringLiteral("DESCRICAO_CL"), description);
    return true;
}

void TLoteCxUnitData::AddBoxToLot(qint64 code, const QDateTime& scanTime) {
    auto column = [&](const char* name) { return sqlCodCxUnit_->value(QLatin1String(name)); };
    ClientDataSet& items = *cdsLoteCxUnitItens_;
    items.append();
    items.setValue(0, 0); // ID_LI: the database assigns it
    items.setValue(1, cdsLoteCxUnit_->value(QStringLiteral("ID_CL")));
    items.setValue(2, code);
    items.setValue(3, nonNullText(sistema_.UserName()));
    items.setValue(4, scanTime);
    items.setValue(5, column("PROD_CX"));
    items.setValue(6, column("DESC_PROD"));
    items.setValue(7, column("PADRON_CX"));
    items.setValue(8, column("DESC_PADRON"));
    items.setValue(9, column("TAM_CX"));
    items.setValue(10, column("MARCA_CX"));
    items.post();
    addCode(code);
}

bool TLoteCxUnitData::LookupBox(qint64 code) {
    sqlCodCxUnit_->setParam(QStringLiteral("CODCXUNIT"), code);
    sqlCodCxUnit_->open();
    return !sqlCodCxUnit_->eof();
}

bool TLoteCxUnitData::DeleteSelectedBox() {
    ClientDataSet& items = *cdsLoteCxUnitItens_;
    if (RecordCountOf(items) == 0)
        return false;
    const qint64 code = items.value(QStringLiteral("CODIGO_CXUNIT_LI")).toLongLong();
    if (cdsCodAtu_->locate(QStringLiteral("COD_BARRAS;STATUS"), {QString::number(code), QStringLiteral("A")}))
        cdsCodAtu_->remove();
    items.remove();
    removeCode(code);
    emit boxCountChanged(BoxCount());
    return true;
}

int TLoteCxUnitData::BoxCount() const {
    return RecordCountOf(cdsLoteCxUnitItens_);
}

bool TLoteCxUnitData::ContainsBox(qint64 code) const {
    return lotCodes_.contains(code);
}

void TLoteCxUnitData::rebuildCodeIndex() {
    lotCodes_.clear();
    const ClientDataSet& items = *cdsLoteCxUnitItens_;
    const int count = RecordCountOf(items);
    lotCodes_.reserve(count);
    const int codeField = items.fieldIndex(QStringLiteral("CODIGO_CXUNIT_LI"));
    for (int row = 0; row < count; ++row) {
        const QVariant code = items.rowAt(row).value(codeField);
        if (code.isValid())
            addCode(code.toLongLong());
    }
}

void TLoteCxUnitData::addCode(qint64 code) {
    ++lotCodes_[code];
}

void TLoteCxUnitData::removeCode(qint64 code) {
    auto it = lotCodes_.find(code);
    if (it == lotCodes_.end())
        return;
    if (--it.value() <= 0)
        lotCodes_.erase(it);
}

bool TLoteCxUnitData::warnNoLot() {
    if (IsLotOpen())
        return false;
    ShowWarning(NoLotOpenText);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Saving

bool TLoteCxUnitData::Save() {
    if (!CanSaveLot())
        return false;
    return SaveLot();
}

bool TLoteCxUnitData::CanSaveLot() {
    if (RecordCountOf(cdsLoteCxUnitItens_) == 0) {
        ShowWarning(QStringLiteral("Não Existe Caixas Unitárias Atualizadas."));
        return false;
    }
    const QString description =
        IsLotOpen() ? cdsLoteCxUnit_->value(QStringLiteral("DESCRICAO_CL")).toString() : QString();
    if (TrimControls(description).isEmpty() && settings_.DescriptionRequired) {
        ShowWarning(QStringLiteral("Informe a Descrição do Lote."));
        return false;
    }
    return true;
}

bool TLoteCxUnitData::SaveLot() {
    lastConflicts_.clear();
    const int lotNumber = LotNumber();
    sqlCodCxUnit_->close();
    // Waiting on a row another station is changing ends, when that station commits, in an
    // update conflict even under read committed (Firebird 3 does not restart the update):
    // a box merely touched elsewhere (its conveyor, say) would look taken. A second attempt
    // reads the committed row, and the write-off condition decides.
    QList<qint64> busy;
    for (int attempt = 0; attempt < 2; ++attempt) {
        busy.clear();
        lastVanished_.clear();
        // Write-offs, lot row and item rows stand or fall together: any failure rolls all of
        // them back (the transaction's destructor) and every change log stays whole.
        UpdateTransaction transaction(connection());
        if (settings_.WriteOffEnabled)
            lastConflicts_ = WriteOffBoxes(transaction, &busy);
        if (!lastConflicts_.isEmpty())
            break;
        if (busy.isEmpty()) {
            ApplyDataSet(transaction, *cdsLoteCxUnit_);
            ApplyDataSet(transaction, *cdsLoteCxUnitItens_);
            transaction.commit();
            break;
        }
    }
    if (!lastConflicts_.isEmpty()) {
        ShowWarning(
            QStringLiteral("Caixas já baixadas por outro lote: %1. Exclua-as do lote e grave novamente.")
                .arg(joinCodes(lastConflicts_)));
        return false;
    }
    if (!busy.isEmpty()) {
        lastConflicts_ = busy;
        ShowWarning(QStringLiteral("Caixas em uso por outra estação: %1. Nada foi gravado; grave novamente.")
                        .arg(joinCodes(busy)));
        return false;
    }
    // The operator learns of the stored lot before the reload, which may still fail on its own.
    emit lotSaved(lotNumber);
    if (!lastVanished_.isEmpty())
        ShowWarning(QStringLiteral("Caixas que não existem mais no cadastro: %1. Ficaram no lote sem baixa.")
                        .arg(joinCodes(lastVanished_)));
    ShowInfo(QStringLiteral("Lote gravado com Sucesso"));
    // Reloading gives the new rows their ID_LI and write-off date, so a later removal finds the
    // stored row and a later save does not write the same boxes off again. The operator stays
    // on the box that was current.
    const QVariant currentBox = cdsLoteCxUnitItens_->isActive() && !cdsLoteCxUnitItens_->isEmpty()
                                    ? cdsLoteCxUnitItens_->value(QStringLiteral("CODIGO_CXUNIT_LI"))
                                    : QVariant();
    loadLot(lotNumber);
    if (currentBox.isValid())
        cdsLoteCxUnitItens_->locate(QStringLiteral("CODIGO_CXUNIT_LI"), currentBox);
    emit lotOpened(lotNumber);
    emit boxCountChanged(BoxCount());
    return true;
}

QList<qint64> TLoteCxUnitData::WriteOffBoxes(UpdateTransaction& transaction, QList<qint64>* busy) {
    // The statements join the transaction through the shared connection.
    QList<qint64> conflicts;
    const ClientDataSet& items = *cdsLoteCxUnitItens_;
    const int count = RecordCountOf(items);
    if (count == 0)
        return conflicts;
    const int codeField = items.fieldIndex(QStringLiteral("CODIGO_CXUNIT_LI"));
    const int writeOffField = items.fieldIndex(QStringLiteral("DATA_BAIXA"));
    sqlAtuEtiq_->setParam(QStringLiteral("DATA_LOTE"), cdsLoteCxUnit_->value(QStringLiteral("DATA_CL")));
    sqlAtuEtiq_->setParam(QStringLiteral("LOTE"), LotNumber());
    sqlAtuEtiq_->setParam(QStringLiteral("ESTEIRA"), nonNullText(settings_.WriteOffConveyor));
    sqlAtuEtiq_->setParam(QStringLiteral("SETOR"), nonNullText(settings_.WriteOffSector));
    sqlAtuEtiq_->setParam(QStringLiteral("FUNCIONARIO"), nonNullText(settings_.WriteOffEmployee));
    for (int row = 0; row < count; ++row) {
        const DataRow item = items.rowAt(row);
        if (item.value(writeOffField).isValid())
            continue;
        const qint64 code = item.value(codeField).toLongLong();
        sqlAtuEtiq_->setParam(QStringLiteral("COD"), code);
        try {
            if (sqlAtuEtiq_->execSql() == 0) {
                // A box deleted from the register is no other lot's: the lot keeps it, unwritten.
                if (transaction.connection().selectValue(BoxExistsSql, {{QStringLiteral("COD"), code}}).toInt() == 0)
                    lastVanished_ << code;
                else
                    conflicts << code;
            }
        } catch (const EDatabaseError& error) {
            if (!error.isConcurrencyConflict())
                throw;
            (busy ? *busy : conflicts) << code;
        }
    }
    return conflicts;
}

void TLoteCxUnitData::ApplyDataSet(UpdateTransaction& transaction, ClientDataSet& dataSet) {
    if (!dataSet.isActive())
        return;
    if (dataSet.state() == ClientDataSet::State::Edit || dataSet.state() == ClientDataSet::State::Insert)
        dataSet.post();
    if (dataSet.changeCount() > 0)
        transaction.apply(*dataSet.provider(), dataSet);
}

// ---------------------------------------------------------------------------------------------
// Scanning

qint64 TLoteCxUnitData::ScanCode(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return 0;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c - u'0');
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            return 0;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
        return 0;
    return value;
}

ScanResult TLoteCxUnitData::ProcessScan(const QString& text) {
    if (warnNoLot())
        return {};
    // Both reads run in the connection's read-committed reader: each sees what is committed
    // when it runs, and neither pays a commit.
    const QDateTime scanTime = sistema_.ServerNow();
    ScanResult result = decideScan(text, scanTime);
    if (result.accepted)
        AddBoxToLot(result.code, scanTime); // copies from the box row still current in sqlCodCxUnit
    sqlCodCxUnit_->close();
    if (result.accepted)
        emit boxCountChanged(BoxCount());
    return result;
}

ScanResult TLoteCxUnitData::ValidateScan(const QString& text, const QDateTime& scanTime) {
    if (warnNoLot())
        return {};
    return decideScan(text, scanTime);
}

ScanResult TLoteCxUnitData::decideScan(const QString& text, const QDateTime& scanTime) {
    ScanResult result;
    result.code = ScanCode(text);
    auto decide = [&](const char* status, const QString& message, const QString& order, const QString& item) {
        result.status = QLatin1String(status);
        result.message = message;
        result.order = order;
        result.orderItem = item;
        result.accepted = result.status == QLatin1String("A");
        LogScanResult(text, result.status, order, item, message, scanTime);
        return result;
    };
    if (result.code == 0)
        return decide("E", QStringLiteral("Código de Barras Inválido"), {}, {});
    if (!LookupBox(result.code))
        return decide("E", QStringLiteral("Código de Caixa Unitária não localizado."), {}, {});

    auto column = [&](const char* name) { return sqlCodCxUnit_->value(QLatin1String(name)); };
    const QString order = column("PEDIDO_CX").toString();
    const QString item = column("ITEM_CX").toString();
    const QString dateFormat = QStringLiteral("dd/MM/yyyy HH:mm");
    if (ContainsBox(result.code))
        return decide("D", QStringLiteral("Código de Caixa Unitária Já foi Atualizado"), order, item);
    const QVariant cancelled = column("DATA_CANC_CX");
    if (!cancelled.isNull())
        return decide("C",
                      QStringLiteral("Código de Caixa Unitária Cancelado no dia \"%1\"")
                          .arg(cancelled.toDateTime().toString(dateFormat)),
                      column("PEDIDO_CANC_CX").toString(), item);
    const QVariant writtenOff = column("DTBAIXA_CX");
    if (settings_.WriteOffEnabled && !writtenOff.isNull())
        return decide("B",
                      QStringLiteral("Código de Caixa Unitária Já foi Baixado no dia \"%1\"")
                          .arg(writtenOff.toDateTime().toString(dateFormat)),
                      order, item);
    return decide("A", QString(), order, item);
}

void TLoteCxUnitData::LogScanResult(const QString& text, const QString& status, const QString& order,
                                    const QString& orderItem, const QString& message,
                                    const QDateTime& scanTime) {
    ClientDataSet& log = *cdsCodAtu_;
    log.append();
    log.setValue(0, scanTime);
    log.setValue(1, text);
    log.setValue(2, order);
    log.setValue(3, orderItem);
    log.setValue(4, status);
    log.setValue(5, message);
    log.post();
}

// ---------------------------------------------------------------------------------------------
// Search

void TLoteCxUnitData::ResetSearch() {
    ResetClientDataSet(*cdsPesq_, {}, false);
}

bool TLoteCxUnitData::Search(const LotSearchFilter& filter) {
    // Every filter is a bound parameter: nothing typed or pasted becomes statement text.
    qint64 lotNumber = 0;
    if (!filter.lotNumber.isEmpty()) {
        for (QChar c : filter.lotNumber) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                ResetSearch();
                ShowWarning(QStringLiteral("O número do lote deve conter somente dígitos."));
                return false;
            }
        }
        bool ok = false;
        lotNumber = filter.lotNumber.toLongLong(&ok);
        // A number no lot can carry finds nothing rather than overflowing the parameter.
        if (!ok || lotNumber > std::numeric_limits<qint32>::max())
            lotNumber = -1;
    }
    cdsPesq_->close();
    sqlPesq_->clearParams();
    QStringList lines{QStringLiteral("select * from CODCXUNIT_LOTE where ID_CL > 0")};
    if (!filter.lotNumber.isEmpty()) {
        lines << QStringLiteral("and ID_CL = :ID_CL");
        sqlPesq_->setParam(QStringLiteral("ID_CL"), int(lotNumber));
    }
    if (!filter.description.isEmpty()) {
        lines << QStringLiteral("and DESCRICAO_CL = :DESCRICAO");
        sqlPesq_->setParam(QStringLiteral("DESCRICAO"), filter.description);
    }
    if (filter.startDate.isValid()) {
        lines << QStringLiteral("and DATA_CL >= :DATA_INI");
        sqlPesq_->setParam(QStringLiteral("DATA_INI"), SqlTimeStampOf(filter.startDate, 0, 0, 0));
    }
    if (filter.endDate.isValid()) {
        lines << QStringLiteral("and DATA_CL <= :DATA_FIM");
        sqlPesq_->setParam(QStringLiteral("DATA_FIM"), SqlTimeStampOf(filter.endDate, 23, 59, 59));
    }
    sqlPesq_->setSqlLines(lines);
    cdsPesq_->open();
    return true;
}

bool TLoteCxUnitData::SelectLot(int row) {
    if (RecordCountOf(cdsPesq_) == 0 || row < 0 || row >= cdsPesq_->recordCount())
        return false;
    cdsPesq_->moveTo(row);
    return SelectCurrentLot();
}

bool TLoteCxUnitData::SelectCurrentLot() {
    if (RecordCountOf(cdsPesq_) == 0)
        return false;
    OpenLot(cdsPesq_->value(QStringLiteral("ID_CL")).toInt());
    emit boxCountChanged(BoxCount());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Summary

namespace {

struct SummaryGroup {
    QString prod, descProd, padron, descPadron, marca;
    std::map<QString, int> sizes; // QString's operator< is the dataset's text order
};

} // namespace

bool TLoteCxUnitData::BuildSummary() {
    if (warnNoLot())
        return false;
    ResetClientDataSet(*cdsResEtiq_, {}, false);

    // Grouping through a hash keeps the work linear in the number of boxes; the datasets
    // only receive the finished groups.
    const ClientDataSet& items = *cdsLoteCxUnitItens_;
    const int prodField = items.fieldIndex(QStringLiteral("PROD"));
    const int descProdField = items.fieldIndex(QStringLiteral("DESC_PROD"));
    const int padronField = items.fieldIndex(QStringLiteral("PADRON"));
    const int descPadronField = items.fieldIndex(QStringLiteral("DESC_PADRON"));
    const int marcaField = items.fieldIndex(QStringLiteral("DESC_MARCA"));
    const int tamField = items.fieldIndex(QStringLiteral("TAM"));
    std::vector<SummaryGroup> groups;
    QHash<QString, std::size_t> groupOf;
    const int count = RecordCountOf(items);
    for (int row = 0; row < count; ++row) {
        const DataRow item = items.rowAt(row);
        const QString prod = item.value(prodField).toString();
        const QString padron = item.value(padronField).toString();
        const QString marca = item.value(marcaField).toString();
        QString key;
        key.reserve(prod.size() + padron.size() + marca.size() + 2);
        key.append(prod).append(QChar(0x1F)).append(padron).append(QChar(0x1F)).append(marca);
        auto it = groupOf.constFind(key);
        std::size_t index;
        if (it == groupOf.constEnd()) {
            index = groups.size();
            groupOf.insert(key, index);
            groups.push_back({prod,
                              item.value(descProdField).toString(),
                              padron,
                              item.value(descPadronField).toString(),
                              marca,
                              {}});
        } else {
            index = it.value();
        }
        ++groups[index].sizes[item.value(tamField).toString()];
    }
    std::sort(groups.begin(), groups.end(), [](const SummaryGroup& a, const SummaryGroup& b) {
        if (a.prod != b.prod)
            return a.prod < b.prod;
        if (a.padron != b.padron)
            return a.padron < b.padron;
        return a.marca < b.marca;
    });

    ClientDataSet& master = *cdsResEtiq_;
    ClientDataSet& grade = *cdsResEtiqGrade_;
    master.disableControls();
    grade.disableControls();
    struct Release {
        ClientDataSet& master;
        ClientDataSet& grade;
        ~Release() {
            master.first();
            grade.enableControls();
            master.enableControls();
        }
    } release{master, grade};
    // An empty text in the items stays empty (not null) in the summary, as the items show it.
    auto text = [](const QString& value) { return value.isNull() ? QVariant() : QVariant(value); };
    for (const SummaryGroup& group : groups) {
        master.append();
        master.setValue(0, text(group.prod));
        master.setValue(1, text(group.descProd));
        master.setValue(2, text(group.padron));
        master.setValue(3, text(group.descPadron));
        master.setValue(4, text(group.marca));
        master.post();
        for (const auto& [size, quantity] : group.sizes) {
            grade.append();
            grade.setValue(0, text(size));
            grade.setValue(1, quantity);
            grade.post();
        }
    }
    return true;
}
