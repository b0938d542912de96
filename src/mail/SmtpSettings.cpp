/*
 * Turns the SMTP parameter group and the workstation's INI value into SmtpSettings, and turns
 * those into the SmtpServer the client connects to. read goes back to TSistema each time it is
 * called, so a changed parameter takes effect on the next run.
 */
#include "mail/SmtpSettings.h"

#include "core/Conversions.h"
#include "core/Credentials.h"
#include "core/UGlobal.h"
#include "utils/QvError.h"

namespace {

QString valueOf(const QStringList& nameValues, const QString& name) {
    // The first line starting with "NAME=" wins, and the rest of that line is the value,
    // untouched. A missing name gives an empty string.
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : nameValues)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return {};
}

int integerOf(const QString& text) {
    int value = 0;
    // The text goes into the message so the operator sees the bad value.
    if (!ParseIntegerText(text, &value))
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    return value;
}

} // namespace

SmtpSettings SmtpSettings::fromGroup(const QStringList& nameValues) {
    SmtpSettings s;
    s.host = valueOf(nameValues, QStringLiteral("HOST")).trimmed();
    s.port = integerOf(valueOf(nameValues, QStringLiteral("PORTA")));
    s.user = valueOf(nameValues, QStringLiteral("USUARIO"));
    s.senderAddress = valueOf(nameValues, QStringLiteral("EMAIL_REMETENTE")).trimmed();
    s.senderName = valueOf(nameValues, QStringLiteral("NOME_REMETENTE"));
    // Only an exact "S" turns TLS on; "s" or "Sim" does not.
    s.ssl = valueOf(nameValues, QStringLiteral("SSL")) == QLatin1String("S");
    s.authenticate = integerOf(valueOf(nameValues, QStringLiteral("AUTENTICAR"))) != 0;
    return s;
}

SmtpSettings SmtpSettings::read(TSistema& sistema) {
    SmtpSettings settings = fromGroup(sistema.GetParamGroup(QStringLiteral("SMTP")));
    const QString caFile =
        sistema.ReadIniValue(QStringLiteral("Email"), QStringLiteral("ArquivoCA")).trimmed();
    // A value of "ERRO" from ReadIniValue is taken as no value, leaving extraCaFile empty.
    if (caFile != QLatin1String("ERRO"))
        settings.extraCaFile = caFile;
    return settings;
}

bool SmtpSettings::loginRequired(TSistema& sistema) {
    int authenticate = 0;
    // A value that does not parse counts as a login being required. For example, "x" gives true,
    // "0" gives false and "2" gives true.
    return !ParseIntegerText(sistema.GetParam(QStringLiteral("SMTP"), QStringLiteral("AUTENTICAR")), &authenticate) ||
           authenticate != 0;
}

SmtpServer SmtpSettings::server(const QString& password) const {
    SmtpServer server;
    server.host = host;
    server.port = port;
    if (ssl) {
        server.security = SmtpSecurity::Implicit;
        // For example, SSL = "S" with PORTA 587 connects to 465, while PORTA 2465 is kept as it
        // is.
        if (port == 25 || port == 587)
            server.port = 465;
    }
    server.authenticate = authenticate;
    server.user = user;
    server.password = password;
    // The connection attempt gives up after 6000 ms, that is six seconds.
    server.connectTimeoutMs = 6000;
    server.extraCaFile = extraCaFile;
    return server;
}

QString SmtpSettings::loginPassword(const QString& typedPassword, const Credentials& credentials) const {
    const std::optional<QString> makerAccount = credentials.find(QStringLiteral("EMAIL_CONTA_FABRICANTE"));
    // The stored password is used only when the account is named, non-empty and exactly equal to
    // the user; otherwise the typed password is used.
    if (makerAccount && !makerAccount->isEmpty() && user == *makerAccount)
        return credentials.secret(QStringLiteral("EMAIL_SENHA_FABRICANTE"));
    return typedPassword;
}
