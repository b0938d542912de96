// The e-mail window against a customer register of 10,000 rows, and the SMTP route against a
// local TLS server:
//   - opening the window (goal under 1 s), against creating a bare QTextEdit window;
//   - AddAllWithEmail over the 10,000 customers (goal under 2 s), against the same query read
//     into a list directly;
//   - 100 messages with a 1 MB attachment over TLS through the route (goal at least 5 a second),
//     against the same messages, built once, sent by a plain libcurl loop (goal within 1.2x).
// Offscreen; the server is tests/peers/smtp_peer.py on 127.0.0.1.

#include "QtBenchmarkMain.h"
#include "LocalPeer.h"
#include "common/ScriptedMessages.h"
#include "common/SistemaFolder.h"
#include "common/TestDatabase.h"
#include "core/UGlobal.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "mail/FEnviarEmailPadrao.h"
#include "mail/MailMessage.h"
#include "mail/RecipientList.h"
#include "mail/RecipientSources.h"
#include "mail/SmtpRoute.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <memory>

namespace {

// The fill script inserts this many customers and leaves the e-mail null for every tenth one, so a
// full AddAllWithEmail must yield 10,000 − 1,000 = 9,000 recipients.
constexpr int customers = 10000;
// One recipient address is built per message, so a route run sends 100 messages and the curl loop
// makes 100 transfers.
constexpr int messages = 100;

// Shared by the three database benchmarks through site(); db and folder are constructed before the
// constructor body runs, so the database file exists when isql fills it.
struct Register {
    Register() {
        // Filled by isql before the program's first connection: the engine opens a file once.
        TestDatabase::runIsql(
            db.filePath(),
            QStringLiteral(
                "set term ^ ;\n"
                "execute block as\n"
                "declare i integer = 1;\n"
                "begin\n"
                "  while (i <= %1) do begin\n"
                "    insert into CLIENTE (COD_CL, NOME_CL, EMAIL_CL) values (:i, 'Cliente ' || :i,\n"
                "      iif(mod(:i, 10) = 0, null, 'Cliente' || :i || '@Exemplo.test'));\n"
                "    i = i + 1;\n"
                "  end\n"
                "end^\n"
                "set term ; ^\n"
                "commit;\n")
                .arg(customers));
        // The station's folder is written and its connections opened only after the fill, so the
        // program never sees the file half-filled.
        folder.writeStandard(db.connectionString());
        sistema = folder.build();
        sistema->CreateConnections();
        sistema->ConfigureConnections();
    }
    TestDatabase db;
    SistemaFolder folder;
    std::unique_ptr<TSistema> sistema;
    ScriptedMessages boxes;
};

// Function-local static: the register is filled on the first benchmark that asks for it and kept
// for the rest of the process.
Register& site() {
    static Register instance;
    return instance;
}

// Each iteration builds a window on a fresh stack owner and shows it; processEvents lets the
// events queued by show run inside the timed iteration.
void BM_OpenWindow(benchmark::State& state) {
    Register& r = site();
    for (auto _ : state) {
        QWidget owner;
        auto* window = new TfrmEnviarEmailPadrao(&owner, *r.sistema);
        window->show();
        QCoreApplication::processEvents();
    }
    // A constant counter printed beside the time for comparison; nothing here checks it.
    state.counters["goal_ms"] = 1000;
}

// Baseline for BM_OpenWindow: a QTextEdit parented to the owner but flagged as its own top-level
// window, so it is shown the same way and deleted with the owner.
void BM_OpenBareEditorWindow(benchmark::State& state) {
    for (auto _ : state) {
        QWidget owner;
        auto* edit = new QTextEdit(&owner);
        edit->setWindowFlag(Qt::Window);
        edit->show();
        QCoreApplication::processEvents();
    }
}

// One window serves every iteration; only AddAllWithEmail is timed, while the count check and the
// clearing are paused so each iteration starts from an empty list.
void BM_AddAllWithEmail(benchmark::State& state) {
    Register& r = site();
    QWidget owner;
    auto* window = new TfrmEnviarEmailPadrao(&owner, *r.sistema);
    window->show();
    for (auto _ : state) {
        window->AddAllWithEmail(RecipientSources::Cliente);
        state.PauseTiming();
        if (window->recipients().count() != customers - customers / 10)
            state.SkipWithError("unexpected number of recipients");
        window->recipients().clear();
        state.ResumeTiming();
    }
    state.counters["goal_ms"] = 2000;
}

// Baseline: the same customer query read straight into a string list on the main connection, with
// no window or recipient list.
void BM_QueryEmailsDirectly(benchmark::State& state) {
    Register& r = site();
    for (auto _ : state) {
        QStringList emails =
            RecipientSources::AllEmails(*r.sistema->MainConnection(), RecipientSources::Cliente);
        benchmark::DoNotOptimize(emails);
    }
}

// --- SMTP ------------------------------------------------------------------------------------

struct Mailing {
    // Built once: makes a test CA, then starts the SMTP peer in TLS mode with that certificate and
    // login, writing each received message into out.
    Mailing() {
        LocalPeer::makeTestCa(certs.path(), QStringLiteral("bench"));
        peer = std::make_unique<LocalPeer>(
            QStringLiteral("smtp_peer.py"),
            QStringList{QStringLiteral("--out"), out.path(), QStringLiteral("--mode"), QStringLiteral("tls"),
                        QStringLiteral("--cert"), certs.filePath(QStringLiteral("bench-server.pem")),
                        QStringLiteral("--key"), certs.filePath(QStringLiteral("bench-server.key")),
                        QStringLiteral("--user"), QStringLiteral("loja@quorvel.test"),
                        QStringLiteral("--password"), QStringLiteral("segredo")});
        // A 1 MiB attachment filled from its index, so its bytes are not all equal.
        attachment = QDir(files.path()).filePath(QStringLiteral("relatorio.pdf"));
        QFile f(attachment);
        f.open(QIODevice::WriteOnly);
        QByteArray block(1024 * 1024, '\0');
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = char((i * 7919) & 0xff);
        f.write(block);
        f.close();
        // The route's settings come from key=value lines on the peer's port; the password is not
        // among them and is handed to SmtpRoute separately.
        settings = SmtpSettings::fromGroup(
            {QStringLiteral("HOST=127.0.0.1"), QStringLiteral("PORTA=%1").arg(peer->port()),
             QStringLiteral("USUARIO=loja@quorvel.test"), QStringLiteral("EMAIL_REMETENTE=loja@quorvel.test"),
             QStringLiteral("SSL=S"), QStringLiteral("AUTENTICAR=1")});
        // Lets the TLS check accept the peer's certificate, which is signed by the test CA.
        settings.extraCaFile = certs.filePath(QStringLiteral("bench-ca.pem"));
        for (int i = 0; i < messages; ++i)
            recipients << QStringLiteral("cliente%1@exemplo.test").arg(i);
    }
    // The received files are not what is measured; the folder would grow by 100 MB a run.
    void emptyOutbox() const {
        QDir dir(out.path());
        for (const QString& name : dir.entryList(QDir::Files))
            dir.remove(name);
    }
    // All four folders are removed with Mailing; files holds the attachment and folder is given to
    // each SmtpRoute.
    QTemporaryDir certs, out, files, folder;
    std::unique_ptr<LocalPeer> peer;
    QString attachment;
    SmtpSettings settings;
    QStringList recipients;
};

Mailing& mailing() {
    static Mailing instance;
    return instance;
}

// A fresh route per iteration sends one draft to all 100 recipients; any entry in failed skips the
// benchmark, and clearing the outbox is kept out of the timing.
void BM_SmtpRoute100Messages(benchmark::State& state) {
    Mailing& m = mailing();
    EmailDraft draft;
    draft.recipients = m.recipients;
    draft.subject = QStringLiteral("Relatório de Produção");
    draft.html = QStringLiteral("<p>Relatório em Anexo...</p>");
    draft.attachment = m.attachment;
    for (auto _ : state) {
        SmtpRoute route(m.settings, QStringLiteral("segredo"), m.folder.path());
        const EmailRunResult result = route.send(draft);
        if (!result.failed.isEmpty())
            state.SkipWithError("a message failed");
        state.PauseTiming();
        m.emptyOutbox();
        state.ResumeTiming();
    }
    // kIsIterationInvariantRate turns 100 × iterations over the elapsed time into messages per
    // second, for the goal of at least 5.
    state.counters["messages_per_s"] =
        benchmark::Counter(double(messages), benchmark::Counter::kIsIterationInvariantRate);
}

// libcurl read callback: user points at the message and the bytes already sent; it copies at most
// size*count of the rest and returns 0 once the message is spent, which ends the upload.
size_t readBytes(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<std::pair<const QByteArray*, qsizetype>*>(user);
    const qsizetype chunk = qMin(upload->first->size() - upload->second, qsizetype(size * count));
    memcpy(buffer, upload->first->constData() + upload->second, size_t(chunk));
    upload->second += chunk;
    return size_t(chunk);
}

void BM_PlainCurlLoop100Messages(benchmark::State& state) {
    Mailing& m = mailing();
    MailMessageData data;
    data.fromAddress = QStringLiteral("loja@quorvel.test");
    data.to = m.recipients.first();
    data.subject = QStringLiteral("Relatório de Produção");
    data.html = QStringLiteral("<p>Relatório em Anexo...</p>");
    data.attachmentPath = m.attachment;
    // Built once outside the timing with the first recipient in its headers; each transfer changes
    // only the envelope recipient.
    const QByteArray message = BuildMailMessage(data);
    const QByteArray url = QStringLiteral("smtps://127.0.0.1:%1").arg(m.peer->port()).toUtf8();
    const QByteArray ca = QFile::encodeName(m.settings.extraCaFile);
    for (auto _ : state) {
        // One easy handle per iteration; curl_easy_reset clears the options before each transfer
        // but keeps the handle's live connections.
        CURL* curl = curl_easy_init();
        for (const QString& recipient : m.recipients) {
            curl_easy_reset(curl);
            curl_easy_setopt(curl, CURLOPT_URL, url.constData());
            curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
            curl_easy_setopt(curl, CURLOPT_USERNAME, "loja@quorvel.test");
            curl_easy_setopt(curl, CURLOPT_PASSWORD, "segredo");
            curl_easy_setopt(curl, CURLOPT_MAIL_FROM, "<loja@quorvel.test>");
            const QByteArray to = '<' + recipient.toUtf8() + '>';
            curl_slist* rcpt = curl_slist_append(nullptr, to.constData());
            curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
            // The offset starts at 0 for each transfer, and the pair lives until curl_easy_perform
            // returns.
            std::pair<const QByteArray*, qsizetype> upload{&message, 0};
            curl_easy_setopt(curl, CURLOPT_READFUNCTION, readBytes);
            curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
            curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
            // A failed transfer marks the benchmark skipped but the loop goes on, so the recipient
            // list is still freed.
            if (curl_easy_perform(curl) != CURLE_OK)
                state.SkipWithError("curl failed");
            curl_slist_free_all(rcpt);
        }
        curl_easy_cleanup(curl);
        state.PauseTiming();
        m.emptyOutbox();
        state.ResumeTiming();
    }
    state.counters["messages_per_s"] =
        benchmark::Counter(double(messages), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

// Each baseline is registered just before the figure it is set against; the SMTP pair uses wall
// time because most of it is spent waiting on the peer process.
BENCHMARK(BM_OpenBareEditorWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryEmailsDirectly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddAllWithEmail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCurlLoop100Messages)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_SmtpRoute100Messages)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Started with a QApplication because the e-mail window and the bare editor are widgets.
int main(int argc, char** argv) { return RunQtBenchmarks<QApplication>(argc, argv); }
