/*
 * Stores the station's journal as text lines of the form "<8 hex digits of a CRC-32> <payload>",
 * where the payload is tab-separated fields. Append opens the file on first use with O_DSYNC and
 * writes one line per record. Read scans a whole file and keeps every line whose checksum matches.
 * A rewrite points writing_ at "<path>.novo" until CommitRewrite renames it over path_ or
 * AbandonRewrite deletes it. Each switch of writing_ closes fd_ first, so the next open() reaches
 * the right file.
 */
#include "lot/LotJournal.h"

#include "utils/QvError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// Fields can be split on this byte without ambiguity only because escaped() percent-encodes any
// tab inside the free text.
const char Separator = '\t';

// The space is passed as an exclusion, so it stays literal. "%" itself is encoded, so unescaped()
// gives back exactly the original text.
QByteArray escaped(const QString& text) {
    // Percent-encoding keeps tabs and line breaks of a text out of the line's structure.
    return text.toUtf8().toPercentEncoding(" ");
}

QString unescaped(const QByteArray& bytes) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

// An invalid time becomes an empty field, and decode() turns an empty field back into an invalid
// QDateTime.
QByteArray timeText(const QDateTime& time) {
    return time.isValid() ? time.toString(Qt::ISODateWithMs).toLatin1() : QByteArray();
}

// The CRC covers the payload only, not the hex prefix or the space.
quint32 checksum(const QByteArray& payload) {
    return quint32(crc32(0L, reinterpret_cast<const Bytef*>(payload.constData()), uInt(payload.size())));
}

QString systemError(const QString& what, const QString& path) {
    return QStringLiteral("Falha ao %1 o diário da estação (%2): %3")
        .arg(what, QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno)));
}

// One complete line (without its newline) back into a record; false when it is damaged.
bool decode(const QByteArray& line, JournalRecord& record) {
    // The shortest acceptable line is 8 hex digits, a space and at least one payload byte, so 10
    // bytes.
    if (line.size() < 10 || line.at(8) != ' ')
        return false;
    bool ok = false;
    const quint32 stored = line.left(8).toUInt(&ok, 16);
    const QByteArray payload = line.mid(9);
    if (!ok || stored != checksum(payload))
        return false;
    // QByteArray::split keeps empty parts, so a record with empty time and text still yields its 5
    // fields (for example "R\t7\t123\t\t").
    const QList<QByteArray> parts = payload.split(Separator);
    // A sixth field (the lot's date) is written only where there is one.
    if ((parts.size() != 5 && parts.size() != 6) || parts.at(0).size() != 1)
        return false;
    // Only the six Kind letters pass, which keeps the cast to JournalRecord::Kind below within the
    // enum.
    const char kind = parts.at(0).at(0);
    switch (kind) {
    case 'N':
    case 'O':
    case 'A':
    case 'R':
    case 'D':
    case 'L':
        break;
    default:
        return false;
    }
    record.kind = JournalRecord::Kind(kind);
    // A non-numeric lot or code field decodes as 0 here rather than failing the line.
    record.lot = parts.at(1).toInt();
    record.code = parts.at(2).toLongLong();
    record.time = parts.at(3).isEmpty() ? QDateTime() : QDateTime::fromString(QString::fromLatin1(parts.at(3)), Qt::ISODateWithMs);
    record.text = unescaped(parts.at(4));
    if (parts.size() == 6) {
        record.lotDate = QDateTime::fromString(QString::fromLatin1(parts.at(5)), Qt::ISODateWithMs);
        if (!record.lotDate.isValid())
            return false;
    }
    return true;
}

} // namespace

// NewLot, OpenLot and Renumbered records alone do not count as unsaved work.
bool JournalContents::hasUnsavedWork() const {
    for (const JournalRecord& record : records) {
        if (record.kind == JournalRecord::Kind::Box || record.kind == JournalRecord::Kind::Removal ||
            record.kind == JournalRecord::Kind::Description)
            return true;
    }
    return false;
}

// A cut-short tail after intact records is expected after a crash and is not damage. With no
// intact records at all, any leftover bytes count as damage.
bool JournalContents::damaged() const {
    return damagedLines > 0 || droppedLines > 0 || !readError.isEmpty() || (droppedBytes > 0 && records.isEmpty());
}

// Searches backward, so the last NewLot/OpenLot wins. The pointer refers into records and is only
// valid while that list is unchanged.
const JournalRecord* JournalContents::head() const {
    for (auto it = records.crbegin(); it != records.crend(); ++it) {
        if (it->kind == JournalRecord::Kind::NewLot || it->kind == JournalRecord::Kind::OpenLot)
            return &*it;
    }
    return nullptr;
}

int JournalContents::lot() const {
    const JournalRecord* record = head();
    return record ? record->lot : 0;
}

QDateTime JournalContents::since() const {
    const JournalRecord* record = head();
    return record ? record->time : QDateTime();
}

// Counts every Box and Removal in the list, including any that come before head().
int JournalContents::netBoxes() const {
    int boxes = 0;
    for (const JournalRecord& record : records) {
        if (record.kind == JournalRecord::Kind::Box)
            ++boxes;
        else if (record.kind == JournalRecord::Kind::Removal)
            --boxes;
    }
    return boxes;
}

LotJournal::LotJournal(const QString& path) : path_(path), writing_(path) {}

LotJournal::~LotJournal() { close(); }

// The checksum is written in lower-case hex padded to 8 digits, so a CRC of 0x1a2b gives the
// prefix "00001a2b ". The sixth field appears only when lotDate is valid.
QByteArray LotJournal::Encode(const JournalRecord& record) {
    QByteArray payload;
    payload.append(char(record.kind)).append(Separator);
    payload.append(QByteArray::number(record.lot)).append(Separator);
    payload.append(QByteArray::number(record.code)).append(Separator);
    payload.append(timeText(record.time)).append(Separator);
    payload.append(escaped(record.text));
    if (record.lotDate.isValid())
        payload.append(Separator).append(timeText(record.lotDate));
    return QByteArray::number(checksum(payload), 16).rightJustified(8, '0') + ' ' + payload;
}

