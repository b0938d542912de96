#include "lot/LoteCxUnitData.h"

#include "core/UGlobal.h"
#include "data/ClientDataSet.h"
#include "data/DataSetRoutines.h"
#include "data/EDatabaseError.h"
#include "data/SqlConnection.h"
#include "lot/LotDocument.h"
#include "lot/LotJournal.h"
#include "lot/LotNumbers.h"
#include "lot/LotScanValidator.h"
#include "lot/LotSearch.h"
#include "lot/LotSizeMatrix.h"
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
    // Found behind at start (a kill lost its increments), the generator is set right before any
    // number is taken; NewLot checks again each time.
    LotNumbers::CatchUp(connection());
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
    lotLoaded();
    journalLot(false, lotNumber, QDateTime::currentDateTime(), document_->LotDate());
    emit lotOpened(lotNumber);
}

void TLoteCxUnitData::NewLot() {
    // Number and time first: when either fails the lot on screen stays as it was.
    const int lotNumber = LotNumbers::Next(connection());
    const QDateTime now = sistema_.ServerNow();
    journalLot(true, lotNumber, now, now);
    document_->Start(lotNumber, now, sistema_.UserName());
    lotLoaded();
    emit lotOpened(lotNumber);
    emit boxCountChanged(0);
}

bool TLoteCxUnitData::IsLotOpen() const { return document_->IsLotOpen(); }

int TLoteCxUnitData::LotNumber() const { return document_->LotNumber(); }

bool TLoteCxUnitData::SetDescription(const QString& description, QString* refused) {
    if (!IsLotOpen())
        return false;
    const QString character = LotDocument::RefusedDescriptionCharacter(description);
    if (refused)
        *refused = character;
    if (!character.isEmpty())
        return false;
    journalChange(JournalRecord::Kind::Description, 0, {}, description);
    document_->SetDescription(description);
    return true;
}

bool TLoteCxUnitData::DeleteSelectedBox() {
    if (BoxCount() == 0)
        return false;
    journalChange(JournalRecord::Kind::Removal, document_->CurrentBox(), {}, {});
    QString size;
    LotSizeMatrix::Key key;
    if (matrix_)
        key = LotSizeMatrix::KeyOf(*cdsLoteCxUnitItens(), cdsLoteCxUnitItens()->currentRow(), &size);
    document_->RemoveCurrentBox();
    if (matrix_)
        matrix_->Remove(key, size);
    emit boxCountChanged(BoxCount());
    return true;
}

int TLoteCxUnitData::BoxCount() const { return document_->BoxCount(); }

qint64 TLoteCxUnitData::LastAcceptedBox() const {
    const ClientDataSet& log = *cdsCodAtu();
    const int status = log.fieldIndex(QStringLiteral("STATUS"));
    const int text = log.fieldIndex(QStringLiteral("COD_BARRAS"));
    const QString accepted = ScanStatusLetter(ScanStatus::Accepted);
    for (int row = RecordCountOf(&log) - 1; row >= 0; --row) {
        const DataRow entry = log.rowAt(row);
        if (entry.value(status).toString() != accepted)
            continue;
        const qint64 code = LotScanValidator::ScanCode(entry.value(text).toString());
        if (ContainsBox(code))
            return code;
    }
    return 0;
}

bool TLoteCxUnitData::RemoveBox(qint64 code) {
    if (!document_->FindBox(code))
        return false;
    return DeleteSelectedBox();
}

void TLoteCxUnitData::LogRefusal(const QString& text, const QString& message) {
    ScanResult result;
    result.status = ScanStatus::Invalid;
    result.message = message;
    document_->LogScanResult(text.left(20), result, sistema_.ServerNow());
}

void TLoteCxUnitData::LogNotice(const QString& text, const QString& message) {
    ScanResult result;
    result.message = message;
    document_->LogScanResult(text.left(20), result, sistema_.ServerNow());
}

bool TLoteCxUnitData::ContainsBox(qint64 code) const { return document_->ContainsBox(code); }

