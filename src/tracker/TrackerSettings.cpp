/*
 * Collects the tracker and support-service settings from a TSistema: addresses come from ini
 * sections with trailing slashes removed, and secrets come from its credential store. Each
 * missingFor method checks only the fields its use needs and returns readable descriptions.
 * require turns such a list into a single QvError. Callers load with FromSistema, pick the list
 * for their window and pass it to require before any request.
 */
#include "tracker/TrackerSettings.h"

#include "core/UGlobal.h"
#include "utils/QvError.h"

namespace {

// The value is trimmed before comparing, so " ERRO " counts too. A value reading "ERRO" is treated
// like an absent one and yields an empty string, which the missingFor checks then report.
QString iniValue(TSistema& sistema, const QString& section, const QString& key) {
    const QString value = sistema.ReadIniValue(section, key).trimmed();
    return value == QLatin1String("ERRO") ? QString() : value;
}

QString secretValue(TSistema& sistema, const QString& key) {
    return sistema.credentials().find(key).value_or(QString());
}

QString trimmedUrl(QString url) {
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

} // namespace

TrackerSettings TrackerSettings::FromSistema(TSistema& sistema) {
    TrackerSettings settings;
    settings.trackerUrl = trimmedUrl(iniValue(sistema, QStringLiteral("Redmine"), QStringLiteral("URL")));
    settings.integrationUrl = trimmedUrl(iniValue(sistema, QStringLiteral("WebServices"), QStringLiteral("Integracao")));
    settings.mailUrl = trimmedUrl(iniValue(sistema, QStringLiteral("WebServices"), QStringLiteral("Email")));
    settings.sharedApiKey = secretValue(sistema, QStringLiteral("REDMINE_API_KEY"));
    settings.tokenSalt = secretValue(sistema, QStringLiteral("REDMINE_TOKEN_SALT"));
    settings.requesterPassword = secretValue(sistema, QStringLiteral("REDMINE_SENHA_SOLICITANTE"));
    settings.personalKey = secretValue(sistema, QStringLiteral("REDMINE_KEY"));
    // The ini KEY is read only when the credential store has no REDMINE_KEY, so a stored secret
    // wins.
    if (settings.personalKey.isEmpty())
        settings.personalKey = iniValue(sistema, QStringLiteral("Redmine"), QStringLiteral("KEY"));
    return settings;
}

QStringList TrackerSettings::missingForTickets() const {
    QStringList missing;
    if (trackerUrl.isEmpty())
        missing << QStringLiteral("endereço do Redmine (Parametros.ini [Redmine] URL)");
    if (sharedApiKey.isEmpty())
        missing << QStringLiteral("chave de acesso do Redmine (Credenciais.ini REDMINE_API_KEY)");
    return missing;
}

QStringList TrackerSettings::missingForRequester() const {
    QStringList missing;
    if (integrationUrl.isEmpty())
        missing << QStringLiteral("serviço de integração (Parametros.ini [WebServices] Integracao)");
    if (mailUrl.isEmpty())
        missing << QStringLiteral("serviço de e-mail (Parametros.ini [WebServices] Email)");
    if (tokenSalt.isEmpty())
        missing << QStringLiteral("chave do token diário (Credenciais.ini REDMINE_TOKEN_SALT)");
    if (requesterPassword.isEmpty())
        missing << QStringLiteral("senha dos solicitantes (Credenciais.ini REDMINE_SENHA_SOLICITANTE)");
    return missing;
}

QStringList TrackerSettings::missingForInternal() const {
    QStringList missing;
    if (trackerUrl.isEmpty())
        missing << QStringLiteral("endereço do Redmine (Parametros.ini [Redmine] URL)");
    if (integrationUrl.isEmpty())
        missing << QStringLiteral("serviço de integração (Parametros.ini [WebServices] Integracao)");
    if (tokenSalt.isEmpty())
        missing << QStringLiteral("chave do token diário (Credenciais.ini REDMINE_TOKEN_SALT)");
    return missing;
}

// Nothing happens for an empty list. With two entries A and B the message ends "Falta:\n- A\n- B",
// one item per line.
void TrackerSettings::require(const QStringList& missing) {
    if (missing.isEmpty())
        return;
    throw QvError(QStringLiteral("Configuração incompleta para o Redmine. Falta:\n- ") +
                  missing.join(QStringLiteral("\n- ")));
}
