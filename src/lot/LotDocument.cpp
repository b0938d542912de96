/*
 * Holds one lot in three client datasets. The header and its items are each loaded through a query
 * with a lot-number parameter and a provider. The scan log lives only in memory and has no
 * provider. Load and Open fetch a lot by number, Start appends a new header row, and AddBox and
 * RemoveCurrentBox change the items. The add and remove methods keep lotCodes_, a count per box
 * code, in step, so ContainsBox never walks the rows. Any other change to the items must be
 * followed by rebuildCodeIndex, or the counts drift.
 */
#include "lot/LotDocument.h"

#include "data/ClientDataSet.h"
#include "data/DataSetRoutines.h"
#include "data/DeltaRecord.h"
#include "data/Provider.h"
#include "data/SqlQuery.h"
#include "lot/LotScanValidator.h"
#include "utils/Win1252.h"

namespace {

QString nonNullText(const QString& text) {
    // Turns a null QString into an empty one, so an absent user name is stored as empty text.
    return text.isNull() ? QStringLiteral("") : text;
}

// Without a login the user columns hold the empty text; the dataset keeps an empty text as
// NULL, so the stored value is restored on the way to the database.
void keepEmptyUserName(DeltaRecord& delta, const QString& column) {
    // Only inserted rows are patched. Updates and deletes keep whatever the delta already holds.
    if (delta.kind() != DeltaRecord::Kind::Insert)
        return;
    const int i = delta.indexOf(column);
    if (i >= 0 && !delta.newValue(i).isValid())
        delta.setNewValue(i, QStringLiteral(""));
}

} // namespace

LotDocument::LotDocument(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("LotDocument"));
    createComponents();
    // Starts the scan log as an empty in-memory dataset before any lot is loaded.
    ResetClientDataSet(*cdsCodAtu_, {}, false);
}

void LotDocument::createComponents() {
    // --- Lot header ---
    sqlLoteCxUnit_ = new SqlQuery(
        nullptr, QStringLiteral("select * from CODCXUNIT_LOTE where ID_CL = :ID_LOTE_CXUNIT"), this);
    sqlLoteCxUnit_->setObjectName(QStringLiteral("sqlLoteCxUnit"));
    dspLoteCxUnit_ = new Provider(sqlLoteCxUnit_, this);
    dspLoteCxUnit_->setObjectName(QStringLiteral("dspLoteCxUnit"));
    dspLoteCxUnit_->setUpdateMode(Provider::UpdateMode::WhereAll);
    // The header row goes through the empty user-name patch before it is written.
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
    // The select joins CODCXUNIT and two subqueries, so the hook names the one table that item
    // changes are written to.
    dspLoteCxUnitItens_->setTableNameHook([] { return QStringLiteral("CODCXUNIT_LOTE_ITENS"); });
    dspLoteCxUnitItens_->setBeforeUpdateRecord([](DeltaRecord& delta) {
        SetProviderFlags(delta, QStringLiteral("ID_LI"), QStringLiteral("_LI"));
        keepEmptyUserName(delta, QStringLiteral("USUARIO_LI"));
    });
    cdsLoteCxUnitItens_ = new ClientDataSet(this);
    cdsLoteCxUnitItens_->setObjectName(QStringLiteral("cdsLoteCxUnitItens"));
    ClientDataSet& items = *cdsLoteCxUnitItens_;
    // The field order here is the column order that AddBox writes by index: 0 ID_LI through 10
    // DESC_MARCA. Inserting a field shifts every index after it.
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
}

// The header and items are reloaded with the same number, and the code counts are rebuilt from the
// fetched items. The scan log is left alone; Open is the call that clears it.
void LotDocument::Load(int lotNumber) {
    cdsLoteCxUnit_->close();
    sqlLoteCxUnit_->setParam(QStringLiteral("ID_LOTE_CXUNIT"), lotNumber);
    cdsLoteCxUnit_->open();
    cdsLoteCxUnitItens_->close();
    sqlLoteCxUnitItens_->setParam(QStringLiteral("ID_LOTE_CXUNIT"), lotNumber);
    cdsLoteCxUnitItens_->open();
    rebuildCodeIndex();
}