// ---------------------------------------------------------------------------------------------
// Saving

bool TLoteCxUnitData::renumberIfTaken(int& renumberedFrom) {
    if (!document_->IsNewLot() || !LotNumbers::IsStored(connection(), LotNumber()))
        return false;
    const int from = LotNumber();
    const int to = LotNumbers::Next(connection());
    // Journaled first, as every change: a restore must look for the lot under its new number.
    if (journal_)
        journal_->Append({JournalRecord::Kind::Renumbered, to, 0, {}, {}});
    document_->Renumber(to);
    if (renumberedFrom == 0)
        renumberedFrom = from;
    emit lotOpened(to);
    return true;
}

SaveOutcome TLoteCxUnitData::Save() {
    SaveOutcome outcome = saver_->Check(settings_);
    if (!outcome.stored())
        return outcome;
    // A new lot never goes into a number another lot holds (a generator that went back after a
    // kill handed it out twice): it takes the next free one and the operator is told.
    int renumberedFrom = 0;
    renumberIfTaken(renumberedFrom);
    try {
        outcome = saver_->Save(connection(), settings_);
    } catch (const EDatabaseError&) {
        // Stored by another station between the check and the insert: the same cure, once.
        if (!renumberIfTaken(renumberedFrom))
            throw;
        outcome = saver_->Save(connection(), settings_);
    }
    outcome.renumberedFrom = renumberedFrom;
    outcome.lot = LotNumber();
    if (!outcome.stored())
        return outcome;
    const int lotNumber = LotNumber();
    emit lotSaved(lotNumber);
    // Reloading gives the new rows their ID_LI and write-off date, so a later removal finds the
    // stored row and a later save does not write the same boxes off again. The operator stays
    // on the box that was current.
    ClientDataSet* items = cdsLoteCxUnitItens();
    const QVariant currentBox = items->isActive() && !items->isEmpty()
                                    ? items->value(QStringLiteral("CODIGO_CXUNIT_LI"))
                                    : QVariant();
    document_->Load(lotNumber);
    lotLoaded();
    // The stored lot needs nothing from the journal any more; it goes on as an opened lot.
    journalLot(false, lotNumber, QDateTime::currentDateTime(), document_->LotDate());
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
    return scan(text, sistema_.ServerNow());
}

