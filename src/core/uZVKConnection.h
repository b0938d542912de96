#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class HttpClient;

// Which system of the suite the client speaks for; the value is the code the server knows.
// This program is ZVK; the other three are sibling systems of the suite.
enum class TZVKSistema { ZVK = 5, ZVKWeb = 8, ZVKMobile = 7, ZVKPdv = 6 };

// Kinds of database a company offers, in the order of their internal values. The program uses
// the main database (G) and the catalogue (C).
enum class TDatabaseType { G, A, O, C, F, X };

struct TCompanyInfo;

// One database of a company, as the server lists it.
struct TDatabaseInfo {
    int id = 0;
    QString host; // connection string (server and path): the database path to use
    QString password;
    TDatabaseType type = TDatabaseType::G;
    QString description;
    const TCompanyInfo* company = nullptr;
    int parent = 0; // id of the database this one belongs to; 0 or less: none
};

// One company of the server's answer; the program needs only its databases, in server order.
struct TCompanyInfo {
    std::vector<std::unique_ptr<TDatabaseInfo>> databases;
};

// Proxy of the client's requests; copied into the HTTP client before each request.
struct TZVKProxy {
    QString server;
    int port = 0;
    QString user;
    QString password;
    bool basicAuthentication = false;
};

// The client of the suite's connection server: it asks the server for the companies of the site
// and their databases, so a station needs no database path of its own. Idle until a host is set.
//
// The server's user, password and response key table are the site's secrets: the context reads
// them from Credenciais.ini and hands them over (SetServerCredentials, SetResponseKeyTable).
class TZVKConnection {
public:
    static constexpr int DefaultPort = 8080;
    static constexpr int KeyTableSize = 4096;
    // A decoded list is a few kilobytes; anything claiming more than this is refused unread.
    static constexpr int MaxDecodedSize = 16 * 1024 * 1024;
    // The server must have answered within this time, connecting included.
    static constexpr int RequestTimeoutMs = 5000;
    static constexpr int KeepAliveIntervalMs = 2000;

    // The dialog SelectDatabase shows: the descriptions to list; `selected` comes in as the
    // entry to preselect and goes out as the one chosen. Returns 1 (enter) or 2 (cancel).
    using SelectionDialog = std::function<int(const QStringList& descriptions, int& selected)>;

    TZVKConnection();
    ~TZVKConnection();
    TZVKConnection(const TZVKConnection&) = delete;
    TZVKConnection& operator=(const TZVKConnection&) = delete;

    // "srv" (port 8080), "srv:3050", "srv:abc" (port 8080), "[::1]:8081", and the same after
    // "http://" or "https://" (a server behind TLS, verified against the system store).
    void SetHost(const QString& host);
    const QString& Host() const { return host_; }
    const QString& HostName() const { return hostName_; }
    int Port() const { return port_; }
    bool UsesTls() const { return tls_; }
    const QString& BaseUrl() const { return baseUrl_; }
    // host:port as messages name the server.
    QString ServerAddress() const;

    void SetSistema(TZVKSistema sistema);
    TZVKSistema Sistema() const { return sistema_; }
    static int SistemaCode(TZVKSistema sistema) { return static_cast<int>(sistema); }

    void SetProxy(const TZVKProxy& proxy) { proxy_ = proxy; }
    const TZVKProxy& Proxy() const { return proxy_; }
    void SetEncrypt(bool on) { encrypt_ = on; }
    bool Encrypt() const { return encrypt_; }
    bool Offline() const { return offline_.load(); }

    // The suite's account on the server; sent only while Sistema is ZVK or ZVKWeb.
    void SetServerCredentials(const QString& user, const QString& password);
    // Exactly KeyTableSize bytes; anything else is an EConnectionServerError.
    void SetResponseKeyTable(const QByteArray& table);
    // Reads a key table file. Throws EConnectionServerError when it is missing or not 4096 bytes.
    static QByteArray LoadResponseKeyTable(const QString& path);
    // Certificate authorities trusted besides the system store for an https server.
    void SetExtraCaFile(const QString& path) { extraCaFile_ = path; }

    // Fills Companies from the server. Never raises: on any failure Companies stays empty,
    // Offline stays set and LastError says what went wrong.
    void FetchDatabaseList();
    // Empty after a successful fetch.
    const QString& LastError() const { return lastError_; }

    int CompanyCount() const { return int(companies_.size()); }
    const TCompanyInfo& Company(int index) const { return *companies_.at(std::size_t(index)); }
    const TDatabaseInfo* SelectedDatabase() const { return selected_; }
    void SetSelectedDatabase(const TDatabaseInfo* database) { selected_ = database; }

    // Shows the selection dialog with the databases of that type of every company, in order.
    // 1: entered, SelectedDatabase is the chosen one; 2: cancelled.
    int SelectDatabase(TDatabaseType type);
    // Process-wide; the program installs the window at start-up. Without one (an answer on the
    // terminal) the first database listed is taken as if entered.
    static void SetSelectionDialog(SelectionDialog dialog);

    // The company's databases of that type, in company order, whose parent is `parent`;
    // a parent of 0 or less accepts every parent.
    static QList<const TDatabaseInfo*> DatabasesOfType(const TCompanyInfo& company, TDatabaseType type,
                                                       int parent);
    static const TDatabaseInfo* FirstDatabaseOfType(const TCompanyInfo& company, TDatabaseType type,
                                                    int parent, bool retry);

    // "G", "A", "O", "C", "F", "X"; any other letter is G.
    static TDatabaseType TypeOfLetter(const QString& letter);
    static QString LetterOfType(TDatabaseType type);

    // The encoded answer: start index (int32 LE, 0..4095), plain length n (int32 LE), then a
    // zlib stream whose first n bytes, XORed with the key table from the start index on, are
    // the text. Throws EConnectionServerError naming what is wrong; never reads outside the
    // table or inflates more than n (at most MaxDecodedSize) bytes.
    QByteArray DecodeResponse(const QByteArray& body) const;
    static QByteArray DecodeResponse(const QByteArray& body, const QByteArray& keyTable);
    // Companies and their databases from the JSON text. Throws EConnectionServerError.
    static std::vector<std::unique_ptr<TCompanyInfo>> ParseDatabaseList(const QByteArray& text);

    // Ends the keep-alive thread and waits for it; it never sleeps the full interval first.
    void StopKeepAlive();

private:
    void fetch();
    void keepAliveLoop();
    void keepAliveStep();

    QString host_;
    QString hostName_;
    int port_ = DefaultPort;
    bool tls_ = false;
    QString baseUrl_;
    TZVKSistema sistema_ = TZVKSistema::ZVK;
    TZVKProxy proxy_;
    bool encrypt_ = true;
    std::atomic<bool> offline_{true};
    QString suiteUser_;
    QString suitePassword_;
    QString httpUser_;
    QString httpPassword_;
    QByteArray keyTable_;
    QString extraCaFile_;
    QString lastError_;
    std::vector<std::unique_ptr<TCompanyInfo>> companies_;
    std::atomic<int> companyCount_{0};
    const TDatabaseInfo* selected_ = nullptr;
    std::unique_ptr<HttpClient> http_;

    std::mutex keepAliveMutex_;
    std::condition_variable keepAliveWake_;
    bool keepAliveStop_ = false;
    std::thread keepAlive_;
};
