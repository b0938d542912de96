/*
 * Picks the database a station uses from a connection server's company list. It points the client
 * at the host and fetches the list, turning a server error or an empty list into
 * EConnectionServerError. The main (type G) database is then taken from the first company, or the
 * user chooses one. The chosen company's catalogue (type C), if it has one, fills
 * catalogueDatabasePath.
 */
#include "core/ConnectionServerChoice.h"

#include "core/EConnectionServerError.h"
#include "core/uZVKConnection.h"

#include <QFileInfo>

ServerDatabaseChoice ChooseServerDatabase(TZVKConnection& client, const QString& host,
                                          const QString& programFileName) {
    client.SetHost(host);
    client.FetchDatabaseList();
    if (!client.LastError().isEmpty())
        throw EConnectionServerError(client.LastError());
    if (client.CompanyCount() == 0)
        throw EConnectionServerError(
            QStringLiteral("O servidor de conexões %1 não informou nenhuma empresa.").arg(client.ServerAddress()));

    const TCompanyInfo& first = client.Company(0);
    // "/opt/app/ZVK.exe" gives "zvk" after completeBaseName and toLower, so it counts as the
    // suite's main program.
    const bool suiteMainProgram =
        QFileInfo(programFileName).completeBaseName().toLower() == QLatin1String("zvk");
    if (!suiteMainProgram && TZVKConnection::DatabasesOfType(first, TDatabaseType::G, 0).size() > 1) {
        // A result of 2 from the selection dialog is treated as cancelling.
        if (client.SelectDatabase(TDatabaseType::G) == 2)
            throw ECompanyChoiceCancelled();
    } else {
        // This preselects the first type G database, or none if there is none. That case fails at
        // the null check below.
        client.SetSelectedDatabase(TZVKConnection::FirstDatabaseOfType(first, TDatabaseType::G, 0, false));
    }
    const TDatabaseInfo* chosen = client.SelectedDatabase();
    if (!chosen)
        throw EConnectionServerError(
            QStringLiteral("O servidor de conexões %1 não informou nenhum banco de dados principal (tipo G) "
                           "para a empresa.")
                .arg(client.ServerAddress()));

    ServerDatabaseChoice choice;
    choice.databasePath = chosen->host;
    choice.password = chosen->password;
    // The catalogue belongs to the company the user chose, which need not be the first.
    const TCompanyInfo& company = chosen->company ? *chosen->company : first;
    if (const TDatabaseInfo* catalogue = TZVKConnection::FirstDatabaseOfType(company, TDatabaseType::C, 0, false))
        choice.catalogueDatabasePath = catalogue->host;
    return choice;
}
