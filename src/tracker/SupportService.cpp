/*
 * Calls two services named in the settings: the integration URL for tracker users and the mail URL
 * for address codes. Each call goes through a fresh TrackerHttp built with an empty API key.
 * Integration calls send a Token header made by DailyToken from a fixed text, while the code
 * request puts a DailyToken made from the e-mail into its query. Mail replies are reduced to an
 * Answer, and user replies are read field by field. Every call blocks and lets QvError from
 * TrackerHttp through.
 */
#include "tracker/SupportService.h"

#include "tracker/TrackerHttp.h"
#include "tracker/TrackerText.h"

namespace {

// The same listing path serves both the search by name and the full list.
const QString kUsersPath = QStringLiteral("/integracao/index.php/redmine/usuario/listar");

SupportService::Answer answerOf(const nlohmann::json& json) {
    // success must be a real JSON boolean true; a string "true" or a missing field gives false.
    return {json.contains("success") && json["success"].is_boolean() && json["success"].get<bool>(),
            JsonText(json, "message")};
}

} // namespace

SupportService::SupportService(TrackerSettings settings) : settings_(std::move(settings)) {}

int SupportService::FindTrackerUserId(const QString& email) const {
    if (email.isEmpty())
        return 0;
    const TrackerHttp http(settings_.integrationUrl, {}, settings_.extraCaFile);
    const auto json = http.TrackerGet(http.url(kUsersPath, {{QStringLiteral("name"), email}}),
                                      QStringLiteral("Pesquisa Usuário"),
                                      {{QStringLiteral("Token"), DailyToken(QStringLiteral("integracao"), settings_.tokenSalt)}});
    // Zero matches or more than one both give 0, so an ambiguous search never picks an account.
    if (!json.contains("users") || !json["users"].is_array() || json["users"].size() != 1)
        return 0;
    const auto& user = json["users"][0];
    // The comparison is exact and case-sensitive: a search hit whose login and mail both differ
    // from `email` still gives 0.
    return email == JsonText(user, "login") || email == JsonText(user, "mail") ? JsonInt(user, "id") : 0;
}

void SupportService::RegisterTrackerUser(const QString& name, const QString& surname, const QString& email) const {
    const TrackerHttp http(settings_.integrationUrl, {}, settings_.extraCaFile);
    // The e-mail is sent as both the address and the user name, with the password taken from the
    // settings; PostForm raises on any non-2xx reply.
    http.PostForm(http.url(QStringLiteral("/integracao/index.php/redmine/usuario")),
                  {{QStringLiteral("nome"), name},
                   {QStringLiteral("sobrenome"), surname},
                   {QStringLiteral("email"), email},
                   {QStringLiteral("usuario"), email},
                   {QStringLiteral("senha"), settings_.requesterPassword}},
                  {{QStringLiteral("Token"), DailyToken(QStringLiteral("integracao"), settings_.tokenSalt)}});
}

SupportService::Answer SupportService::RequestEmailCode(const QString& email, const QString& fullName) const {
    const TrackerHttp http(settings_.mailUrl, {}, settings_.extraCaFile);
    return answerOf(http.TrackerGet(http.url(QStringLiteral("/mail/index.php/email/solicitar/codigo"),
                                             {{QStringLiteral("email"), email},
                                              {QStringLiteral("nome"), fullName},
                                              {QStringLiteral("token"), DailyToken(email, settings_.tokenSalt)}}),
                                    QStringLiteral("Validação Email")));
}

SupportService::Answer SupportService::CheckEmailCode(const QString& email, const QString& code) const {
    const TrackerHttp http(settings_.mailUrl, {}, settings_.extraCaFile);
    // Unlike the request, the check carries no token.
    return answerOf(http.TrackerGet(http.url(QStringLiteral("/mail/index.php/email/validar/codigo"),
                                             {{QStringLiteral("email"), email}, {QStringLiteral("codigo"), code}}),
                                    QStringLiteral("Validar Código Ativação")));
}

QList<QPair<int, QString>> SupportService::ListUsers() const {
    const TrackerHttp http(settings_.integrationUrl, {}, settings_.extraCaFile);
    const auto json = http.TrackerGet(http.url(kUsersPath), QStringLiteral("Usuários"),
                                      {{QStringLiteral("Token"), DailyToken(QStringLiteral("integracao"), settings_.tokenSalt)}});
    QList<QPair<int, QString>> users;
    if (json.contains("users") && json["users"].is_array())
        for (const auto& user : json["users"]) {
            const int id = JsonInt(user, "id");
            // Repeated ids keep their first entry.
            if (std::none_of(users.begin(), users.end(), [id](const auto& u) { return u.first == id; }))
                users.append({id, JsonText(user, "firstname") + QLatin1Char(' ') + JsonText(user, "lastname")});
        }
    return users;
}
