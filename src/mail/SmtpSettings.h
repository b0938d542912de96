#pragma once

#include "net/SmtpClient.h"

#include <QString>
#include <QStringList>

class Credentials;
class TSistema;

// The SMTP parameter group as one sending run reads it.
struct SmtpSettings {
    QString host;
    int port = 0;
    QString user;
    QString senderAddress; // EMAIL_REMETENTE, also the reply-to address
    QString senderName;    // NOME_REMETENTE
    bool ssl = false;      // SSL = "S"
    bool authenticate = false;
    // Certificate authorities this workstation trusts besides the system's (a site's own mail
    // server): [Email] ArquivoCA of Parametros.ini.
    QString extraCaFile;

    // From the "NAME=VALUE" lines of GetParamGroup. A PORTA or AUTENTICAR that is not an
    // integer is an EConvertError. VERSAO_SSL is not read: the library always negotiates
    // TLS 1.2 or newer.
    static SmtpSettings fromGroup(const QStringList& nameValues);
    // The group and the CA file, read again at every call.
    static SmtpSettings read(TSistema& sistema);

    // Where and how to connect: SSL = "S" is TLS from the start, with the usual submission
    // ports 25 and 587 moved to 465; otherwise a plain connection that switches to TLS when
    // the server offers it (and that fails, when AUTENTICAR asks for a login, if it does not).
    SmtpServer server(const QString& password) const;

    // Whether a run logs in, as far as the send dialog must know: only AUTENTICAR = 0 says
    // no (a value that is not an integer fails the run itself later).
    static bool loginRequired(TSistema& sistema);

    // The password to log in with: the operator's, or, for the maker's own sending account
    // (EMAIL_CONTA_FABRICANTE in Credenciais.ini), its password EMAIL_SENHA_FABRICANTE.
    QString loginPassword(const QString& typedPassword, const Credentials& credentials) const;
};
