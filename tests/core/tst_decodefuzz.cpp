/*
 * Fuzzes the decoding of connection-server answers with random, mutated and valid bodies, each
 * copied into a heap buffer of its exact size. A valid body is built by XOR-ing JSON text with the
 * key table from a random start index, compressing it with zlib and prefixing an 8-byte
 * little-endian header of start index and plain length. DecodeResponse must then either return
 * exactly the declared length, at most MaxDecodedSize, or throw EConnectionServerError with a
 * message. Valid bodies must decode back to their text. Every decoded result also goes through
 * ParseDatabaseList.
 */
#include "core/EConnectionServerError.h"
#include "core/uZVKConnection.h"

#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>
#include <cstdlib>
#include <limits>
#include <memory>
#include <zlib.h>

// Random and mutated answers of the connection server through DecodeResponse and the list
// parser. Built with AddressSanitizer: a read outside the key table (held in a buffer of exactly
// 4096 bytes) or outside the body stops the test. QV_FUZZ_SEED and QV_FUZZ_COUNT choose the
// run; the seed is printed so a failure can be repeated.
class TestDecodeFuzz : public QObject {
    Q_OBJECT

    QRandomGenerator random_;

    // Fills a buffer of the given size with uniformly random bytes from the seeded generator, so a
    // run is repeatable from its seed.
    QByteArray bytes(int size) {
        QByteArray data(size, Qt::Uninitialized);
        for (char& byte : data)
            byte = char(random_.bounded(256));
        return data;
    }

    // One call in three swaps the plausible value for a boundary: negatives, the table size and
    // its neighbour, the qint32 extremes, or MaxDecodedSize and one past it.
    qint32 edgeOr(qint32 plausible) {
        static const qint32 edges[] = {-1, 0, 1, 4095, 4096, std::numeric_limits<qint32>::min(),
                                       std::numeric_limits<qint32>::max(), TZVKConnection::MaxDecodedSize,
                                       TZVKConnection::MaxDecodedSize + 1};
        return random_.bounded(3) == 0 ? edges[random_.bounded(int(std::size(edges)))] : plausible;
    }

    // Writes the plain JSON into text so the caller can compare it with what DecodeResponse
    // returns. The XOR index wraps modulo 4096: a start of 4090 uses table bytes 4090 to 4095 and
    // then 0 onward. The compression level varies from 0 to 9. The header's second field is the
    // length of the plain text, not of the compressed stream.
    QByteArray validBody(const QByteArray& table, QByteArray* text) {
        *text = "[{\"bancos\":[{\"id\":" + QByteArray::number(random_.bounded(1000)) + ",\"host\":\"" +
                bytes(random_.bounded(40)).toHex() + "\",\"type\":\"G\",\"description\":\"Cal\\u00e7ados\"}]}]";
        const int start = random_.bounded(4096);
        QByteArray mixed = *text;
        for (qsizetype k = 0; k < mixed.size(); ++k)
            mixed[k] = char(quint8(mixed[k]) ^ quint8(table[(start + k) % 4096]));
        uLongf size = compressBound(uLong(mixed.size()));
        QByteArray stream(qsizetype(size), Qt::Uninitialized);
        compress2(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(mixed.constData()),
                  uLong(mixed.size()), random_.bounded(10));
        stream.resize(qsizetype(size));
        QByteArray head(8, Qt::Uninitialized);
        qToLittleEndian<qint32>(start, head.data());
        qToLittleEndian<qint32>(qint32(text->size()), head.data() + 4);
        return head + stream;
    }