ScanResult TLoteCxUnitData::scan(const QString& text, const QDateTime& scanTime) {
    std::optional<BoxRecord> box;
    const ScanResult result = validator_->Validate(
        text, settings_.WriteOffEnabled, [this](qint64 code) { return document_->ContainsBox(code); }, &box);
    // The box is journaled before anything shows it; when that fails it is not taken.
    if (result.accepted())
        journalChange(JournalRecord::Kind::Box, result.code, scanTime, text);
    document_->LogScanResult(text, result, scanTime);
    if (result.accepted()) {
        document_->AddBox(result.code, scanTime, sistema_.UserName(), *box);
        if (matrix_)
            matrix_->Add({box->prod.toString(), box->padron.toString(), box->marca.toString()},
                         box->descProd.toString(), box->descPadron.toString(), box->tam.toString());
        emit boxCountChanged(BoxCount());
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Journal

void TLoteCxUnitData::lotLoaded() {
    if (matrix_)
        matrix_->Rebuild(*cdsLoteCxUnitItens());
}

LotSizeMatrix& TLoteCxUnitData::sizeMatrix() {
    if (!matrix_) {
        matrix_ = new LotSizeMatrix(this);
        matrix_->Rebuild(*cdsLoteCxUnitItens());
    }
    return *matrix_;
}

void TLoteCxUnitData::SetJournal(std::unique_ptr<LotJournal> journal) { journal_ = std::move(journal); }

void TLoteCxUnitData::journalLot(bool isNew, int lotNumber, const QDateTime& time, const QDateTime& lotDate) {
    if (!journal_)
        return;
    journal_->Reset();
    if (lotNumber != 0)
        journal_->Append(
            {isNew ? JournalRecord::Kind::NewLot : JournalRecord::Kind::OpenLot, lotNumber, 0, time, {}, lotDate});
}

void TLoteCxUnitData::journalChange(JournalRecord::Kind kind, qint64 code, const QDateTime& time, const QString& text) {
    if (journal_)
        journal_->Append({kind, LotNumber(), code, time, text});
}

void TLoteCxUnitData::KeepLotNumber(int lotNumber) { LotNumbers::Reserve(connection(), lotNumber); }

TLoteCxUnitData::RestoreOutcome TLoteCxUnitData::RestoreJournal(const JournalContents& contents) {
    RestoreOutcome outcome;
    qsizetype first = -1;
    for (qsizetype i = contents.records.size() - 1; i >= 0 && first < 0; --i) {
        const auto kind = contents.records.at(i).kind;
        if (kind == JournalRecord::Kind::NewLot || kind == JournalRecord::Kind::OpenLot)
            first = i;
    }
    if (first < 0)
        return outcome;
    const JournalRecord& head = contents.records.at(first);
    // The number the lot went by last (a save may have given it another) and what tells it from
    // another lot with that number: its DATA_CL (a journal from before it was kept: the start
    // time of a new lot; for an opened lot nothing, and the number is trusted).
    int lotNumber = head.lot;
    for (qsizetype i = first + 1; i < contents.records.size(); ++i) {
        if (contents.records.at(i).kind == JournalRecord::Kind::Renumbered)
            lotNumber = contents.records.at(i).lot;
    }
    const QDateTime identity =
        head.lotDate.isValid() ? head.lotDate : head.kind == JournalRecord::Kind::NewLot ? head.time : QDateTime();
    const QDateTime lotDate = identity.isValid() ? identity : head.time;
    // The journal being restored stays whole until the restore is done: a crash in the middle
    // must find it again.
    if (journal_)
        journal_->BeginRewrite();
    struct Abandon {
        LotJournal* journal;
        bool done = false;
        ~Abandon() {
            if (journal && !done)
                journal->AbandonRewrite();
        }
    } abandon{journal_.get()};
    // A lot started here may have been stored after all (a kill between the commit and the
    // journal's emptying): then it is reopened, and its boxes come back as "already in the lot".
    // A stored lot of that number with another date is another lot (the generator handed the
    // number out twice): the journal's work becomes a new lot with a number of its own.
    document_->Open(lotNumber);
    if (document_->IsLotOpen() && identity.isValid() && !LotNumbers::SameLotDate(document_->LotDate(), identity)) {
        outcome.renumberedFrom = lotNumber;
        lotNumber = LotNumbers::Next(connection());
        document_->Open(0);
    }
    if (document_->IsLotOpen()) {
        journalLot(false, lotNumber, head.time, document_->LotDate());
    } else {
        // Not stored: it keeps its number, which the generator must not hand out again.
        KeepLotNumber(lotNumber);
        journalLot(true, lotNumber, lotDate, lotDate);
        document_->Start(lotNumber, lotDate, sistema_.UserName());
    }
    lotLoaded();
    outcome.lot = lotNumber;
    for (qsizetype i = first + 1; i < contents.records.size(); ++i) {
        const JournalRecord& record = contents.records.at(i);
        switch (record.kind) {
        case JournalRecord::Kind::Box:
            if (scan(record.text, record.time).accepted())
                ++outcome.accepted;
            else
                ++outcome.refused;
            break;
        case JournalRecord::Kind::Removal:
            if (document_->FindBox(record.code) && DeleteSelectedBox())
                --outcome.accepted;
            break;
        case JournalRecord::Kind::Description:
            SetDescription(record.text);
            break;
        case JournalRecord::Kind::NewLot:
        case JournalRecord::Kind::OpenLot:
        case JournalRecord::Kind::Renumbered:
            break;
        }
    }
    if (journal_)
        journal_->CommitRewrite();
    abandon.done = true;
    emit lotOpened(lotNumber);
    emit boxCountChanged(BoxCount());
    return outcome;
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
