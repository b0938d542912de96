#pragma once

// The baselines of the benchmarks: the same statements run directly on Firebird's
// object-oriented client API, with none of the program's classes and no Qt type between the
// caller and the message buffers. Attachments and transactions carry the parameters the data
// module uses (UTF8 attachment, dialect 3; read committed, record version, wait with a lock
// time-out), so both sides of a ratio ask the server for the same work. Values are read from
// and written to the buffers in place, as the described metadata lays them out. A failure
// throws std::runtime_error with the client's own text: a baseline has no error path to
// measure.

#include <firebird/Interface.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace fbraw {

inline Firebird::IMaster* master() {
    static Firebird::IMaster* const instance = Firebird::fb_get_master_interface();
    return instance;
}

inline Firebird::IUtil* util() {
    static Firebird::IUtil* const instance = master()->getUtilInterface();
    return instance;
}

// One status for a run of calls; check() after each call that may fail.
class Status : public Firebird::CheckStatusWrapper {
public:
    Status() : CheckStatusWrapper(master()->getStatus()) {}
    ~Status() { dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    void check() {
        if (getState() & Firebird::IStatus::STATE_ERRORS) {
            char text[2048];
            const unsigned length = util()->formatStatus(text, sizeof text - 1, this);
            throw std::runtime_error(std::string(text, length < sizeof text - 1 ? length : sizeof text - 1));
        }
    }
};

template <typename T>
void release(T*& object) {
    if (object) {
        object->release();
        object = nullptr;
    }
}

// Ends a handle (detach, rollback, free, close); when that fails the handle is only released.
template <typename T, typename End>
void endQuietly(T*& object, End end) {
    if (!object)
        return;
    Status status;
    end(object, &status);
    if (status.getState() & Firebird::IStatus::STATE_ERRORS)
        release(object);
    object = nullptr;
}

inline ISC_TIMESTAMP timestamp(unsigned year, unsigned month, unsigned day, std::int64_t msecsAfterMidnight) {
    constexpr std::int64_t msecsPerDay = 86400000;
    ISC_TIMESTAMP ts;
    ts.timestamp_date = util()->encodeDate(year, month, day) + ISC_DATE(msecsAfterMidnight / msecsPerDay);
    ts.timestamp_time = ISC_TIME(msecsAfterMidnight % msecsPerDay) * 10; // units of 1/10,000 s
    return ts;
}

// A message buffer laid out by its described metadata.
class Message {
public:
    struct Slot {
        unsigned type; // SQL_* without the nullable bit
        int scale;
        unsigned length;
        unsigned offset;
        unsigned nullOffset;
    };

    Message() = default;
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
    ~Message() { release(meta_); }

    // Takes the metadata over.
    void describe(Firebird::IMessageMetadata* meta) {
        release(meta_);
        meta_ = meta;
        Status status;
        const unsigned count = meta->getCount(&status);
        slots_.clear();
        for (unsigned i = 0; i < count; ++i) {
            Slot s;
            s.type = meta->getType(&status, i) & ~1U;
            s.scale = meta->getScale(&status, i);
            s.length = meta->getLength(&status, i);
            s.offset = meta->getOffset(&status, i);
            s.nullOffset = meta->getNullOffset(&status, i);
            slots_.push_back(s);
        }
        const unsigned length = meta->getMessageLength(&status);
        status.check();
        buffer_.assign(length ? length : 1, 0);
    }

    Firebird::IMessageMetadata* metadata() const { return meta_; }
    unsigned char* data() { return buffer_.data(); }
    unsigned count() const { return unsigned(slots_.size()); }

    bool isNull(unsigned i) const {
        short flag;
        std::memcpy(&flag, buffer_.data() + slots_[i].nullOffset, sizeof flag);
        return flag != 0;
    }

    void setNull(unsigned i) { setFlag(i, -1); }

