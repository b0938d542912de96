/*
 * Turns the maker's version log service into the window's dataset. The address comes from the
 * settings, a form post sends the program key and form name, and the JSON reply is parsed into
 * Entry values. Entries are filtered by company and their dates and versions converted. Those
 * entries then fill a dataset whose fields are defined here. Each step throws with an operator
 * message in Portuguese when it fails. The filter's text test also lives here.
 */
#include "access/VersionLog.h"

#include "core/UGlobal.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "net/HttpClient.h"
#include "utils/QvError.h"

#include <nlohmann/json.hpp>

namespace versionlog {

// A blank value and the literal ERRO both count as unset and throw.
QString ServiceBaseUrl(TSistema& sistema) {
    const QString url = sistema.ReadIniValue(QStringLiteral("WebServices"), QStringLiteral("LogVersoes")).trimmed();
    if (url.isEmpty() || url == QLatin1String("ERRO"))
        throw QvError(QStringLiteral("O endereço do serviço de log de versões não está configurado "
                                     "(Parametros.ini, seção [WebServices], chave LogVersoes)."));
    return url;
}

// Trailing slashes are removed before the service path is appended, so a base ending in one or
// more slashes gives the same URL as one without. The connect and total limits are the same
// kTimeoutMs.
QByteArray RequestVersionLog(const QString& baseUrl, const QString& programKey, const QString& formName,
                             const QString& extraCaFile) {
    HttpClient http;
    http.setConnectTimeoutMs(kTimeoutMs);
    http.setTotalTimeoutMs(kTimeoutMs);
    if (!extraCaFile.isEmpty())
        http.setExtraCaFile(extraCaFile);
    QString url = baseUrl;
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    url += QLatin1String(kServicePath);
    try {
        return http.postForm(url, {{QStringLiteral("programa"), programKey}, {QStringLiteral("form"), formName}}).body;
    } catch (const EHttpError& error) {
        if (error.reason() == EHttpError::Reason::Timeout)
            throw EHttpError(error.reason(),
                             QStringLiteral("Erro na Requisição: o serviço de log de versões não respondeu em %1 "
                                            "segundos.\nURL: %2")
                                 .arg(kTimeoutMs / 1000)
                                 .arg(error.url()),
                             error.url(), 0, {}, {}, error.transportText());
        if (error.reason() == EHttpError::Reason::Transport)
            throw EHttpError(error.reason(),
                             QStringLiteral("Erro na Requisição: não foi possível consultar o log de versões (%1).\n"
                                            "URL: %2")
                                 .arg(error.transportText(), error.url()),
                             error.url(), 0, {}, {}, error.transportText());
        throw;
    }
}

namespace {

// Strings pass through as text and null becomes empty. Anything else becomes its JSON text; for
// example, the number 12 gives 12 and true gives true.
QString textOf(const nlohmann::json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    return QString::fromStdString(value.dump());
}

// Integers are taken as they are, and other numbers are truncated toward zero (3.9 gives 3).
// Anything else is trimmed and parsed, so " 42 " gives 42. Null or non-numeric text throws
// EConvertError.
int integerOf(const nlohmann::json& value) {
    if (value.is_number_integer())
        return value.get<int>();
    if (value.is_number())
        return int(value.get<double>());
    bool ok = false;
    const int number = textOf(value).trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("\"%1\" não é um número de versão válido.").arg(textOf(value)));
    return number;
}

} // namespace

