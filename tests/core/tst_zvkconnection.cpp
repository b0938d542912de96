/*
 * Tests the client for the connection server: host parsing, database-type letters, database lists
 * and their lookups, the decoder for encoded responses, loading the key table, and fetching lists
 * from local peer servers over HTTP and HTTPS. The helpers at the top build encoded response
 * bodies independently of the client, so decoder tests compare two separate implementations. Peer
 * objects start helper server processes on local ports, and the tests point a client at them with
 * configure. The last test reads each thread's blocked-signal mask from /proc to check the
 * client's keep-alive thread.
 */
#include "ConnectionServerPeer.h"
#include "LocalPeer.h"
#include "core/EConnectionServerError.h"
#include "core/uZVKConnection.h"
#include "net/HttpClient.h"
#include "utils/TerminationSignalMask.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <csignal>
#include <pthread.h>
#include <zlib.h>

namespace {

// Fills a key table of the client's table size with fresh random bytes on every call, so no test
// depends on particular key values.
QByteArray randomTable() {
    QByteArray table(TZVKConnection::KeyTableSize, Qt::Uninitialized);
    for (char& byte : table)
        byte = char(QRandomGenerator::global()->bounded(256));
    return table;
}

QByteArray compressed(const QByteArray& data) {
    // compressBound gives the worst-case output size for the input length, so the buffer is big
    // enough before compress2 writes the real size back into size.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
              uLong(data.size()), 6);
    // Shrinks the buffer to the byte count compress2 reported. The return code of compress2 is not
    // checked, so these tests rely on it succeeding.
    out.resize(qsizetype(size));
    return out;
}

// Builds the 8-byte header of an encoded body: the start index in the first four bytes and the
// plain length in the next four, both little-endian.
QByteArray header(qint32 start, qint32 length) {
    QByteArray bytes(8, Qt::Uninitialized);
    qToLittleEndian<qint32>(start, bytes.data());
    qToLittleEndian<qint32>(length, bytes.data() + 4);
    return bytes;
}

// The encoding the server applies, written out independently of the client's decoder.
QByteArray encode(const QByteArray& text, const QByteArray& table, int start) {
    QByteArray mixed = text;
    for (qsizetype k = 0; k < mixed.size(); ++k)
        mixed[k] = char(quint8(mixed[k]) ^ quint8(table[(start + k) % 4096]));
    // The header carries the length of the unmixed text, and the mixed bytes are then
    // zlib-compressed behind it.
    return header(start, qint32(text.size())) + compressed(mixed);
}

// SigBlk of every thread of this process, by thread id.
QHash<QString, quint64> threadMasks() {
    QHash<QString, quint64> masks;
    // Each entry under /proc/self/task is one thread of this process, named by its thread id.
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
        // A thread can end between the directory listing and this open, so an unreadable status
        // file is skipped.
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("SigBlk:"))
                masks.insert(task, line.mid(7).trimmed().toULongLong(nullptr, 16));
    }
    return masks;
}

// Three companies in server order: A with four databases, Vazia with none, and B with one.
// Database 3 has type letter Z, which counts as G, and the parent fields link 2 and 3 to 1 and 4
// to 3.
const QByteArray twoCompanies =
    R"([{"nome":"A","bancos":[{"id":1,"host":"srv:/a.fdb","password":"pa","type":"G","description":"Matriz","parent":0},
                               {"id":2,"host":"srv:/cat-a.fdb","password":"pc","type":"C","description":"Catálogo A","parent":1},
                               {"id":3,"host":"srv:/a2.fdb","password":"pa2","type":"Z","description":"Matriz 2","parent":1},
                               {"id":4,"host":"srv:/xml.fdb","password":"px","type":"X","description":"XML","parent":3}]},
        {"nome":"Vazia","bancos":[]},
        {"nome":"B","bancos":[{"id":5,"host":"srv:/b.fdb","password":"pb","type":"G","description":"Filial","parent":0}]}])";

} // namespace

// Each slot is a Qt Test function, and the _data slots feed it rows. companies_ is the list the
// ConnectionServerPeer serves: one company whose databases take type, host, password, description,
// id and parent in that order (a G database with id 1 and parent 0, and a C database with id 2 and
// parent 1).
class TestZvkConnection : public QObject {
    Q_OBJECT

