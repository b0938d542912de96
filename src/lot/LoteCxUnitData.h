#pragma once

#include "lot/LotSearchFilter.h"
#include "lot/LotSettings.h"
#include "lot/ScanResult.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class ClientDataSet;
class SqlQuery;
class Provider;
class SqlConnection;
class TSistema;
class UpdateTransaction;

// The data and the work of the unit-box lot screen, without widgets: the open lot and its
// boxes, the scan log, saving (with the write-off), the lot search and the box summary.
// The window shows the datasets and forwards keys and buttons to the operations.
//
//   TLoteCxUnitData data(Sistema(), this);   // binds to the main connection, reads LotSettings
//   data.NewLot();                           // F3: lot number from the generator, server time
//   data.ProcessScan(edCodBar->text());      // Enter: one row in cdsCodAtu, maybe one item
//   data.DeleteSelectedBox();                // F5 after Confirm: the current item
//   data.Save();                             // F4: checks, write-off, lot and items, one transaction
//   data.Search({"12", "", {}, {}});         // F2: fills cdsPesq
//   data.SelectLot(row);                     // opens the lot of that cdsPesq row
//   data.BuildSummary();                     // F6: fills cdsResEtiq / cdsResEtiqGrade
//
// Message boxes go through MessageBoxes.h (warnings of the save checks, "Lote gravado com
// Sucesso", the no-lot warning, write-off conflicts). Other database failures are thrown as
// EDatabaseError for the window's guard to show; they never leave half a lot stored.
class TLoteCxUnitData : public QObject {
    Q_OBJECT

public:
    TLoteCxUnitData(TSistema& sistema, QObject* parent = nullptr);
    ~TLoteCxUnitData() override;

    TSistema& sistema() const { return sistema_; }
    SqlConnection& connection() const;
    const LotSettings& settings() const { return settings_; }

    // --- Components (object names as in the suite) ---------------------------------------
    SqlQuery* sqlLoteCxUnit() const { return sqlLoteCxUnit_; }
    Provider* dspLoteCxUnit() const { return dspLoteCxUnit_; }
    ClientDataSet* cdsLoteCxUnit() const { return cdsLoteCxUnit_; }
    SqlQuery* sqlLoteCxUnitItens() const { return sqlLoteCxUnitItens_; }
    Provider* dspLoteCxUnitItens() const { return dspLoteCxUnitItens_; }
    ClientDataSet* cdsLoteCxUnitItens() const { return cdsLoteCxUnitItens_; }
    SqlQuery* sqlCodCxUnit() const { return sqlCodCxUnit_; }
    SqlQuery* sqlAtuEtiq() const { return sqlAtuEtiq_; }
    ClientDataSet* cdsCodAtu() const { return cdsCodAtu_; }             // scan log
    ClientDataSet* cdsResEtiq() const { return cdsResEtiq_; }           // summary groups
    ClientDataSet* cdsResEtiqGrade() const { return cdsResEtiqGrade_; } // sizes of the current group
    SqlQuery* sqlPesq() const { return sqlPesq_; }
    Provider* dspPesq() const { return dspPesq_; }
    ClientDataSet* cdsPesq() const { return cdsPesq_; } // search results

    // --- The open lot ---------------------------------------------------------------------
    // Loads the lot and its boxes and empties the scan log; unsaved changes are dropped.
    // 0 opens both datasets empty.
    void OpenLot(int lotNumber);
    // F3: OpenLot(0), then a pending lot row with the next ID_CODCXUNIT_LOTE and ServerNow.
    void NewLot();
    // A lot row is there (new or loaded).
    bool IsLotOpen() const;
    // ID_CL of the open lot, 0 when none.
    int LotNumber() const;
    // Puts the lot row in edit and sets DESCRICAO_CL (the window may edit the field directly).
    // False (and a warning naming the character) for text the database cannot store.
    bool SetDescription(const QString& description);
    // Appends the item of an accepted box whose row is current in sqlCodCxUnit.
    void AddBoxToLot(qint64 code, const QDateTime& scanTime);
    // Reopens sqlCodCxUnit on the code; false when there is no such box.
    bool LookupBox(qint64 code);
    // Removes the current item and its accepted row in the scan log; false with no items.
    bool DeleteSelectedBox();
    // Number of items of the open lot (0 when none is open).
    int BoxCount() const;
    // Whether the open lot's items hold that code (hash lookup, in step with the items).
    bool ContainsBox(qint64 code) const;