    // SMALLINT, INTEGER, BIGINT and NUMERIC: the value in units of the column's scale.
    void setInteger(unsigned i, std::int64_t value) {
        setFlag(i, 0);
        unsigned char* p = at(i);
        switch (slots_[i].type) {
        case SQL_SHORT: { const std::int16_t v = std::int16_t(value); std::memcpy(p, &v, sizeof v); break; }
        case SQL_LONG: { const std::int32_t v = std::int32_t(value); std::memcpy(p, &v, sizeof v); break; }
        default: std::memcpy(p, &value, sizeof value); break;
        }
    }

    void setText(unsigned i, const char* bytes, std::size_t length) {
        if (slots_[i].type != SQL_VARYING || length > slots_[i].length)
            throw std::runtime_error("text parameter of the wrong kind or too long");
        setFlag(i, 0);
        const std::uint16_t n = std::uint16_t(length);
        std::memcpy(at(i), &n, sizeof n);
        std::memcpy(at(i) + sizeof n, bytes, length);
    }

    void setTimestamp(unsigned i, const ISC_TIMESTAMP& value) {
        setFlag(i, 0);
        std::memcpy(at(i), &value, sizeof value);
    }

    // Reads every value of the current row the way a reader that keeps them would have to
    // (each text byte included) and folds them into a number, so nothing is optimised away.
    std::uint64_t checksum() const {
        std::uint64_t sum = 0;
        for (const Slot& s : slots_) {
            short flag;
            std::memcpy(&flag, buffer_.data() + s.nullOffset, sizeof flag);
            if (flag)
                continue;
            const unsigned char* p = buffer_.data() + s.offset;
            switch (s.type) {
            case SQL_VARYING: {
                std::uint16_t n;
                std::memcpy(&n, p, sizeof n);
                for (unsigned k = 0; k < n; ++k)
                    sum = sum * 31 + p[sizeof n + k];
                break;
            }
            case SQL_TEXT:
                for (unsigned k = 0; k < s.length; ++k)
                    sum = sum * 31 + p[k];
                break;
            case SQL_SHORT: { std::int16_t v; std::memcpy(&v, p, sizeof v); sum += std::uint64_t(v); break; }
            case SQL_LONG: { std::int32_t v; std::memcpy(&v, p, sizeof v); sum += std::uint64_t(v); break; }
            case SQL_INT64:
            case SQL_DOUBLE: { std::uint64_t v; std::memcpy(&v, p, sizeof v); sum += v; break; }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP v;
                std::memcpy(&v, p, sizeof v);
                sum += std::uint64_t(v.timestamp_date) * 864000000ULL + v.timestamp_time;
                break;
            }
            default:
                for (unsigned k = 0; k < s.length; ++k)
                    sum += p[k];
                break;
            }
        }
        return sum;
    }

private:
    unsigned char* at(unsigned i) { return buffer_.data() + slots_[i].offset; }
    void setFlag(unsigned i, short flag) { std::memcpy(buffer_.data() + slots_[i].nullOffset, &flag, sizeof flag); }

    Firebird::IMessageMetadata* meta_ = nullptr;
    std::vector<Slot> slots_;
    std::vector<unsigned char> buffer_;
};

