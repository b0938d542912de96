/*
 * Turns the [ZVKSERVER] HOST text into a base URL, fetches the company and database list from the
 * connection server over HTTP, optionally decodes the answer, parses its JSON into companies that
 * own their databases, and lets a selection dialog pick one database. Set the host, credentials
 * and key table first, then call FetchDatabaseList, then SelectDatabase. A keep-alive thread runs
 * from construction until StopKeepAlive or destruction; it shares the offline flag and company
 * count with fetch through atomics. Each fetch replaces the company list and clears the selection,
 * because the selection points into that list.
 */
#include "core/uZVKConnection.h"

#include "core/EConnectionServerError.h"
#include "net/HttpClient.h"
#include "utils/TerminationSignalMask.h"
#include "utils/Win1252.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringDecoder>
#include <QtEndian>
#include <chrono>
#include <pthread.h>
#include <zlib.h>

namespace {

const QString listPath = QStringLiteral("/services/rest/TAccessMethods/ListDatabases");

// The answer of a compressed list is a little larger than the list at worst.
constexpr qint64 maxBodySize = qint64(TZVKConnection::MaxDecodedSize) + 64 * 1024;

// Function-local static, shared by every instance; empty until SetSelectionDialog, and
// SelectDatabase treats an empty dialog as an accepted choice.
TZVKConnection::SelectionDialog& selectionDialog() {
    static TZVKConnection::SelectionDialog dialog;
    return dialog;
}

// Every failure in this file leaves through here; fetch wraps parse and decode failures with the
// server address.
[[noreturn]] void refuse(const QString& detail) {
    throw EConnectionServerError(detail);
}

// Any text that is not a whole number from 1 to 65535 gives DefaultPort: "0", "70000" and "80x"
// all do.
int portOf(const QString& text) {
    bool ok = false;
    const int port = text.toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : TZVKConnection::DefaultPort;
}

// A number or a text holding one; anything else is 0.
int integerOf(const QJsonValue& value) {
    // QJsonValue::toInt keeps only whole numbers that fit an int, so 2.5 also gives 0.
    if (value.isDouble())
        return value.toInt();
    // " 12 " gives 12; text that is not a number gives 0.
    if (value.isString())
        return value.toString().trimmed().toInt();
    return 0;
}

// Numbers become text with up to 15 significant digits, so 3050 gives "3050"; booleans, null and
// missing values give an empty string.
QString textOf(const QJsonValue& value) {
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

// The server writes 8-bit text; an answer that is not UTF-8 is read as Windows-1252.
QByteArray asUtf8(const QByteArray& text) {
    // The decoded text is used only to detect invalid UTF-8; valid input is returned byte for
    // byte.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder(text);
    if (!decoder.hasError())
        return text;
    return FromWin1252(text).toUtf8();
}

} // namespace

TZVKConnection::TZVKConnection() {
    SetSistema(TZVKSistema::ZVK);
    // Started with the termination signals blocked whatever the caller's mask is: they are read
    // by the program's event loop, never delivered to a thread of its own.
    sigset_t blocked = TerminationSignalSet();
    // The new thread inherits the mask in force when it is created, so the block must come before
    // it starts.
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    keepAlive_ = std::thread([this] { keepAliveLoop(); });
    // Restores the caller's mask, so only the keep-alive thread keeps the signals blocked.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

TZVKConnection::~TZVKConnection() {
    // Joins before any member is destroyed, because the loop uses this object.
    StopKeepAlive();
}

void TZVKConnection::StopKeepAlive() {
    {
        // The flag is set under the mutex so the loop cannot check it and then start waiting after
        // the notification has passed.
        std::lock_guard lock(keepAliveMutex_);
        keepAliveStop_ = true;
    }
    keepAliveWake_.notify_all();
    // The join is skipped once the thread has been joined, so the destructor can follow an earlier
    // StopKeepAlive call.
    if (keepAlive_.joinable())
        keepAlive_.join();
}

void TZVKConnection::keepAliveLoop() {
    // The mutex is held while a step runs and released only during the wait, so StopKeepAlive
    // waits for a running step to finish.
    std::unique_lock lock(keepAliveMutex_);
    while (!keepAliveStop_) {
        keepAliveStep();
        // The predicate ends the wait as soon as stop is set and rechecks it on a spurious wake.
        keepAliveWake_.wait_for(lock, std::chrono::milliseconds(KeepAliveIntervalMs),
                                [this] { return keepAliveStop_; });
    }
}

void TZVKConnection::keepAliveStep() {
    // The suite's keep-alive speaks for a signed-in user of an online client with companies.
    // This program has no login, so there is never anything to send: the step only looks.
    if (offline_.load() || companyCount_.load() == 0)
        return;
}

void TZVKConnection::SetHost(const QString& host) {
    host_ = host;
    QString rest = host.trimmed();
    tls_ = false;
    if (rest.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        tls_ = true;
        rest = rest.mid(8);
    } else if (rest.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        rest = rest.mid(7);
    }
    while (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    port_ = DefaultPort;
    // A bracketed address without a closing ']' keeps the whole rest, '[' included, as the host
    // name.
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close > 0) {
            hostName_ = rest.mid(1, close - 1);
            if (rest.mid(close + 1).startsWith(QLatin1Char(':')))
                port_ = portOf(rest.mid(close + 2));
        } else {
            hostName_ = rest;
        }
    } else if (const qsizetype colon = rest.indexOf(QLatin1Char(':')); colon >= 0) {
        hostName_ = rest.left(colon);
        port_ = portOf(rest.mid(colon + 1));
    } else {
        hostName_ = rest;
    }
    // An empty host leaves baseUrl_ empty, which fetch refuses.
    if (hostName_.isEmpty()) {
        baseUrl_.clear();
        return;
    }
    // A host name holding ':' is bracketed again so the port can follow it.
    const QString shownHost = hostName_.contains(QLatin1Char(':')) ? QLatin1Char('[') + hostName_ + QLatin1Char(']')
                                                                     : hostName_;
    baseUrl_ = QStringLiteral("%1://%2:%3")
                   .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"), shownHost)
                   .arg(port_);
}

// Host and port without a scheme, as shown in error texts.
QString TZVKConnection::ServerAddress() const {
    const QString shownHost = hostName_.contains(QLatin1Char(':')) ? QLatin1Char('[') + hostName_ + QLatin1Char(']')
                                                                     : hostName_;
    return QStringLiteral("%1:%2").arg(shownHost).arg(port_);
}

void TZVKConnection::SetSistema(TZVKSistema sistema) {
    sistema_ = sistema;
    // Basic credentials are sent only for ZVK and ZVKWeb; any other system sends none.
    const bool suiteAccount = sistema == TZVKSistema::ZVK || sistema == TZVKSistema::ZVKWeb;
    httpUser_ = suiteAccount ? suiteUser_ : QString();
    httpPassword_ = suiteAccount ? suitePassword_ : QString();
}

void TZVKConnection::SetServerCredentials(const QString& user, const QString& password) {
    suiteUser_ = user;
    suitePassword_ = password;
    // Reapplies the current system so the new account takes effect at once.
    SetSistema(sistema_);
}

void TZVKConnection::SetResponseKeyTable(const QByteArray& table) {
    if (table.size() != KeyTableSize)
        refuse(QStringLiteral("A tabela de chaves do servidor de conexões deve ter exatamente %1 bytes; a "
                              "informada tem %2.")
                   .arg(KeyTableSize)
                   .arg(table.size()));
    keyTable_ = table;
}

QByteArray TZVKConnection::LoadResponseKeyTable(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("Não foi possível ler a tabela de chaves do servidor de conexões %1: %2")
                   .arg(path, file.errorString()));
    // One byte more than a table holds is enough to tell a longer file.
    const QByteArray table = file.read(KeyTableSize + 1);
    if (table.size() != KeyTableSize)
        refuse(QStringLiteral("A tabela de chaves do servidor de conexões %1 deve ter exatamente %2 bytes; "
                              "o arquivo tem %3.")
                   .arg(path)
                   .arg(KeyTableSize)
                   .arg(QFileInfo(path).size()));
    return table;
}