    // --- Saving -----------------------------------------------------------------------------
    // F4: CanSaveLot, then SaveLot. True when the lot was stored.
    bool Save();
    // The two checks, each with its warning; false stops the save.
    bool CanSaveLot();
    // One transaction: write-offs (when switched on), the lot row, the item rows. On success
    // the lot is reloaded (real ID_LI and write-off dates; the scan log stays) and
    // "Lote gravado com Sucesso" is shown. Boxes written off elsewhere since their scan are
    // named in a warning and nothing is stored (false). Other database errors roll back,
    // keep every pending change and are thrown.
    bool SaveLot();
    // Inside the caller's transaction: the write-off of every item loaded without a write-off
    // date or added since. Returns the codes refused because the box is written off with
    // another date; the caller must then roll back. Boxes whose row another transaction changed
    // or holds go to `busy` when given (a fresh transaction may still write them off), else
    // they are refused as well.
    QList<qint64> WriteOffBoxes(UpdateTransaction& transaction, QList<qint64>* busy = nullptr);
    // Posts a pending edit and writes the dataset's change log inside the transaction.
    void ApplyDataSet(UpdateTransaction& transaction, ClientDataSet& dataSet);
    // Codes named by the last refused save (empty after a successful one).
    const QList<qint64>& lastConflicts() const { return lastConflicts_; }
    // Boxes of the last save that no longer exist in the register (saved in the lot, not written off).
    const QList<qint64>& lastVanished() const { return lastVanished_; }

    // --- Scanning ---------------------------------------------------------------------------
    // One scan: ServerNow once, ValidateScan, and for an accepted box AddBoxToLot.
    // Without an open lot it warns and logs nothing.
    ScanResult ProcessScan(const QString& text);
    // The decision table; appends exactly one row to the scan log.
    ScanResult ValidateScan(const QString& text, const QDateTime& scanTime);
    void LogScanResult(const QString& text, const QString& status, const QString& order,
                       const QString& orderItem, const QString& message, const QDateTime& scanTime);
    // The number a scanned text stands for: a whole number in the 32-bit signed range
    // (leading blanks and a sign allowed), not 0; 0 for anything else.
    static qint64 ScanCode(const QString& text);

    // --- Search -----------------------------------------------------------------------------
    // Empties the results (each time the search dialog opens).
    void ResetSearch();
    // Fills cdsPesq. A lot number with anything but digits is refused with a warning (false).
    bool Search(const LotSearchFilter& filter);
    // Opens the lot of that cdsPesq row (0-based), or of the current one; false with no rows.
    bool SelectLot(int row);
    bool SelectCurrentLot();

    // --- Summary ----------------------------------------------------------------------------
    // Rebuilds cdsResEtiq / cdsResEtiqGrade from the items; first group current afterwards.
    // Without an open lot it warns and returns false.
    bool BuildSummary();

signals:
    void lotOpened(int lotNumber); // after OpenLot / NewLot (once, with the new number) / SelectLot / a save
    void boxCountChanged(int count); // after NewLot, an accepted scan, a removal, a selection, a save
    void lotSaved(int lotNumber);

private:
    void createComponents();
    void loadLot(int lotNumber);
    void rebuildCodeIndex();
    void addCode(qint64 code);
    void removeCode(qint64 code);
    bool warnNoLot();
    // The decision table, for a lot known to be open.
    ScanResult decideScan(const QString& text, const QDateTime& scanTime);

    TSistema& sistema_;
    LotSettings settings_;

    SqlQuery* sqlLoteCxUnit_ = nullptr;
    Provider* dspLoteCxUnit_ = nullptr;
    ClientDataSet* cdsLoteCxUnit_ = nullptr;
    SqlQuery* sqlLoteCxUnitItens_ = nullptr;
    Provider* dspLoteCxUnitItens_ = nullptr;
    ClientDataSet* cdsLoteCxUnitItens_ = nullptr;
    SqlQuery* sqlCodCxUnit_ = nullptr;
    SqlQuery* sqlAtuEtiq_ = nullptr;
    ClientDataSet* cdsCodAtu_ = nullptr;
    ClientDataSet* cdsResEtiq_ = nullptr;
    ClientDataSet* cdsResEtiqGrade_ = nullptr;
    SqlQuery* sqlPesq_ = nullptr;
    Provider* dspPesq_ = nullptr;
    ClientDataSet* cdsPesq_ = nullptr;

    QHash<qint64, int> lotCodes_; // box code -> number of items holding it
    QList<qint64> lastConflicts_;
    QList<qint64> lastVanished_;
};