// A reply that is not JSON, or not a JSON object, throws. success:false throws with the message
// field when there is one. A missing or non-array result gives an empty list rather than an error,
// and items that are not objects are skipped.
std::vector<Entry> ParseReply(const QByteArray& reply, const QString& userName, const QString& companyCode) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(reply.constData(), reply.constData() + reply.size());
    } catch (const nlohmann::json::exception& error) {
        throw QvError(QStringLiteral("Resposta inválida do serviço de log de versões: %1").arg(QString::fromUtf8(error.what())));
    }
    if (!document.is_object())
        throw QvError(QStringLiteral("Resposta inválida do serviço de log de versões: não é um objeto JSON."));
    if (const auto success = document.find("success"); success != document.end() && success->is_boolean() && !success->get<bool>()) {
        const auto message = document.find("message");
        throw QvError(message != document.end() ? textOf(*message) : QStringLiteral("Falha no serviço de log de versões."));
    }
    std::vector<Entry> entries;
    const auto result = document.find("result");
    if (result == document.end() || !result->is_array())
        return entries;
    // This one user name sees every company's entries. Everyone else sees entries with no company
    // plus those of their own company.
    const bool seesAll = userName == QLatin1String("BRALTO");
    for (const nlohmann::json& item : *result) {
        if (!item.is_object())
            continue;
        Entry entry;
        entry.empresa = textOf(item.value("empresa", nlohmann::json()));
        if (!seesAll && !entry.empresa.isEmpty() && entry.empresa != companyCode)
            continue;
        // A missing versao counts as 0. A missing or unreadable data throws from ParseDate, so one
        // bad item fails the whole reply.
        entry.versao = integerOf(item.value("versao", nlohmann::json(0)));
        entry.data = ParseDate(textOf(item.value("data", nlohmann::json())));
        entry.descricao = textOf(item.value("descricao", nlohmann::json()));
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Tries the date-time formats first, then the date-only ones at midnight, each in order, and the
// first valid parse wins. A slash-separated text is read day first. Text matching no format
// throws.
QDateTime ParseDate(const QString& text) {
    const QString trimmed = text.trimmed();
    static const char* const dateTimeFormats[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm",
                                                  "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm"};
    for (const char* format : dateTimeFormats) {
        const QDateTime value = QDateTime::fromString(trimmed, QLatin1String(format));
        if (value.isValid())
            return value;
    }
    for (const char* format : {"yyyy-MM-dd", "dd/MM/yyyy"}) {
        const QDate date = QDate::fromString(trimmed, QLatin1String(format));
        if (date.isValid())
            return QDateTime(date, QTime(0, 0));
    }
    throw EConvertError(QStringLiteral("'%1' não é uma data válida.").arg(text));
}

// Rebuilds the structure from scratch, so calling it on a filled dataset drops the old rows and
// fields.
void CreateLogDataSet(ClientDataSet& cdsLog) {
    cdsLog.close();
    cdsLog.clearFields();
    // Field order is the grid's column order: version, date, company (the description has its pane).
    cdsLog.addField(QStringLiteral("VERSAO"), FieldType::Integer)->setDisplayLabel(QStringLiteral("Versão"));
    Field* date = cdsLog.addField(QStringLiteral("DATA"), FieldType::DateTime);
    date->setDisplayLabel(QStringLiteral("Data"));
    date->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    cdsLog.addField(QStringLiteral("EMPRESA"), FieldType::String, 20)->setDisplayLabel(QStringLiteral("Empresa"));
    Field* description = cdsLog.addField(QStringLiteral("DESCRICAO"), FieldType::Memo);
    description->setDisplayLabel(QStringLiteral("Descrição"));
    description->setVisible(false);
    cdsLog.createDataSet();
}

// All rows are replaced with controls disabled, so the views refresh once at enableControls.
// mergeChangeLog makes the appended rows the base data instead of pending changes. first() leaves
// the current row on the first entry.
void FillLogDataSet(ClientDataSet& cdsLog, const std::vector<Entry>& entries) {
    cdsLog.disableControls();
    cdsLog.emptyDataSet();
    for (const Entry& entry : entries)
        cdsLog.appendRecord({entry.versao, entry.data, entry.empresa, entry.descricao});
    cdsLog.mergeChangeLog();
    cdsLog.enableControls();
    cdsLog.first();
}

// An empty or blank filter matches everything. Otherwise the trimmed text is searched as a
// case-insensitive substring; for example, erro matches ERRO DE LOGIN.
bool MatchesDescription(const QString& description, const QString& filterText) {
    const QString needle = filterText.trimmed();
    if (needle.isEmpty())
        return true;
    return description.contains(needle, Qt::CaseInsensitive);
}

} // namespace versionlog