void LotDocument::Open(int lotNumber) {
    Load(lotNumber);
    // Opening a lot also empties the scan log, so lines from an earlier lot never sit beside this
    // one.
    ResetClientDataSet(*cdsCodAtu_, {}, false);
}

void LotDocument::Start(int lotNumber, const QDateTime& date, const QString& userName) {
    // Reloads both datasets with number 0 and clears the log, so the new header row is appended to
    // freshly loaded data.
    Open(0);
    cdsLoteCxUnit_->append();
    cdsLoteCxUnit_->setValue(QStringLiteral("ID_CL"), lotNumber);
    cdsLoteCxUnit_->setValue(QStringLiteral("DATA_CL"), date);
    cdsLoteCxUnit_->setValue(QStringLiteral("USUARIO_CL"), nonNullText(userName));
    // Posting stores the row in the dataset's delta as an insert; nothing reaches the database
    // here. IsNewLot relies on that insert.
    cdsLoteCxUnit_->post();
}

bool LotDocument::IsLotOpen() const {
    return RecordCountOf(cdsLoteCxUnit_) > 0;
}

bool LotDocument::IsNewLot() const {
    if (!IsLotOpen())
        return false;
    // The header counts as new while its delta still holds an insert, that is, until the row has
    // been saved.
    for (const DeltaRecord& change : cdsLoteCxUnit_->delta()) {
        if (change.kind() == DeltaRecord::Kind::Insert)
            return true;
    }
    return false;
}

void LotDocument::Renumber(int lotNumber) {
    ClientDataSet& lot = *cdsLoteCxUnit_;
    // Edit is entered only from browse state. If the header is already being edited, for example
    // after SetDescription, the number joins that pending edit, and the post below commits both.
    if (lot.state() == ClientDataSet::State::Browse)
        lot.edit();
    lot.setValue(QStringLiteral("ID_CL"), lotNumber);
    lot.post();
    ClientDataSet& items = *cdsLoteCxUnitItens_;
    const int current = items.currentRow();
    // Disabling controls keeps the grid from repainting on each row moved and posted. The row that
    // was current before the loop is made current again before controls are turned back on.
    items.disableControls();
    const int lotField = items.fieldIndex(QStringLiteral("ID_LOTE_CODCXUNIT_LI"));
    // Every item takes the new lot number, so the items keep pointing at their header. Box codes
    // are untouched, so lotCodes_ needs no rebuild.
    for (int row = 0; row < RecordCountOf(items); ++row) {
        items.moveTo(row);
        items.edit();
        items.setValue(lotField, lotNumber);
        items.post();
    }
    items.moveTo(current);
    items.enableControls();
}

int LotDocument::LotNumber() const {
    return IsLotOpen() ? cdsLoteCxUnit_->value(QStringLiteral("ID_CL")).toInt() : 0;
}

QDateTime LotDocument::LotDate() const {
    return IsLotOpen() ? cdsLoteCxUnit_->value(QStringLiteral("DATA_CL")).toDateTime() : QDateTime();
}

QString LotDocument::Description() const {
    return IsLotOpen() ? cdsLoteCxUnit_->value(QStringLiteral("DESCRICAO_CL")).toString() : QString();
}

QString LotDocument::RefusedDescriptionCharacter(const QString& description) {
    // The column is WIN1252: a character it cannot hold would make the save fail later, far
    // from where it was typed or pasted.
    return FirstNonWin1252Character(description);
}

QString LotDocument::SetDescription(const QString& description) {
    const QString refused = RefusedDescriptionCharacter(description);
    // Returns the first character the column cannot store, or empty text. Empty text means either
    // that the text was set or that no lot was open, and the caller cannot tell these apart.
    if (!refused.isEmpty() || !IsLotOpen())
        return refused;
    // The value is set but not posted, so the header stays in edit state until a later post.
    if (cdsLoteCxUnit_->state() == ClientDataSet::State::Browse)
        cdsLoteCxUnit_->edit();
    cdsLoteCxUnit_->setValue(QStringLiteral("DESCRICAO_CL"), description);
    return {};
}