// A missing file is not an error: it returns empty contents with no readError.
JournalContents LotJournal::Read(const QString& path) {
    JournalContents contents;
    const QFileInfo info(path);
    if (!info.exists())
        return contents;
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        contents.readError = info.isDir() ? QStringLiteral("%1 é uma pasta, não um arquivo").arg(QDir::toNativeSeparators(path))
                                          : file.errorString();
        return contents;
    }
    const QByteArray bytes = file.readAll();
    // Every line carries its own checksum: a damaged line is skipped and counted, and the intact
    // records after it are kept. What follows the last intact record is the damaged end.
    qsizetype start = 0;
    qsizetype intactEnd = 0;
    int damagedSinceIntact = 0;
    // For lines "good, bad, good, bad, unterminated", damagedLines becomes 1 and droppedLines 1.
    // droppedBytes covers the last bad line plus the unterminated bytes.
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        // A line without its newline was cut short, whatever its checksum says.
        if (end < 0)
            break;
        JournalRecord record;
        if (decode(bytes.mid(start, end - start), record)) {
            contents.records.append(record);
            contents.damagedLines += damagedSinceIntact;
            damagedSinceIntact = 0;
            intactEnd = end + 1;
        } else {
            ++damagedSinceIntact;
        }
        start = end + 1;
    }
    contents.droppedBytes = bytes.size() - intactEnd;
    contents.droppedLines = damagedSinceIntact;
    return contents;
}

// Opens without O_DSYNC, only to prove the file can be created and written; the file is left in
// place, possibly empty.
QString LotJournal::Problem(const QString& path) {
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (info.isDir())
        return QStringLiteral("%1 é uma pasta, não um arquivo.").arg(shown);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(info.absolutePath()));
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return QStringLiteral("Não foi possível gravar em %1: %2.").arg(shown, QString::fromLocal8Bit(std::strerror(errno)));
    ::close(fd);
    return {};
}

// Does nothing while a descriptor is open, so every Append after the first reuses it.
void LotJournal::open() {
    if (fd_ >= 0)
        return;
    const QFileInfo info(writing_);
    if (!QDir().mkpath(info.absolutePath()))
        throw QvError(QStringLiteral("Não foi possível criar a pasta do diário da estação: %1")
                          .arg(QDir::toNativeSeparators(info.absolutePath())));
    // O_DSYNC: each write returns only once its data is on the disk, as write + fdatasync would,
    // in one system call instead of two (measured about a quarter cheaper per record here).
    fd_ = ::open(QFile::encodeName(writing_).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_DSYNC, 0600);
    if (fd_ < 0)
        throw QvError(systemError(QStringLiteral("abrir"), writing_));
}

void LotJournal::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void LotJournal::Append(const JournalRecord& record) {
    open();
    const QByteArray line = Encode(record) + '\n';
    // One write per record: a crash leaves at most the last line incomplete, which Read drops.
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd_, line.constData() + done, size_t(line.size() - done));
        // A write interrupted by a signal before writing anything is retried, not reported.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The message is built before lseek/ftruncate, so strerror(errno) still describes the
            // failed write.
            const QString text = systemError(QStringLiteral("gravar"), writing_);
            // A partial line must not stay in front of the next record: cut it off again.
            const off_t size = ::lseek(fd_, 0, SEEK_END);
            // Trims back only the bytes this call added. When lseek fails it returns -1, the
            // condition is false, and nothing is truncated.
            if (size >= done && done > 0)
                (void)::ftruncate(fd_, size - done);
            throw QvError(text);
        }
        done += n;
    }
}

// Acts on writing_, so during a rewrite it empties "<path>.novo", not the journal itself.
void LotJournal::Reset() {
    open();
    if (::ftruncate(fd_, 0) != 0 || ::fdatasync(fd_) != 0)
        throw QvError(systemError(QStringLiteral("esvaziar"), writing_));
}

// AbandonRewrite runs first so that the Reset below creates and empties path_. The older
// ".descartado" is removed first because QFile::rename does not replace an existing file.
void LotJournal::Discard() {
    AbandonRewrite();
    close();
    const QString kept = path_ + QStringLiteral(".descartado");
    QFile::remove(kept);
    if (QFile::exists(path_) && !QFile::rename(path_, kept))
        throw QvError(QStringLiteral("Não foi possível guardar o diário da estação em %1")
                          .arg(QDir::toNativeSeparators(kept)));
    Reset();
}

// Reset creates the new file, or empties one left behind by an earlier interrupted rewrite.
void LotJournal::BeginRewrite() {
    close();
    writing_ = path_ + QStringLiteral(".novo");
    Reset();
}

// Without a rewrite in progress writing_ equals path_, and there is nothing to commit.
void LotJournal::CommitRewrite() {
    if (writing_ == path_)
        return;
    close();
    const QByteArray from = QFile::encodeName(writing_);
    const QByteArray to = QFile::encodeName(path_);
    if (::rename(from.constData(), to.constData()) != 0)
        throw QvError(systemError(QStringLiteral("substituir"), path_));
    writing_ = path_;
    // The rename itself must reach the disk, or a power cut could bring the old file back.
    const int dir = ::open(QFile::encodeName(QFileInfo(path_).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Closing before the removal keeps fd_ from going on writing to a deleted file.
void LotJournal::AbandonRewrite() {
    if (writing_ == path_)
        return;
    close();
    QFile::remove(writing_);
    writing_ = path_;
}