void TZVKConnection::FetchDatabaseList() {
    // Cleared first, so an empty lastError_ afterwards means no QvError or std::exception reached
    // here.
    lastError_.clear();
    try {
        fetch();
    } catch (const QvError& error) {
        lastError_ = error.text();
    } catch (const std::exception& error) {
        lastError_ = QStringLiteral("Falha ao consultar o servidor de conexões %1: %2")
                         .arg(ServerAddress(), QString::fromLocal8Bit(error.what()));
    }
}

void TZVKConnection::fetch() {
    // Set before any check, so every refusal leaves the client offline; only a complete ZVK fetch
    // sets it back to false.
    offline_ = true;
    if (baseUrl_.isEmpty())
        refuse(QStringLiteral("O endereço do servidor de conexões ([ZVKSERVER] HOST) está vazio."));
    // Created once and reused; every setting below is applied again on each fetch.
    if (!http_)
        http_ = std::make_unique<HttpClient>();
    HttpClient& http = *http_;
    http.setProxy(HttpProxy{proxy_.server, proxy_.port, proxy_.user, proxy_.password});
    if (httpUser_.isEmpty() && httpPassword_.isEmpty())
        http.clearBasicAuth();
    else
        http.setBasicAuth(httpUser_, httpPassword_);
    http.setConnectTimeoutMs(RequestTimeoutMs);
    http.setTotalTimeoutMs(RequestTimeoutMs);
    http.setExtraCaFile(extraCaFile_);
    // Once the download passes maxBodySize the callback returns false; the Cancelled case below
    // reports that as an oversize answer.
    http.setProgress([](qint64 downloaded, qint64, qint64, qint64) { return downloaded <= maxBodySize; });

    HttpResponse response;
    try {
        response = http.get(baseUrl_ + listPath);
    } catch (const EHttpError& error) {
        const QString server = ServerAddress();
        // Each case ends in refuse, which never returns, so only Transport reaches the generic
        // message below.
        switch (error.reason()) {
        case EHttpError::Reason::Timeout:
            refuse(QStringLiteral("O servidor de conexões %1 não respondeu em %2 segundos.")
                       .arg(server)
                       .arg(RequestTimeoutMs / 1000));
        case EHttpError::Reason::Cancelled:
            refuse(QStringLiteral("Resposta inválida do servidor de conexões %1: mais de %2 MiB.")
                       .arg(server)
                       .arg(MaxDecodedSize / (1024 * 1024)));
        case EHttpError::Reason::Status:
            if (error.status() == 401 || error.status() == 403)
                refuse(QStringLiteral("O servidor de conexões %1 recusou as credenciais (%2). Confira "
                                      "ZVKSERVER_USUARIO e ZVKSERVER_SENHA em Credenciais.ini.")
                           .arg(server, error.statusLine()));
            refuse(QStringLiteral("O servidor de conexões %1 respondeu com erro: %2").arg(server, error.statusLine()));
        case EHttpError::Reason::Transport:
            break;
        }
        refuse(QStringLiteral("Não foi possível conectar ao servidor de conexões %1: %2")
                   .arg(server, error.transportText()));
    }

    std::vector<std::unique_ptr<TCompanyInfo>> companies;
    try {
        // With encrypt_ set the body must be in the encoded format; otherwise it is parsed as
        // plain JSON.
        companies = ParseDatabaseList(encrypt_ ? DecodeResponse(response.body) : response.body);
    } catch (const EConnectionServerError& error) {
        refuse(QStringLiteral("Resposta inválida do servidor de conexões %1: %2").arg(ServerAddress(), error.text()));
    }
    // selected_ is cleared with the list because it points into the companies being freed.
    companies_.clear();
    companyCount_ = 0;
    selected_ = nullptr;
    // For any other system the parsed list is dropped and the client stays offline with no
    // companies.
    if (sistema_ != TZVKSistema::ZVK)
        return;
    companies_ = std::move(companies);
    companyCount_ = int(companies_.size());
    offline_ = false;
}

