#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// One change to the open lot, as the journal keeps it.
struct JournalRecord {
    enum class Kind : char {
        NewLot = 'N',      // a lot started here: lot, time and lotDate (its DATA_CL)
        OpenLot = 'O',     // a stored lot opened (or just saved): lot, time (since when), lotDate
        Renumbered = 'L',  // the save found the lot's number held by another lot: lot (the new number)
        Box = 'A',         // an accepted box: code, time of the scan, text as read
        Removal = 'R',     // a box removed: code
        Description = 'D', // the description: text
    };
    Kind kind = Kind::Box;
    int lot = 0;
    qint64 code = 0;
    QDateTime time;
    QString text;
    // NewLot/OpenLot: the lot's DATA_CL, which tells it from another lot holding the same number
    // (journals written before it was kept have none).
    QDateTime lotDate = {};

    friend bool operator==(const JournalRecord&, const JournalRecord&) = default;
};

// What a journal file holds: the intact records, the damaged lines skipped between them, and the
// damaged end after the last of them (a write cut short by a crash or a power cut).
struct JournalContents {
    QList<JournalRecord> records;
    int damagedLines = 0;     // lines that failed their checksum, with intact records after them
    qint64 droppedBytes = 0;  // bytes after the last intact record
    int droppedLines = 0;     // whole lines among those bytes (a cut-short write leaves none)
    QString readError;        // the file exists but cannot be read (a folder in its place, say)

    // Something other than a write cut short was lost: a damaged line, an unreadable file, or
    // bytes no intact record comes before.
    bool damaged() const;

    // Changes that a save has not stored yet: any box, removal or description.
    bool hasUnsavedWork() const;
    // The lot the records are about (the last NewLot/OpenLot), 0 when none.
    int lot() const;
    // That record; nullptr when none.
    const JournalRecord* head() const;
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
    QString discardedPath() const { return path_ + QStringLiteral(".descartado"); }
    // Why the journal cannot be used at this path (a folder in its place, a folder that cannot be
    // created, a file that cannot be written), in Portuguese; empty when it can. Creates the file.
    static QString Problem(const QString& path);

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
