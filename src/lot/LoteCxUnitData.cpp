#include "lot/LoteCxUnitData.h"

#include "core/UGlobal.h"
#include "data/ClientDataSet.h"
#include "data/DataSetRoutines.h"
#include "data/EDatabaseError.h"
#include "data/SqlConnection.h"
#include "lot/LotDocument.h"
#include "lot/LotScanValidator.h"
#include "lot/LotSearch.h"
#include "lot/LotSummary.h"

TLoteCxUnitData::TLoteCxUnitData(TSistema& sistema, QObject* parent) : QObject(parent), sistema_(sistema) {
    setObjectName(QStringLiteral("LoteCxUnitData"));
    document_ = new LotDocument(this);
    validator_ = new LotScanValidator(this);
    saver_ = new LotSaver(*document_, this);
    search_ = new LotSearch(this);
    summary_ = new LotSummary(this);
    BindToConnection(this, sistema_.MainConnection());
    settings_ = LotSettings::Read(sistema_);
}

TLoteCxUnitData::~TLoteCxUnitData() = default;

SqlConnection& TLoteCxUnitData::connection() const {
    SqlConnection* connection = sistema_.MainConnection();
    if (!connection)
        throw EDatabaseError(QStringLiteral("Conexão principal não criada."));
    return *connection;
}

SqlQuery* TLoteCxUnitData::sqlLoteCxUnit() const { return document_->sqlLoteCxUnit(); }
Provider* TLoteCxUnitData::dspLoteCxUnit() const { return document_->dspLoteCxUnit(); }
ClientDataSet* TLoteCxUnitData::cdsLoteCxUnit() const { return document_->cdsLoteCxUnit(); }
SqlQuery* TLoteCxUnitData::sqlLoteCxUnitItens() const { return document_->sqlLoteCxUnitItens(); }
Provider* TLoteCxUnitData::dspLoteCxUnitItens() const { return document_->dspLoteCxUnitItens(); }
ClientDataSet* TLoteCxUnitData::cdsLoteCxUnitItens() const { return document_->cdsLoteCxUnitItens(); }
SqlQuery* TLoteCxUnitData::sqlCodCxUnit() const { return validator_->sqlCodCxUnit(); }
SqlQuery* TLoteCxUnitData::sqlAtuEtiq() const { return saver_->sqlAtuEtiq(); }
ClientDataSet* TLoteCxUnitData::cdsCodAtu() const { return document_->cdsCodAtu(); }
ClientDataSet* TLoteCxUnitData::cdsResEtiq() const { return summary_->cdsResEtiq(); }
ClientDataSet* TLoteCxUnitData::cdsResEtiqGrade() const { return summary_->cdsResEtiqGrade(); }
SqlQuery* TLoteCxUnitData::sqlPesq() const { return search_->sqlPesq(); }
Provider* TLoteCxUnitData::dspPesq() const { return search_->dspPesq(); }
ClientDataSet* TLoteCxUnitData::cdsPesq() const { return search_->cdsPesq(); }

// ---------------------------------------------------------------------------------------------
// The open lot

void TLoteCxUnitData::OpenLot(int lotNumber) {
    document_->Open(lotNumber);
    emit lotOpened(lotNumber);
}

void TLoteCxUnitData::NewLot() {
    // Number and time first: when either fails the lot on screen stays as it was.
    const int lotNumber = sistema_.NextGeneratorValue(QStringLiteral("ID_CODCXUNIT_LOTE"));
    const QDateTime now = sistema_.ServerNow();
    document_->Start(lotNumber, now, sistema_.UserName());
    emit lotOpened(lotNumber);
    emit boxCountChanged(0);
}

bool TLoteCxUnitData::IsLotOpen() const { return document_->IsLotOpen(); }

int TLoteCxUnitData::LotNumber() const { return document_->LotNumber(); }

bool TLoteCxUnitData::SetDescription(const QString& description, QString* refused) {
    if (!IsLotOpen())
        return false;
    const QString character = document_->SetDescription(description);
    if (refused)
        *refused = character;
    return character.isEmpty();
}

bool TLoteCxUnitData::DeleteSelectedBox() {
    if (document_->RemoveCurrentBox() == 0)
        return false;
    emit boxCountChanged(BoxCount());
    return true;
}

int TLoteCxUnitData::BoxCount() const { return document_->BoxCount(); }

bool TLoteCxUnitData::ContainsBox(qint64 code) const { return document_->ContainsBox(code); }

// ---------------------------------------------------------------------------------------------
// Saving

SaveOutcome TLoteCxUnitData::Save() {
    const int lotNumber = LotNumber();
    SaveOutcome outcome = saver_->Save(connection(), settings_);
    if (!outcome.stored())
        return outcome;
    emit lotSaved(lotNumber);
    // Reloading gives the new rows their ID_LI and write-off date, so a later removal finds the
    // stored row and a later save does not write the same boxes off again. The operator stays
    // on the box that was current.
    ClientDataSet* items = cdsLoteCxUnitItens();
    const QVariant currentBox = items->isActive() && !items->isEmpty()
                                    ? items->value(QStringLiteral("CODIGO_CXUNIT_LI"))
                                    : QVariant();
    document_->Load(lotNumber);
    if (currentBox.isValid())
        items->locate(QStringLiteral("CODIGO_CXUNIT_LI"), currentBox);
    emit lotOpened(lotNumber);
    emit boxCountChanged(BoxCount());
    return outcome;
}

// ---------------------------------------------------------------------------------------------
// Scanning

ScanResult TLoteCxUnitData::ProcessScan(const QString& text) {
    if (!IsLotOpen())
        return {};
    // Both reads run in the connection's read-committed reader: each sees what is committed
    // when it runs, and neither pays a commit.
    const QDateTime scanTime = sistema_.ServerNow();
    std::optional<BoxRecord> box;
    const ScanResult result = validator_->Validate(
        text, settings_.WriteOffEnabled, [this](qint64 code) { return document_->ContainsBox(code); }, &box);
    document_->LogScanResult(text, result, scanTime);
    if (result.accepted()) {
        document_->AddBox(result.code, scanTime, sistema_.UserName(), *box);
        emit boxCountChanged(BoxCount());
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Search and summary

void TLoteCxUnitData::ResetSearch() { search_->Reset(); }

bool TLoteCxUnitData::Search(const LotSearchFilter& filter) { return search_->Search(filter); }

bool TLoteCxUnitData::SelectLot(int row) {
    const int lot = search_->LotAt(row);
    if (lot == 0)
        return false;
    return SelectCurrentLot();
}

bool TLoteCxUnitData::SelectCurrentLot() {
    if (RecordCountOf(cdsPesq()) == 0)
        return false;
    OpenLot(search_->CurrentLot());
    emit boxCountChanged(BoxCount());
    return true;
}

bool TLoteCxUnitData::BuildSummary() {
    if (!IsLotOpen())
        return false;
    summary_->Build(*cdsLoteCxUnitItens());
    return true;
}