QByteArray TZVKConnection::DecodeResponse(const QByteArray& body) const {
    return DecodeResponse(body, keyTable_);
}

// Format: bytes 0–3 are a little-endian start index into the key table, bytes 4–7 the
// little-endian decoded length, and the rest a zlib stream. A body shorter than 8 bytes or a
// header out of range is refused before anything is allocated.
QByteArray TZVKConnection::DecodeResponse(const QByteArray& body, const QByteArray& keyTable) {
    if (keyTable.size() != KeyTableSize)
        refuse(QStringLiteral("a tabela de chaves do servidor de conexões não foi informada "
                              "(ZVKSERVER_TABELA em Credenciais.ini)."));
    if (body.size() < 8)
        refuse(QStringLiteral("a resposta tem %1 bytes, menos que o cabeçalho de 8.").arg(body.size()));
    int start = qFromLittleEndian<qint32>(body.constData());
    const qint32 length = qFromLittleEndian<qint32>(body.constData() + 4);
    if (start < 0 || start >= KeyTableSize)
        refuse(QStringLiteral("índice inicial %1 fora da tabela de chaves (0 a %2).").arg(start).arg(KeyTableSize - 1));
    if (length < 0)
        refuse(QStringLiteral("tamanho do texto negativo (%1).").arg(length));
    if (length > MaxDecodedSize)
        refuse(QStringLiteral("o texto anunciado tem %1 bytes, mais que o limite de %2 MiB.")
                   .arg(length)
                   .arg(MaxDecodedSize / (1024 * 1024)));

    // Sized by the announced length, which the checks above limit to 0..MaxDecodedSize.
    QByteArray text(length, Qt::Uninitialized);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        refuse(QStringLiteral("não foi possível iniciar a descompressão."));
    const QByteArray compressed = body.mid(8);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(text.data());
    stream.avail_out = uInt(length);
    int result = Z_OK;
    // Only the announced length is inflated: whatever the stream would give beyond it is never
    // produced, so a small answer cannot fill the memory.
    while (stream.avail_out > 0) {
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK || stream.avail_in == 0)
            break;
    }
    const qint64 produced = qint64(length) - stream.avail_out;
    const char* zlibMessage = stream.msg;
    inflateEnd(&stream);
    // Z_BUF_ERROR only means inflate could make no progress; a stream that ends too soon is caught
    // by the length check below.
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
        refuse(QStringLiteral("fluxo zlib inválido (%1).")
                   .arg(zlibMessage ? QString::fromLatin1(zlibMessage) : QString::number(result)));
    if (produced < length)
        refuse(QStringLiteral("o cabeçalho anuncia %1 bytes de texto, mas o fluxo dá só %2.").arg(length).arg(produced));

    // Byte k is XORed with table entry (start + k) % KeyTableSize: with start at the last entry,
    // byte 0 uses that entry and byte 1 wraps to entry 0.
    for (qint32 k = 0; k < length; ++k) {
        text[k] = char(quint8(text[k]) ^ quint8(keyTable[start]));
        start = (start + 1) % KeyTableSize;
    }
    return text;
}