void LotDocument::AddBox(qint64 code, const QDateTime& scanTime, const QString& userName, const BoxRecord& box) {
    ClientDataSet& items = *cdsLoteCxUnitItens_;
    items.append();
    // The item's ID is left at 0 here.
    items.setValue(0, 0); // ID_LI: the database assigns it
    // The item takes the header's current number, so Renumber must run before items are added if
    // the number is to change.
    items.setValue(1, cdsLoteCxUnit_->value(QStringLiteral("ID_CL")));
    items.setValue(2, code);
    items.setValue(3, nonNullText(userName));
    items.setValue(4, scanTime);
    items.setValue(5, box.prod);
    items.setValue(6, box.descProd);
    items.setValue(7, box.padron);
    items.setValue(8, box.descPadron);
    items.setValue(9, box.tam);
    items.setValue(10, box.marca);
    items.post();
    // Counting rather than flagging lets the same code appear on several rows; removeCode only
    // forgets the code when its last row goes.
    ++lotCodes_[code];
}

qint64 LotDocument::CurrentBox() const {
    if (RecordCountOf(cdsLoteCxUnitItens_) == 0)
        return 0;
    return cdsLoteCxUnitItens_->value(QStringLiteral("CODIGO_CXUNIT_LI")).toLongLong();
}

qint64 LotDocument::RemoveCurrentBox() {
    ClientDataSet& items = *cdsLoteCxUnitItens_;
    // Reading the code before the count check is harmless, because CurrentBox gives 0 for an empty
    // dataset.
    const qint64 code = CurrentBox();
    if (RecordCountOf(items) == 0)
        return 0;
    // The log line removed is the one with this code and the accepted letter, found by locate.
    // With no such line the log is left as it is.
    if (cdsCodAtu_->locate(QStringLiteral("COD_BARRAS;STATUS"),
                           {QString::number(code), ScanStatusLetter(ScanStatus::Accepted)}))
        cdsCodAtu_->remove();
    items.remove();
    removeCode(code);
    return code;
}

bool LotDocument::FindBox(qint64 code) {
    const ClientDataSet& items = *cdsLoteCxUnitItens_;
    const int count = RecordCountOf(items);
    const int codeField = items.fieldIndex(QStringLiteral("CODIGO_CXUNIT_LI"));
    // The search runs from the last row back, so when a code appears more than once, the row added
    // most recently becomes current.
    for (int row = count - 1; row >= 0; --row) {
        if (items.rowAt(row).value(codeField).toLongLong() == code) {
            cdsLoteCxUnitItens_->moveTo(row);
            return true;
        }
    }
    return false;
}

int LotDocument::BoxCount() const {
    return RecordCountOf(cdsLoteCxUnitItens_);
}

bool LotDocument::ContainsBox(qint64 code) const {
    return lotCodes_.contains(code);
}

void LotDocument::LogScanResult(const QString& text, const ScanResult& result, const QDateTime& scanTime) {
    ClientDataSet& log = *cdsCodAtu_;
    log.append();
    log.setValue(0, scanTime);
    log.setValue(1, text);
    log.setValue(2, result.order);
    log.setValue(3, result.orderItem);
    log.setValue(4, result.letter());
    log.setValue(5, result.message);
    log.post();
}

// Rebuilt from scratch after every Load. A row whose code is null is skipped, so it never counts
// as being in the lot.
void LotDocument::rebuildCodeIndex() {
    lotCodes_.clear();
    const ClientDataSet& items = *cdsLoteCxUnitItens_;
    const int count = RecordCountOf(items);
    lotCodes_.reserve(count);
    const int codeField = items.fieldIndex(QStringLiteral("CODIGO_CXUNIT_LI"));
    for (int row = 0; row < count; ++row) {
        const QVariant code = items.rowAt(row).value(codeField);
        if (code.isValid())
            ++lotCodes_[code.toLongLong()];
    }
}

// A code not in the index is ignored. Otherwise its count drops by one, and the entry is erased at
// zero, so ContainsBox turns false only when the code's last row is gone.
void LotDocument::removeCode(qint64 code) {
    auto it = lotCodes_.find(code);
    if (it == lotCodes_.end())
        return;
    if (--it.value() <= 0)
        lotCodes_.erase(it);
}
