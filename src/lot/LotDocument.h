#pragma once

#include "lot/ScanResult.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

class ClientDataSet;
class Provider;
class SqlQuery;
struct BoxRecord;

// The open lot in memory: its row (cdsLoteCxUnit), its boxes (cdsLoteCxUnitItens) and the scan
// log (cdsCodAtu), with an index of the box codes so "already in the lot" costs a hash look-up.
// Changes wait in the datasets' change logs until LotSaver applies them.
//
//   LotDocument lot(this);
//   lot.Start(number, serverNow, userName);    // a pending insert, empty items and log
//   lot.AddBox(code, scanTime, userName, box); // one pending item
//   lot.RemoveCurrentBox();                    // F5
class LotDocument : public QObject {
    Q_OBJECT

public:
    explicit LotDocument(QObject* parent = nullptr);

    SqlQuery* sqlLoteCxUnit() const { return sqlLoteCxUnit_; }
    Provider* dspLoteCxUnit() const { return dspLoteCxUnit_; }
    ClientDataSet* cdsLoteCxUnit() const { return cdsLoteCxUnit_; }
    SqlQuery* sqlLoteCxUnitItens() const { return sqlLoteCxUnitItens_; }
    Provider* dspLoteCxUnitItens() const { return dspLoteCxUnitItens_; }
    ClientDataSet* cdsLoteCxUnitItens() const { return cdsLoteCxUnitItens_; }
    ClientDataSet* cdsCodAtu() const { return cdsCodAtu_; }

    // Loads the lot and its boxes; 0 opens both empty. The scan log is left alone.
    void Load(int lotNumber);
    // Load, then the scan log emptied.
    void Open(int lotNumber);
    // Open(0) and a pending lot row with that number, time and user; the description is empty.
    void Start(int lotNumber, const QDateTime& date, const QString& userName);

    bool IsLotOpen() const;
    // A lot started here and not stored yet (its row is a pending insert).
    bool IsNewLot() const;
    int LotNumber() const;      // 0 when none is open
    // Gives a new lot, and each of its boxes, another number.
    void Renumber(int lotNumber);
    QDateTime LotDate() const;  // DATA_CL
    QString Description() const;
    // The first character of the text the WIN1252 column cannot hold, or an empty text.
    static QString RefusedDescriptionCharacter(const QString& description);
    // Puts the lot row in edit and sets DESCRICAO_CL. Returns the first character the WIN1252
    // column cannot hold (nothing is changed then), or an empty text.
    QString SetDescription(const QString& description);

    // Appends the item of an accepted box with the register's data.
    void AddBox(qint64 code, const QDateTime& scanTime, const QString& userName, const BoxRecord& box);
    // Removes the current item and its accepted row in the scan log; 0 with no items, else its code.
    qint64 RemoveCurrentBox();
    // Code of the current item, 0 with no items.
    qint64 CurrentBox() const;
    // Makes the last item holding the code current; false when none does.
    bool FindBox(qint64 code);
    int BoxCount() const;
    bool ContainsBox(qint64 code) const;

    // Appends one row to the scan log; it becomes the log's current row.
    void LogScanResult(const QString& text, const ScanResult& result, const QDateTime& scanTime);

private:
    void createComponents();
    void rebuildCodeIndex();
    void removeCode(qint64 code);

    SqlQuery* sqlLoteCxUnit_ = nullptr;
    Provider* dspLoteCxUnit_ = nullptr;
    ClientDataSet* cdsLoteCxUnit_ = nullptr;
    SqlQuery* sqlLoteCxUnitItens_ = nullptr;
    Provider* dspLoteCxUnitItens_ = nullptr;
    ClientDataSet* cdsLoteCxUnitItens_ = nullptr;
    ClientDataSet* cdsCodAtu_ = nullptr;
    QHash<qint64, int> lotCodes_; // box code -> number of items holding it
};
