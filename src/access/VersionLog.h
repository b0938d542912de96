#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

class ClientDataSet;
class TSistema;

// The version log without widgets: the request to the maker's service, the reading
// of its answer and the rules of the window (company filter, red rows, description filter).
namespace versionlog {

inline constexpr char kServicePath[] = "/services/index.php/aplicativolog/listar";
inline constexpr int kTimeoutMs = 10000;

struct Entry {
    int versao = 0;
    QString empresa;
    QString descricao;
    QDateTime data;
};

// The service's base URL: Parametros.ini [WebServices] LogVersoes (scheme, host and port, e.g.
// "https://servicos.example.com"). Throws QvError with a plain message when it is not set.
QString ServiceBaseUrl(TSistema& sistema);

// POSTs programa and form (form-encoded) to baseUrl + kServicePath with a 10 s time-out and
// returns the body. Network failures throw EHttpError; a time-out says so in plain words.
QByteArray RequestVersionLog(const QString& baseUrl, const QString& programKey, const QString& formName,
                             const QString& extraCaFile = {});

// Reads the JSON answer: "success" false raises its "message"; otherwise the entries of
// "result" in order, without those of another company (unless the user is "BRALTO"; an empty
// "empresa" is everyone's). Throws QvError for an answer that is not such a JSON object and
// EConvertError for a "data" that is not a date.
std::vector<Entry> ParseReply(const QByteArray& reply, const QString& userName, const QString& companyCode);

// "data" in one fixed set of formats, whatever the workstation's settings: ISO 8601
// ("2024-03-15", "2024-03-15 14:30:00", "2024-03-15T14:30:00") or Brazilian ("15/03/2024",
// "15/03/2024 14:30[:00]"). Throws EConvertError otherwise.
QDateTime ParseDate(const QString& text);

// cdsLog's fields (VERSAO, EMPRESA, DESCRICAO, DATA with their labels), created empty.
void CreateLogDataSet(ClientDataSet& cdsLog);
// Empties cdsLog, appends the entries and goes to the first row.
void FillLogDataSet(ClientDataSet& cdsLog, const std::vector<Entry>& entries);

// The description filter: a plain substring, case-insensitive (also for accented letters);
// nothing of the text is read as a pattern. An empty (trimmed) text matches every row.
bool MatchesDescription(const QString& description, const QString& filterText);

// A version above the running program's release is painted red.
inline bool IsAboveRelease(int versao, int releaseNumber) {
    return versao > releaseNumber;
}

} // namespace versionlog