// A parameter block (attachment, transaction) being built.
class Block {
public:
    explicit Block(unsigned kind) : builder_(util()->getXpbBuilder(&status_, kind, nullptr, 0)) { status_.check(); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() { builder_->dispose(); }

    Block& tag(unsigned char tag) {
        builder_->insertTag(&status_, tag);
        return checked();
    }
    Block& number(unsigned char tag, int value) {
        builder_->insertInt(&status_, tag, value);
        return checked();
    }
    Block& text(unsigned char tag, const char* value) {
        builder_->insertString(&status_, tag, value);
        return checked();
    }

    unsigned length() { return builder_->getBufferLength(&status_); }
    const unsigned char* bytes() { return builder_->getBuffer(&status_); }

private:
    Block& checked() {
        status_.check();
        return *this;
    }

    Status status_;
    Firebird::IXpbBuilder* builder_;
};

class Attachment {
public:
    Attachment(const std::string& database, const std::string& user, const std::string& password) {
        Block dpb(Firebird::IXpbBuilder::DPB);
        dpb.text(isc_dpb_user_name, user.c_str())
            .text(isc_dpb_password, password.c_str())
            .text(isc_dpb_lc_ctype, "UTF8")
            .number(isc_dpb_sql_dialect, 3);
        Status status;
        Firebird::IProvider* provider = master()->getDispatcher();
        attachment_ = provider->attachDatabase(&status, database.c_str(), dpb.length(), dpb.bytes());
        provider->release();
        status.check();
    }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;
    ~Attachment() {
        endQuietly(attachment_, [](Firebird::IAttachment* a, Status* status) { a->detach(status); });
    }

    Firebird::IAttachment* get() const { return attachment_; }

private:
    Firebird::IAttachment* attachment_ = nullptr;
};

// Rolled back on destruction unless committed.
class Transaction {
public:
    Transaction(const Attachment& attachment, bool readOnly, int lockTimeoutSeconds = 10) {
        Block tpb(Firebird::IXpbBuilder::TPB);
        tpb.tag(readOnly ? isc_tpb_read : isc_tpb_write)
            .tag(isc_tpb_read_committed)
            .tag(isc_tpb_rec_version)
            .tag(isc_tpb_wait)
            .number(isc_tpb_lock_timeout, lockTimeoutSeconds);
        Status status;
        transaction_ = attachment.get()->startTransaction(&status, tpb.length(), tpb.bytes());
        status.check();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction() {
        endQuietly(transaction_, [](Firebird::ITransaction* t, Status* status) { t->rollback(status); });
    }

    Firebird::ITransaction* get() const { return transaction_; }

    void commit() {
        Status status;
        transaction_->commit(&status);
        status.check();
        transaction_ = nullptr;
    }

private:
    Firebird::ITransaction* transaction_ = nullptr;
};

// Prepared once; executed or opened as often as needed, in any transaction of its attachment.
class Statement {
public:
    Statement(const Attachment& attachment, const Transaction& transaction, const char* sql) {
        Status status;
        statement_ = attachment.get()->prepare(&status, transaction.get(), unsigned(std::strlen(sql)), sql, 3,
                                               Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        status.check();
        in.describe(statement_->getInputMetadata(&status));
        status.check();
        out.describe(statement_->getOutputMetadata(&status));
        status.check();
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() {
        endQuietly(statement_, [](Firebird::IStatement* st, Status* status) { st->free(status); });
    }

    // Rows inserted, updated or deleted.
    unsigned execute(const Transaction& transaction) {
        Status status;
        statement_->execute(&status, transaction.get(), in.metadata(), in.data(), out.metadata(), out.data());
        status.check();
        const unsigned affected = unsigned(statement_->getAffectedRecords(&status));
        status.check();
        return affected;
    }

    Firebird::IStatement* get() const { return statement_; }

    Message in;
    Message out;

private:
    Firebird::IStatement* statement_ = nullptr;
};

// A result set of one execution: fetch() fills the statement's output message row by row.
class Cursor {
public:
    Cursor(Statement& statement, const Transaction& transaction) : out_(statement.out) {
        Status status;
        cursor_ = statement.get()->openCursor(&status, transaction.get(), statement.in.metadata(), statement.in.data(),
                                              out_.metadata(), 0);
        status.check();
    }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    ~Cursor() {
        endQuietly(cursor_, [](Firebird::IResultSet* c, Status* status) { c->close(status); });
    }

    bool fetch() {
        const int result = cursor_->fetchNext(&status_, out_.data());
        status_.check();
        return result == Firebird::IStatus::RESULT_OK;
    }

private:
    Message& out_;
    Status status_;
    Firebird::IResultSet* cursor_ = nullptr;
};

} // namespace fbraw