// Expects a top-level array of objects; a missing or null "bancos" gives a company with no
// databases, since toArray of such a value is empty.
std::vector<std::unique_ptr<TCompanyInfo>> TZVKConnection::ParseDatabaseList(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(asUtf8(text), &error);
    if (error.error != QJsonParseError::NoError)
        refuse(QStringLiteral("o texto não é JSON (%1, posição %2).").arg(error.errorString()).arg(error.offset));
    if (!document.isArray())
        refuse(QStringLiteral("o texto não é uma lista de empresas."));
    std::vector<std::unique_ptr<TCompanyInfo>> companies;
    for (const QJsonValue& companyValue : document.array()) {
        if (!companyValue.isObject())
            refuse(QStringLiteral("a lista de empresas tem um item que não é um objeto."));
        auto company = std::make_unique<TCompanyInfo>();
        const QJsonValue bancos = companyValue.toObject().value(QLatin1String("bancos"));
        if (!bancos.isUndefined() && !bancos.isNull() && !bancos.isArray())
            refuse(QStringLiteral("\"bancos\" de uma empresa não é uma lista."));
        for (const QJsonValue& databaseValue : bancos.toArray()) {
            if (!databaseValue.isObject())
                refuse(QStringLiteral("a lista \"bancos\" tem um item que não é um objeto."));
            const QJsonObject object = databaseValue.toObject();
            auto database = std::make_unique<TDatabaseInfo>();
            database->id = integerOf(object.value(QLatin1String("id")));
            database->host = textOf(object.value(QLatin1String("host")));
            database->password = textOf(object.value(QLatin1String("password")));
            database->type = TypeOfLetter(textOf(object.value(QLatin1String("type"))));
            database->description = textOf(object.value(QLatin1String("description")));
            database->parent = integerOf(object.value(QLatin1String("parent")));
            // The back pointer stays valid because the company is on the heap and only its
            // unique_ptr moves.
            database->company = company.get();
            company->databases.push_back(std::move(database));
        }
        companies.push_back(std::move(company));
    }
    return companies;
}

