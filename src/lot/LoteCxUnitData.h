#pragma once

#include "lot/LotJournal.h"
#include "lot/LotSaver.h"
#include "lot/LotSearchFilter.h"
#include "lot/LotSettings.h"
#include "lot/ScanResult.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>

class ClientDataSet;
class LotDocument;
class LotScanValidator;
class LotSearch;
class LotSizeMatrix;
class LotSummary;
class Provider;
class SqlConnection;
class SqlQuery;
class TSistema;

// The lot screen's work without widgets, put together from its parts: the open lot
// (LotDocument), the scan decision table (LotScanValidator), saving (LotSaver), the lot search
// (LotSearch) and the box summary (LotSummary). It binds them to the main connection, reads
// LotSettings and announces what changed; it never shows anything: refusals come back as
// results for the window to show (LotTexts).
//
//   TLoteCxUnitData data(Sistema(), this);
//   data.NewLot();                           // F3
//   data.ProcessScan(edCodBar->text());      // Enter: one row in cdsCodAtu, maybe one item
//   data.DeleteSelectedBox();                // F5 after Confirm
//   SaveOutcome outcome = data.Save();       // F4
//   data.Search({"12", "", {}, {}});         // F2
//   data.SelectLot(row);
//   data.BuildSummary();                     // F6
//
// Database failures are thrown as EDatabaseError for the window's guard to show; they never
// leave half a lot stored.
class TLoteCxUnitData : public QObject {
    Q_OBJECT

public:
    TLoteCxUnitData(TSistema& sistema, QObject* parent = nullptr);
    ~TLoteCxUnitData() override;

    TSistema& sistema() const { return sistema_; }
    SqlConnection& connection() const;
    const LotSettings& settings() const { return settings_; }

    LotDocument& document() const { return *document_; }
    LotScanValidator& validator() const { return *validator_; }
    LotSaver& saver() const { return *saver_; }
    LotSearch& search() const { return *search_; }
    LotSummary& summary() const { return *summary_; }
    // The boxes of the open lot by group and size, kept up to date box by box from the first
    // call on (a window without the matrix pays nothing for it per scan).
    LotSizeMatrix& sizeMatrix();

    // --- Components (object names as in the suite) ---------------------------------------
    SqlQuery* sqlLoteCxUnit() const;
    Provider* dspLoteCxUnit() const;
    ClientDataSet* cdsLoteCxUnit() const;
    SqlQuery* sqlLoteCxUnitItens() const;
    Provider* dspLoteCxUnitItens() const;
    ClientDataSet* cdsLoteCxUnitItens() const;
    SqlQuery* sqlCodCxUnit() const;
    SqlQuery* sqlAtuEtiq() const;
    ClientDataSet* cdsCodAtu() const;       // scan log
    ClientDataSet* cdsResEtiq() const;      // summary groups
    ClientDataSet* cdsResEtiqGrade() const; // sizes of the current group
    SqlQuery* sqlPesq() const;
    Provider* dspPesq() const;
    ClientDataSet* cdsPesq() const; // search results

    // --- The open lot ---------------------------------------------------------------------
    // Loads the lot and its boxes and empties the scan log; unsaved changes are dropped.
    void OpenLot(int lotNumber);
    // F3: a pending lot row with the next ID_CODCXUNIT_LOTE and ServerNow.
    void NewLot();
    bool IsLotOpen() const;
    int LotNumber() const;
    // False when no lot is open or the text holds a character the database cannot store
    // (then `refused` names it and nothing changes).
    bool SetDescription(const QString& description, QString* refused = nullptr);
    // Removes the current item and its accepted row in the scan log; false with no items.
    bool DeleteSelectedBox();
    int BoxCount() const;
    bool ContainsBox(qint64 code) const;
    // The box of the latest accepted row of the scan log still in the lot, 0 when none.
    qint64 LastAcceptedBox() const;
    // Removes the last item holding the code (as DeleteSelectedBox); false when none does.
    bool RemoveBox(qint64 code);
    // A row of the scan log for what the station read that was not a box: a refusal (red)
    // or a notice (plain).
    void LogRefusal(const QString& text, const QString& message);
    void LogNotice(const QString& text, const QString& message);

    // --- Saving -----------------------------------------------------------------------------
    // F4: the checks, then write-offs, lot and items in one transaction. A stored lot is
    // reloaded (real ID_LI and write-off dates; the scan log and the current box stay). A new
    // lot whose number another lot holds takes the next free number (renumberedFrom).
    SaveOutcome Save();

    // --- Scanning ---------------------------------------------------------------------------
    // One scan: ServerNow once, the decision table, one log row, and for an accepted box one
    // item. Without an open lot nothing is read or logged (status NotLogged).
    ScanResult ProcessScan(const QString& text);

    // --- Journal -------------------------------------------------------------------------
    // From now on every change to the open lot is journaled before it is made; a change whose
    // record cannot be written is not made (the error is thrown).
    void SetJournal(std::unique_ptr<LotJournal> journal);
    LotJournal* journal() const { return journal_.get(); }
    struct RestoreOutcome {
        int lot = 0;
        int accepted = 0; // boxes back in the lot
        int refused = 0;  // boxes the decision table refused now (logged)
        // The journal's number, when another stored lot holds it: the work became lot `lot`.
        int renumberedFrom = 0;
    };
    // Rebuilds the lot the records describe: the lot reopened when it is stored and is the same
    // lot (its DATA_CL), started again with its number and date when it was never stored, or
    // started with a new number when another lot holds its number; then every box run through the decision table again
    // with its scan time, removals and the description replayed. The journal is rewritten as
    // it goes.
    RestoreOutcome RestoreJournal(const JournalContents& contents);
    // The generator will not hand out this number again (one shown for a lot the journal
    // started, whether or not it is restored).
    void KeepLotNumber(int lotNumber);

    // --- Search and summary -------------------------------------------------------------------
    void ResetSearch();
    // False when the lot number holds anything but digits (results emptied).
    bool Search(const LotSearchFilter& filter);
    // Opens the lot of that cdsPesq row (0-based), or of the current one; false with no rows.
    bool SelectLot(int row);
    bool SelectCurrentLot();
    // Rebuilds cdsResEtiq / cdsResEtiqGrade from the items; false without an open lot.
    bool BuildSummary();

signals:
    void lotOpened(int lotNumber);   // after OpenLot / NewLot / SelectLot / a save
    void boxCountChanged(int count); // after NewLot, an accepted scan, a removal, a selection, a save
    void lotSaved(int lotNumber);

private:
    ScanResult scan(const QString& text, const QDateTime& scanTime);
    void lotLoaded();
    void journalLot(bool isNew, int lotNumber, const QDateTime& time, const QDateTime& lotDate);
    bool renumberIfTaken(int& renumberedFrom);
    void journalChange(JournalRecord::Kind kind, qint64 code, const QDateTime& time, const QString& text);

    TSistema& sistema_;
    LotSettings settings_;
    std::unique_ptr<LotJournal> journal_;
    LotDocument* document_ = nullptr;
    LotScanValidator* validator_ = nullptr;
    LotSaver* saver_ = nullptr;
    LotSearch* search_ = nullptr;
    LotSummary* summary_ = nullptr;
    LotSizeMatrix* matrix_ = nullptr;
};