    QList<ServerCompany> companies_{
        {{QStringLiteral("G"), QStringLiteral("srv:/dados/matriz.fdb"), QStringLiteral("s1"),
          QStringLiteral("Calçados Serra Azul - Matriz"), 1, 0},
         {QStringLiteral("C"), QStringLiteral("srv:/dados/catalogo.fdb"), QStringLiteral("s2"), QStringLiteral("Catálogo"),
          2, 1}}};

    // Gives the client the peer's address, its account and its key table, which it needs to
    // authenticate and then decode the encoded list. Tests can then override single settings.
    static void configure(TZVKConnection& client, const ConnectionServerPeer& peer) {
        client.SetHost(peer.host());
        client.SetServerCredentials(peer.user(), peer.password());
        client.SetResponseKeyTable(peer.keyTable());
    }

private slots:
    void hostParsing_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("baseUrl");
        // A missing, non-numeric, empty or out-of-range port all fall back to 8080.
        QTest::newRow("no colon") << "srv" << "srv" << 8080 << "http://srv:8080";
        QTest::newRow("port") << "srv:3050" << "srv" << 3050 << "http://srv:3050";
        QTest::newRow("port not a number") << "srv:abc" << "srv" << 8080 << "http://srv:8080";
        QTest::newRow("empty port") << "srv:" << "srv" << 8080 << "http://srv:8080";
        QTest::newRow("port out of range") << "srv:70000" << "srv" << 8080 << "http://srv:8080";
        // Brackets are removed from an IPv6 host name and put back in the base URL.
        QTest::newRow("IPv6 with port") << "[::1]:8081" << "::1" << 8081 << "http://[::1]:8081";
        QTest::newRow("IPv6 without port") << "[::1]" << "::1" << 8080 << "http://[::1]:8080";
        QTest::newRow("blanks around") << "  127.0.0.5:9000 " << "127.0.0.5" << 9000 << "http://127.0.0.5:9000";
        // A scheme prefix is matched without regard to case and written in lower case, and a
        // trailing slash is dropped. An empty host gives an empty base URL, not a default one.
        QTest::newRow("http scheme") << "http://srv:81" << "srv" << 81 << "http://srv:81";
        QTest::newRow("https scheme") << "https://srv" << "srv" << 8080 << "https://srv:8080";
        QTest::newRow("https with port and slash") << "HTTPS://srv:8443/" << "srv" << 8443 << "https://srv:8443";
        QTest::newRow("empty") << "" << "" << 8080 << "";
    }

    void hostParsing() {
        QFETCH(QString, host);
        QFETCH(QString, name);
        QFETCH(int, port);
        QFETCH(QString, baseUrl);
        TZVKConnection client;
        client.SetHost(host);
        // Host() returns the text exactly as it was set, blanks included, while the parsed parts
        // are trimmed.
        QCOMPARE(client.Host(), host);
        QCOMPARE(client.HostName(), name);
        QCOMPARE(client.Port(), port);
        QCOMPARE(client.BaseUrl(), baseUrl);
    }

    void constructionState() {
        TZVKConnection client;
        QCOMPARE(client.Sistema(), TZVKSistema::ZVK);
        QCOMPARE(TZVKConnection::SistemaCode(TZVKSistema::ZVK), 5);
        QCOMPARE(TZVKConnection::SistemaCode(TZVKSistema::ZVKWeb), 8);
        QCOMPARE(TZVKConnection::SistemaCode(TZVKSistema::ZVKMobile), 7);
        QCOMPARE(TZVKConnection::SistemaCode(TZVKSistema::ZVKPdv), 6);
        // A new client encrypts by default and counts as offline until a fetch succeeds.
        QVERIFY(client.Encrypt());
        QVERIFY(client.Offline());
        QCOMPARE(client.CompanyCount(), 0);
        QCOMPARE(client.SelectedDatabase(), nullptr);
    }

    void typeLetters_data() {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<int>("type");
        // The position of each letter in this list is the enum value it must map to, from G = 0
        // through X = 5.
        const QStringList letters{"G", "A", "O", "C", "F", "X"};
        for (int i = 0; i < letters.size(); ++i)
            QTest::newRow(qPrintable(letters[i])) << letters[i] << i;
        QTest::newRow("Z counts as G") << "Z" << 0;
        // Any text other than these six single upper-case letters maps to 0, the G value,
        // including lower case, empty and two-letter input.
        QTest::newRow("lower case c is not C") << "c" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("two letters") << "CG" << 0;
    }

    void typeLetters() {
        QFETCH(QString, letter);
        QFETCH(int, type);
        QCOMPARE(int(TZVKConnection::TypeOfLetter(letter)), type);
    }

    void databasesOfType_data() {
        QTest::addColumn<int>("company");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("parent");
        QTest::addColumn<bool>("retry");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("firstId");
        // With parent 0, both database 1 (type G) and database 3 (type Z, read as G) match, in
        // list order.
        QTest::newRow("G of any parent, Z among them") << 0 << "G" << 0 << false << QList<int>{1, 3} << 1;
        QTest::newRow("G whose parent is 1") << 0 << "G" << 1 << false << QList<int>{3} << 3;
        // Parent 0 and any negative parent both accept every parent. Parent 1 narrows company A to
        // database 3 alone.
        QTest::newRow("negative parent accepts all") << 0 << "G" << -1 << false << QList<int>{1, 3} << 1;
        QTest::newRow("C of parent 1") << 0 << "C" << 1 << false << QList<int>{2} << 2;
        QTest::newRow("no C of parent 3") << 0 << "C" << 3 << false << QList<int>{} << 0;
        // With retry, a lookup that finds nothing for parent 3 repeats with any parent and returns
        // database 2, the only C in company A.
        QTest::newRow("retry with any parent") << 0 << "C" << 3 << true << QList<int>{} << 2;
        // An empty company yields null even with retry, and the test reads that as id 0.
        QTest::newRow("company without databases") << 1 << "G" << 0 << true << QList<int>{} << 0;
        QTest::newRow("second company") << 2 << "G" << 0 << false << QList<int>{5} << 5;
    }

    void databasesOfType() {
        QFETCH(int, company);
        QFETCH(QString, type);
        QFETCH(int, parent);
        QFETCH(bool, retry);
        QFETCH(QList<int>, ids);
        QFETCH(int, firstId);
        // The parse keeps the empty company, so the three indexes in the rows line up with the
        // list's order.
        const auto companies = TZVKConnection::ParseDatabaseList(twoCompanies);
        QCOMPARE(int(companies.size()), 3);
        const TCompanyInfo& info = *companies.at(std::size_t(company));
        QList<int> found;
        for (const TDatabaseInfo* database : TZVKConnection::DatabasesOfType(info, TZVKConnection::TypeOfLetter(type), parent)) {
            found << database->id;
            // Each parsed database points back at the company object that owns it.
            QCOMPARE(database->company, &info);
        }
        QCOMPARE(found, ids);
        // The first-of-type lookup must agree with the first id of the full list, except when
        // retry widens the search.
        const TDatabaseInfo* first = TZVKConnection::FirstDatabaseOfType(info, TZVKConnection::TypeOfLetter(type), parent, retry);
        QCOMPARE(first ? first->id : 0, firstId);
    }

    // The dialog lists the databases of that type of every company, in server order.
    void selectDatabase_data() {
        // answer is what the dialog callback returns (1 accepts, 2 cancels), chosen is the index
        // it writes back, and result is what SelectDatabase is expected to return.
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("selected");
        QTest::newRow("enter on the preselected entry") << 1 << 0 << 1 << "Matriz";
        QTest::newRow("enter on another company's") << 1 << 2 << 1 << "Filial";
        QTest::newRow("cancel") << 2 << 1 << 2 << "";
    }

    void selectDatabase() {
        QFETCH(int, answer);
        QFETCH(int, chosen);
        QFETCH(int, result);
        QFETCH(QString, selected);
        QTemporaryDir dir;
        QFile list(dir.filePath(QStringLiteral("list.json")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(twoCompanies);
        list.close();
        // The peer serves the list file unencoded, so the client is set not to encrypt.
        LocalPeer peer(QStringLiteral("connection_server_peer.py"),
                       {QStringLiteral("--list"), list.fileName(), QStringLiteral("--mode"), QStringLiteral("plain")});
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        TZVKConnection client;
        client.SetEncrypt(false);
        client.SetHost(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
        client.FetchDatabaseList();
        QVERIFY2(client.LastError().isEmpty(), qPrintable(client.LastError()));

        QStringList shown;
        int preselected = -2;
        // The callback replaces the selection dialog. It records the descriptions and the index it
        // is offered, then writes the chosen index and returns the answer.
        TZVKConnection::SetSelectionDialog([&](const QStringList& descriptions, int& index) {
            shown = descriptions;
            preselected = index;
            index = chosen;
            return answer;
        });
        const int got = client.SelectDatabase(TDatabaseType::G);
        // The callback is set for every client, so it is cleared right after the call and before
        // any comparison can return early.
        TZVKConnection::SetSelectionDialog({});

        // The G-type databases of all companies, in server order: Matriz (1), Matriz 2 (3, type Z)
        // and Filial (5). The index offered first is 0.
        QCOMPARE(shown, (QStringList{"Matriz", "Matriz 2", "Filial"}));
        QCOMPARE(preselected, 0);
        QCOMPARE(got, result);
        // On cancel nothing is selected, so the pointer is null and the expected description is
        // empty.
        QCOMPARE(client.SelectedDatabase() ? client.SelectedDatabase()->description : QString(), selected);
    }

    void decodeResponse_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        // One random table is shared by every row. The table column is added last, so it is the
        // fourth value in each row.
        const QByteArray table = randomTable();
        QTest::addColumn<QByteArray>("table");
        const QByteArray json = R"([{"bancos":[{"id":1,"type":"G","host":"h"}]}])";
        // Holds a single byte above 127 in the middle of the text, to check that the decoder
        // returns the bytes unchanged.
        const QByteArray latin1 = QByteArray("[{\"bancos\":[{\"description\":\"Cal\xe7") + "ados\"}]}]";
        const QByteArray good = encode(json, table, 17);
        QTest::newRow("start 0") << encode(json, table, 0) << json << "" << table;
        // Start 4090 with a text longer than six bytes crosses index 4095 and wraps to 0. The next
        // row starts at 4095 itself.
        QTest::newRow("wraps past 4095") << encode(json, table, 4090) << json << "" << table;
        QTest::newRow("8-bit text") << encode(latin1, table, 4095) << latin1 << "" << table;
        // With a declared length of 0, a body made of the header alone decodes to empty text and
        // needs no zlib stream.
        QTest::newRow("nothing after the header") << header(0, 0) << QByteArray("") << "" << table;
        // A start index is only accepted in the range 0 to 4095, so both 4096 and -1 are refused.
        // Each error column holds a fragment that the refusal text must contain.
        QTest::newRow("start index 4096") << header(4096, 0) + compressed({}) << QByteArray() << "índice inicial 4096"
                                          << table;
        QTest::newRow("negative start index") << header(-1, 2) + compressed("ab") << QByteArray() << "índice inicial -1"
                                              << table;
        QTest::newRow("negative length") << header(0, -5) + compressed("ab") << QByteArray() << "negativo" << table;
        // The header promises one byte more than the compressed stream holds, and the truncated
        // row cuts the stream in half. Both end in the same short-stream refusal.
        QTest::newRow("length beyond the stream") << header(3, qint32(json.size() + 1)) + good.mid(8) << QByteArray()
                                                  << "mas o fluxo dá só" << table;
        QTest::newRow("truncated stream") << good.left(8 + (good.size() - 8) / 2) << QByteArray() << "mas o fluxo dá só"
                                          << table;
        QTest::newRow("not zlib") << header(0, 4) + QByteArray("plain text") << QByteArray() << "fluxo zlib inválido"
                                  << table;
        QTest::newRow("shorter than the header") << QByteArray("\x01\x02\x03", 3) << QByteArray() << "menos que o cabeçalho"
                                                 << table;
        // A declared length one byte over MaxDecodedSize is refused even though the stream behind
        // it holds only one byte.
        QTest::newRow("over the size cap") << header(0, TZVKConnection::MaxDecodedSize + 1) + compressed("x")
                                           << QByteArray() << "limite de 16 MiB" << table;
        // A correct body still fails when the table is empty or one byte short of 4096.
        QTest::newRow("no key table") << good << QByteArray() << "tabela de chaves" << QByteArray();
        QTest::newRow("key table too short") << good << QByteArray() << "tabela de chaves" << table.left(4095);
    }

    void decodeResponse() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        QFETCH(QByteArray, table);
        // A row passes either by decoding to exactly its text while expecting no error, or by
        // throwing a refusal whose text contains its error fragment.
        try {
            const QByteArray decoded = TZVKConnection::DecodeResponse(body, table);
            QVERIFY2(error.isEmpty(), "decoded a body it should have refused");
            QCOMPARE(decoded, text);
        } catch (const EConnectionServerError& refused) {
            QVERIFY2(!error.isEmpty() && refused.text().contains(error), qPrintable(refused.text()));
        }
    }

    // A zlib bomb whose header stays under the cap inflates no more than the header says.
    void inflatesNoMoreThanAnnounced() {
        const QByteArray table = randomTable();
        // Eight MiB of zeros compress to a small stream that would inflate far past the 100 bytes
        // the header announces.
        const QByteArray zeros(8 * 1024 * 1024, '\0');
        const QByteArray decoded = TZVKConnection::DecodeResponse(header(0, 100) + compressed(zeros), table);
        QCOMPARE(decoded.size(), 100);
        // Zeros XORed with the table from index 0 give back the table itself, so the 100 decoded
        // bytes must equal its first 100 bytes.
        QCOMPARE(decoded, table.left(100));
    }

    void keyTableFile_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("error");
        QTest::newRow("4096 bytes") << 4096 << "";
        QTest::newRow("4095 bytes") << 4095 << "exatamente 4096 bytes";
        QTest::newRow("4097 bytes") << 4097 << "exatamente 4096 bytes";
        QTest::newRow("empty") << 0 << "exatamente 4096 bytes";
        // A size of -1 means no file is written, so the load fails on reading rather than on the
        // size check.
        QTest::newRow("missing") << -1 << "Não foi possível ler a tabela de chaves";
    }

    void keyTableFile() {
        QFETCH(int, size);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tabela.key"));
        // QByteArray(size, 'k') writes size bytes, so the 4096-byte row is the only one that
        // loads.
        if (size >= 0) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(size, 'k'));
        }
        try {
            QCOMPARE(TZVKConnection::LoadResponseKeyTable(path).size(), 4096);
            QVERIFY(error.isEmpty());
        } catch (const EConnectionServerError& refused) {
            QVERIFY2(!error.isEmpty() && refused.text().contains(error), qPrintable(refused.text()));
        }
    }

    // Every way the server can fail leaves no company, Offline set and a reason naming the server.
    void fetchFromPeer_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("error");
        // The enum values are stored as plain ints, so fetchFromPeer tests 1, 2 and 3 for
        // WrongPassword, SiblingSystem and Plain.
        enum { Standard, WrongPassword, SiblingSystem, Plain };
        QTest::newRow("encoded list") << QStringList{} << int(Standard) << "";
        QTest::newRow("encoded 8-bit list") << QStringList{"--encoding", "cp1252"} << int(Standard) << "";
        QTest::newRow("plain JSON, not encrypted") << QStringList{"--mode", "plain"} << int(Plain) << "";
        // An unencoded reply to a client that expects encoding is refused as an invalid reply, not
        // parsed as JSON.
        QTest::newRow("plain JSON when encoded is expected")
            << QStringList{"--mode", "plain"} << int(Standard) << "Resposta inválida do servidor de conexões";
        QTest::newRow("bad start index") << QStringList{"--mode", "bad-index"} << int(Standard) << "índice inicial 4096";
        QTest::newRow("negative length") << QStringList{"--mode", "negative-length"} << int(Standard) << "negativo";
        QTest::newRow("truncated stream") << QStringList{"--mode", "truncated"} << int(Standard) << "mas o fluxo dá só";
        QTest::newRow("length beyond the data") << QStringList{"--mode", "long-length"} << int(Standard)
                                                << "mas o fluxo dá só";
        QTest::newRow("zlib bomb") << QStringList{"--mode", "bomb"} << int(Standard) << "limite de 16 MiB";
        QTest::newRow("not JSON") << QStringList{"--mode", "not-json"} << int(Standard) << "não é JSON";
        // A wrong password gets an HTTP 401, and the error includes the status line.
        QTest::newRow("wrong password") << QStringList{} << int(WrongPassword) << "recusou as credenciais (HTTP/1.1 401";
        // Switching the client to another system code makes the peer refuse the credentials, just
        // as a wrong password does.
        QTest::newRow("another system of the suite sends no account")
            << QStringList{} << int(SiblingSystem) << "recusou as credenciais";
    }

    void fetchFromPeer() {
        QFETCH(QStringList, arguments);
        QFETCH(int, setting);
        QFETCH(QString, error);
        ConnectionServerPeer peer(companies_, arguments);
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        TZVKConnection client;
        configure(client, peer);
        // The password gets one character appended, so the peer receives the right user with a
        // wrong password.
        if (setting == 1)
            client.SetServerCredentials(peer.user(), peer.password() + QLatin1Char('x'));
        if (setting == 2)
            client.SetSistema(TZVKSistema::ZVKMobile);
        if (setting == 3)
            client.SetEncrypt(false);

        client.FetchDatabaseList();

        // Each failure must name the peer's host, put the client offline and leave no companies.
        if (!error.isEmpty()) {
            QVERIFY2(client.LastError().contains(error), qPrintable(client.LastError()));
            QVERIFY2(client.LastError().contains(peer.host()), qPrintable(client.LastError()));
            QVERIFY(client.Offline());
            QCOMPARE(client.CompanyCount(), 0);
            return;
        }
        // On success the single company from companies_ comes back with both databases, and their
        // fields map one to one.
        QVERIFY2(client.LastError().isEmpty(), qPrintable(client.LastError()));
        QVERIFY(!client.Offline());
        QCOMPARE(client.CompanyCount(), 1);
        const TCompanyInfo& company = client.Company(0);
        QCOMPARE(int(company.databases.size()), 2);
        const TDatabaseInfo& main = *company.databases[0];
        QCOMPARE(main.description, QStringLiteral("Calçados Serra Azul - Matriz"));
        QCOMPARE(main.host, QStringLiteral("srv:/dados/matriz.fdb"));
        QCOMPARE(main.password, QStringLiteral("s1"));
        QCOMPARE(main.type, TDatabaseType::G);
        QCOMPARE(company.databases[1]->type, TDatabaseType::C);
        QCOMPARE(company.databases[1]->parent, 1);
        QCOMPARE(company.databases[1]->id, 2);
    }

    // A failed fetch after a good one leaves nothing of the old list behind.
    void failedFetchEmptiesTheList() {
        ConnectionServerPeer peer(companies_);
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        TZVKConnection client;
        configure(client, peer);
        client.FetchDatabaseList();
        QCOMPARE(client.CompanyCount(), 1);
        // Stopping the peer makes the second fetch fail to connect, which is checked even though
        // the first fetch loaded a company.
        peer.stop();
        client.FetchDatabaseList();
        // The error starts with the connection-failure text that names the host.
        QVERIFY2(client.LastError().startsWith(
                     QStringLiteral("Não foi possível conectar ao servidor de conexões %1").arg(peer.host())),
                 qPrintable(client.LastError()));
        QVERIFY(client.Offline());
    }

    // A server that accepts the connection and never answers is given up within 6 s.
    void silentServer() {
        // In silent mode the peer accepts connections and never replies.
        LocalPeer silent(QStringLiteral("connection_server_peer.py"), {QStringLiteral("--mode"), QStringLiteral("silent")});
        QVERIFY2(silent.isRunning(), qPrintable(silent.error()));
        TZVKConnection client;
        client.SetHost(QStringLiteral("127.0.0.1:%1").arg(silent.port()));
        // Only a key table is set, without credentials, because no reply ever arrives to be
        // checked.
        client.SetResponseKeyTable(randomTable());
        QElapsedTimer timer;
        timer.start();
        client.FetchDatabaseList();
        // The fetch must give up in under 6 s with the exact 5-second timeout message, so the
        // timeout path, not a connection error, produced it.
        QVERIFY2(timer.elapsed() < 6000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(client.LastError(),
                 QStringLiteral("O servidor de conexões 127.0.0.1:%1 não respondeu em 5 segundos.").arg(silent.port()));
    }

    // Redirected to another host, the client does not take its account along.
    void redirectKeepsTheAccountHome() {
        ConnectionServerPeer target(companies_);
        QVERIFY2(target.isRunning(), qPrintable(target.error()));
        // The redirect target names the host localhost, with the target peer's port and the list
        // path.
        const QString elsewhere =
            QStringLiteral("http://localhost:%1/services/rest/TAccessMethods/ListDatabases").arg(target.port());
        ConnectionServerPeer redirecting(companies_, {QStringLiteral("--mode"), QStringLiteral("redirect"),
                                                      QStringLiteral("--redirect-to"), elsewhere});
        QVERIFY2(redirecting.isRunning(), qPrintable(redirecting.error()));
        TZVKConnection client;
        configure(client, redirecting);

        client.FetchDatabaseList();

        // The redirected fetch ends with the credentials-refused error.
        QVERIFY2(client.LastError().contains(QStringLiteral("recusou as credenciais")), qPrintable(client.LastError()));
        HttpClient http;
        // The target peer reports its last request on /last-request as JSON, which shows what the
        // client sent after following the redirect.
        const QJsonObject last =
            QJsonDocument::fromJson(http.get(QStringLiteral("http://127.0.0.1:%1/last-request").arg(target.port())).body)
                .object();
        QCOMPARE(last.value(QStringLiteral("path")).toString(),
                 QStringLiteral("/services/rest/TAccessMethods/ListDatabases"));
        // The redirected request reached the list path with no authorization, so the account was
        // not sent on to the new host.
        QCOMPARE(last.value(QStringLiteral("authorization")).toBool(), false);
    }

    void httpsServer_data() {
        QTest::addColumn<bool>("trustTestCa");
        QTest::addColumn<QString>("error");
        // Without the test authority the TLS handshake fails, and the error starts with the
        // connection-failure text.
        QTest::newRow("certificate the system does not trust") << false << "Não foi possível conectar ao servidor";
        QTest::newRow("authority added") << true << "";
    }

    void httpsServer() {
        QFETCH(bool, trustTestCa);
        QFETCH(QString, error);
        QTemporaryDir certs;
        // Creates a test authority and a server certificate with key in the temporary directory,
        // and the peer serves HTTPS with them.
        QVERIFY(LocalPeer::makeTestCa(certs.path(), QStringLiteral("zvk")));
        ConnectionServerPeer peer(companies_, {QStringLiteral("--cert"), certs.filePath(QStringLiteral("zvk-server.pem")),
                                               QStringLiteral("--key"), certs.filePath(QStringLiteral("zvk-server.key"))});
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        TZVKConnection client;
        configure(client, peer);
        client.SetHost(QStringLiteral("https://") + peer.host());
        // The authority's file is added to the certificates the client trusts, and the handshake
        // then succeeds.
        if (trustTestCa)
            client.SetExtraCaFile(certs.filePath(QStringLiteral("zvk-ca.pem")));
        client.FetchDatabaseList();
        if (error.isEmpty()) {
            QVERIFY2(client.LastError().isEmpty(), qPrintable(client.LastError()));
            QCOMPARE(client.CompanyCount(), 1);
        } else {
            QVERIFY2(client.LastError().startsWith(error), qPrintable(client.LastError()));
            QCOMPARE(client.CompanyCount(), 0);
        }
    }

    // The keep-alive thread never takes a termination signal, whatever the creator's mask, and
    // ends at once when told, not after its interval.
    void keepAliveThread() {
        // Unblocks the termination signals in the test thread first. A new thread inherits its
        // creator's mask, so it would receive these signals unless it blocks them itself.
        sigset_t set = TerminationSignalSet();
        sigset_t previous;
        pthread_sigmask(SIG_UNBLOCK, &set, &previous);
        // The masks before and after construction show which thread the client started.
        const auto before = threadMasks();
        auto client = std::make_unique<TZVKConnection>();
        const auto after = threadMasks();
        // Puts back the test thread's own mask once the new thread exists, so later tests run as
        // before.
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        QStringList started;
        for (auto it = after.begin(); it != after.end(); ++it)
            if (!before.contains(it.key()))
                started << it.key();
        // Constructing the client must start exactly one thread.
        QCOMPARE(started.size(), 1);
        const quint64 mask = after.value(started.first());
        // Bit signal - 1 of SigBlk is set when that signal is blocked. SIGTERM, SIGINT and SIGHUP
        // must all be blocked in the new thread.
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            QVERIFY2((mask >> (signal - 1)) & 1U, qPrintable(QString::number(signal)));

        // The thread should be in its sleep by now, so destruction has to wake it rather than wait
        // out the interval.
        QTest::qWait(50); // inside its sleep
        QElapsedTimer timer;
        timer.start();
        // Destroying the client must take under a second, and the thread must no longer appear
        // under /proc.
        client.reset();
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!threadMasks().contains(started.first()));
    }
};

// Runs the tests without a GUI application object. The moc include after it is needed because the
// Q_OBJECT class lives in this .cpp file.
QTEST_GUILESS_MAIN(TestZvkConnection)
#include "tst_zvkconnection.moc"