// The letter's position in "GAOCFX" is cast to the enum, so "C" gives 3. An empty string, text of
// two or more letters, lowercase letters and unknown letters all give G.
TDatabaseType TZVKConnection::TypeOfLetter(const QString& letter) {
    static const QString letters = QStringLiteral("GAOCFX");
    const qsizetype index = letter.size() == 1 ? letters.indexOf(letter.at(0)) : -1;
    return index < 0 ? TDatabaseType::G : static_cast<TDatabaseType>(index);
}

QString TZVKConnection::LetterOfType(TDatabaseType type) {
    // A value past the sixth letter gives an empty string.
    return QStringLiteral("GAOCFX").mid(static_cast<int>(type), 1);
}

QList<const TDatabaseInfo*> TZVKConnection::DatabasesOfType(const TCompanyInfo& company, TDatabaseType type,
                                                            int parent) {
    QList<const TDatabaseInfo*> result;
    for (const auto& database : company.databases)
        if (database->type == type && (parent <= 0 || database->parent == parent))
            result.append(database.get());
    return result;
}

const TDatabaseInfo* TZVKConnection::FirstDatabaseOfType(const TCompanyInfo& company, TDatabaseType type,
                                                         int parent, bool retry) {
    QList<const TDatabaseInfo*> found = DatabasesOfType(company, type, parent);
    // With retry, a type missing under the given parent falls back to any parent.
    if (found.isEmpty() && retry)
        found = DatabasesOfType(company, type, 0);
    return found.isEmpty() ? nullptr : found.first();
}

void TZVKConnection::SetSelectionDialog(SelectionDialog dialog) {
    selectionDialog() = std::move(dialog);
}

// Lists databases of the type across all companies, in list order. The dialog gets their
// descriptions and the index by reference, preset to 0, or -1 when the list is empty. Any dialog
// result other than 1 returns 2. Without a dialog the first database is taken, and an empty list
// is refused.
int TZVKConnection::SelectDatabase(TDatabaseType type) {
    QList<const TDatabaseInfo*> listed;
    QStringList descriptions;
    for (const auto& company : companies_) {
        for (const TDatabaseInfo* database : DatabasesOfType(*company, type, 0)) {
            listed.append(database);
            descriptions.append(database->description);
        }
    }
    int selected = listed.isEmpty() ? -1 : 0;
    const int result = selectionDialog() ? selectionDialog()(descriptions, selected) : 1;
    if (result != 1)
        return 2;
    if (selected < 0 || selected >= listed.size())
        refuse(QStringLiteral("Nenhuma empresa foi selecionada."));
    // Points into companies_ and stays valid only until the next fetch.
    selected_ = listed.at(selected);
    return 1;
}
