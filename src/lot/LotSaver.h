#pragma once

#include "lot/LotSettings.h"

#include <QList>
#include <QObject>

class ClientDataSet;
class LotDocument;
class SqlConnection;
class SqlQuery;
class UpdateTransaction;

// What a save came to; the window tells the operator (LotTexts::SaveNotices).
struct SaveOutcome {
    enum class Result {
        Stored,        // lot and items stored (boxes in `vanished` stayed in it without write-off)
        NoBoxes,       // nothing to store: the lot has no boxes (or none is open)
        NoDescription, // the description is required and blank
        Conflicts,     // boxes in `conflicts` were written off by another lot; nothing stored
        Busy,          // boxes in `conflicts` are held by another station's transaction; nothing stored
    };
    Result result = Result::NoBoxes;
    QList<qint64> conflicts;
    QList<qint64> vanished; // boxes no longer in the register
    // The number the lot had when another lot was found holding it (0 when not); the lot then
    // took the next free number, `lot`.
    int renumberedFrom = 0;
    int lot = 0;

    bool stored() const { return result == Result::Stored; }
};

// Saving the open lot: the two checks, then write-offs (when switched on), the lot row and the
// item rows in one transaction. A refused save changes nothing and keeps every pending change;
// other database failures roll back and are thrown.
class LotSaver : public QObject {
    Q_OBJECT

public:
    LotSaver(LotDocument& document, QObject* parent = nullptr);

    SqlQuery* sqlAtuEtiq() const { return sqlAtuEtiq_; }

    // The checks only.
    SaveOutcome Check(const LotSettings& settings) const;
    // Check, then the transaction. The caller reloads the lot after a stored save.
    SaveOutcome Save(SqlConnection& connection, const LotSettings& settings);

    // Inside the caller's transaction: the write-off of every item loaded without a write-off
    // date or added since. Fills `conflicts` with boxes written off with another date (the
    // caller must roll back), `busy` with boxes another transaction holds (a fresh transaction
    // may still write them off), `vanished` with boxes gone from the register.
    void WriteOffBoxes(UpdateTransaction& transaction, const LotSettings& settings, QList<qint64>& conflicts,
                       QList<qint64>& busy, QList<qint64>& vanished);
    // Posts a pending edit and writes the dataset's change log inside the transaction.
    static void ApplyDataSet(UpdateTransaction& transaction, ClientDataSet& dataSet);

private:
    LotDocument& document_;
    SqlQuery* sqlAtuEtiq_ = nullptr;
};