    // Applies one mutation per call. A cut may leave fewer than the 8 header bytes, which the
    // decoder has to refuse without reading past the end.
    QByteArray mutate(QByteArray body) {
        switch (random_.bounded(5)) {
        case 0: // flip bytes
            for (int i = random_.bounded(1, 6); i > 0 && !body.isEmpty(); --i)
                body[random_.bounded(int(body.size()))] = char(random_.bounded(256));
            break;
        case 1: // cut
            body.truncate(random_.bounded(int(body.size()) + 1));
            break;
        case 2: // grow
            body += bytes(random_.bounded(64));
            break;
        case 3: // another start index
            // Start indexes from -8 to 4103 straddle both ends of the table.
            qToLittleEndian<qint32>(edgeOr(random_.bounded(-8, 4104)), body.data());
            break;
        case 4: // another length
            // Nudges the declared length by -3 to +3, or replaces it with an edge value.
            qToLittleEndian<qint32>(edgeOr(qFromLittleEndian<qint32>(body.constData() + 4) + random_.bounded(-3, 4)),
                                    body.data() + 4);
            break;
        }
        return body;
    }

private slots:
    void decodeNeverReadsOutside() {
        // Without QV_FUZZ_SEED, each run draws a fresh seed; the qInfo below prints it so the same
        // run can be repeated.
        const quint32 seed = qEnvironmentVariableIsSet("QV_FUZZ_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("QV_FUZZ_SEED"))
                                 : QRandomGenerator::global()->generate();
        const int count = qEnvironmentVariableIsSet("QV_FUZZ_COUNT") ? qEnvironmentVariableIntValue("QV_FUZZ_COUNT") : 3000;
        qInfo("QV_FUZZ_SEED=%u QV_FUZZ_COUNT=%d", seed, count);
        random_.seed(seed);

        // Exactly 4096 bytes of their own, so any read past the table is outside the allocation.
        std::unique_ptr<char[]> tableMemory(new char[TZVKConnection::KeyTableSize]);
        const QByteArray random = bytes(TZVKConnection::KeyTableSize);
        std::copy(random.begin(), random.end(), tableMemory.get());
        const QByteArray table = QByteArray::fromRawData(tableMemory.get(), TZVKConnection::KeyTableSize);

        int decoded = 0;
        for (int round = 0; round < count; ++round) {
            QByteArray text;
            const int kind = random_.bounded(3);
            const QByteArray valid = validBody(table, &text);
            // Kind 0 is pure noise of up to 63 bytes, kind 1 a mutated valid body, and kind 2 a
            // valid body that must decode.
            const QByteArray body = kind == 0 ? bytes(random_.bounded(64)) : kind == 1 ? mutate(valid) : valid;
            // The body in a buffer of its own size too.
            std::unique_ptr<char[]> bodyMemory(new char[std::size_t(std::max<qsizetype>(body.size(), 1))]);
            std::copy(body.begin(), body.end(), bodyMemory.get());
            const QByteArray exact = QByteArray::fromRawData(bodyMemory.get(), body.size());
            try {
                const QByteArray result = TZVKConnection::DecodeResponse(exact, table);
                ++decoded;
                // Any accepted body yields exactly the length its header declares.
                QCOMPARE(result.size(), qsizetype(qFromLittleEndian<qint32>(exact.constData() + 4)));
                QVERIFY(result.size() <= TZVKConnection::MaxDecodedSize);
                if (kind == 2)
                    QCOMPARE(result, text);
                // A decoded body need not be a valid list. Parse refusals are expected and
                // swallowed; only reads outside the buffers matter here.
                try {
                    TZVKConnection::ParseDatabaseList(result);
                } catch (const EConnectionServerError&) {
                }
            } catch (const EConnectionServerError& refused) {
                // Only mutated or random bodies may be refused, and each refusal has to say why.
                QVERIFY2(kind != 2, qPrintable(refused.text()));
                QVERIFY(!refused.text().isEmpty());
            }
        }
        // Guards against a decoder that refuses everything, which would pass every round
        // unchecked.
        QVERIFY(decoded > 0);
    }
};

QTEST_GUILESS_MAIN(TestDecodeFuzz)
#include "tst_decodefuzz.moc"
