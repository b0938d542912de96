#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// One change to the open lot, as the journal keeps it.
struct JournalRecord {
    enum class Kind : char {
        NewLot = 'N',      // a lot started here: lot, time (its DATA_CL)
        OpenLot = 'O',     // a stored lot opened (or just saved): lot, time (since when)
        Box = 'A',         // an accepted box: code, time of the scan, text as read
        Removal = 'R',     // a box removed: code
        Description = 'D', // the description: text
    };
    Kind kind = Kind::Box;
    int lot = 0;
    qint64 code = 0;
    QDateTime time;
    QString text;

    friend bool operator==(const JournalRecord&, const JournalRecord&) = default;
};

// What a journal file holds: the complete records, and how many bytes after the last of them
// could not be read (a write cut short by a crash or a power cut).
struct JournalContents {
    QList<JournalRecord> records;
    qint64 droppedBytes = 0;

    // Changes that a save has not stored yet: any box, removal or description.
    bool hasUnsavedWork() const;
    // The lot the records are about (the last NewLot/OpenLot), 0 when none.
    int lot() const;
    // Time of that record: when the lot was started or opened.
    QDateTime since() const;
    // Boxes accepted minus boxes removed since then.
    int netBoxes() const;
};

// The station's journal of unsaved lot changes: one line per change, each line carrying a
// checksum of itself, appended and on the disk (a synchronous data write, as fdatasync gives)
// before the change is made, so a crash, a kill or a power cut loses no change the operator
// saw. A successful save empties it.
//
//   LotJournal journal(path);              // creates the folder; the file opens on first use
//   JournalContents old = LotJournal::Read(path);
//   journal.Reset();                       // empty, synced
//   journal.Append({JournalRecord::Kind::Box, lot, code, scanTime, text}); // throws on failure
class LotJournal {
    Q_DISABLE_COPY(LotJournal)

public:
    explicit LotJournal(const QString& path);
    ~LotJournal();

    const QString& path() const { return path_; }

    static JournalContents Read(const QString& path);

    // Writes the record in one synchronous write (data on the disk when it returns). Throws QvError when either fails;
    // the caller must then not make the change.
    void Append(const JournalRecord& record);
    // Empties the file (synced).
    void Reset();
    // Keeps the file aside as <path>.descartado (replacing an older one) and starts empty.
    void Discard();

    // Rewriting the journal (a restore): records go to <path>.novo while the old file stays
    // whole, so a crash in the middle loses nothing; CommitRewrite puts the new file in its
    // place in one rename, AbandonRewrite drops it and goes on appending to the old one.
    void BeginRewrite();
    void CommitRewrite();
    void AbandonRewrite();

    // The line a record is written as, without its newline; exposed for the damaged-tail tests.
    static QByteArray Encode(const JournalRecord& record);

private:
    void open();
    void close();

    QString path_;
    QString writing_; // the file records go to: path_, or the new file of a rewrite
    int fd_ = -1;
};
