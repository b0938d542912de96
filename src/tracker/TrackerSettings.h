#pragma once

#include <QString>
#include <QStringList>

class TSistema;

// Where the ticket windows find the tracker and the maker's support service, and the secrets
// they use. Addresses come from Parametros.ini, secrets from Credenciais.ini (or QUORVEL_<KEY>):
//
//   [Redmine]      URL=<tracker base, e.g. https://tracker.example.com>
//                  KEY=<personal API key of the internal task window; Credenciais.ini wins>
//   [WebServices]  Integracao=<support service base for requesters>, Email=<base for e-mail codes>
//   Credenciais.ini: REDMINE_API_KEY (the site's key), REDMINE_TOKEN_SALT (daily token),
//                    REDMINE_SENHA_SOLICITANTE (password of registered requesters), REDMINE_KEY
struct TrackerSettings {
    QString trackerUrl;
    QString integrationUrl;
    QString mailUrl;
    QString sharedApiKey;
    QString tokenSalt;
    QString requesterPassword;
    QString personalKey;
    QString extraCaFile; // further CAs for tests; the system store is always used

    static TrackerSettings FromSistema(TSistema& sistema);

    // What is missing for each use, as the user reads it; empty when nothing is.
    QStringList missingForTickets() const;  // ticket creation and search
    QStringList missingForRequester() const; // requester look-up, registration and e-mail codes
    QStringList missingForInternal() const;  // internal task window
    // "Configuração incompleta..." listing the missing settings; throws QvError when any is.
    static void require(const QStringList& missing);
};
