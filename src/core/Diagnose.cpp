/*
 * Prints a diagnosis of the installation and returns 0 when everything works or 1 when anything
 * fails. PrintedMessages sends message boxes to the stream for the whole run. The Parametros.ini
 * values are printed first, without the context. Then a TSistema is built, its resolved values
 * printed, its connections created and configured and printed, and the main connection opened. Any
 * exception along the way is printed as FALHA, and the output up to that point is kept.
 */
#include "core/Diagnose.h"

#include "core/IniFile.h"
#include "core/SistemaConfig.h"
#include "core/UGlobal.h"
#include "data/SqlConnection.h"
#include "utils/MessageBoxes.h"
#include "utils/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <exception>
#include <memory>

namespace {

// Boxes raised while diagnosing (the outdated-driver warning) are printed, never shown.
class PrintedMessages final : public MessageService {
public:
    // SetMessageService's return value is kept so the destructor can put back the service that was
    // active before. Copying is deleted so that this restore happens only once.
    explicit PrintedMessages(QTextStream& out) : out_(out), previous_(SetMessageService(this)) {}
    ~PrintedMessages() override { SetMessageService(previous_); }
    PrintedMessages(const PrintedMessages&) = delete;
    PrintedMessages& operator=(const PrintedMessages&) = delete;

    void show(MessageKind, const QString& caption, const QString& text) override {
        QString flat = text;
        // Only '\r' is flattened, so a message keeps its '\n' line breaks.
        flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
        out_ << "  [" << caption << "] " << flat << '\n';
    }
    bool confirm(const QString& caption, const QString& text) override {
        show(MessageKind::Question, caption, text);
        // Every question is answered no, so nothing the diagnosis triggers can go ahead on a
        // confirmation.
        return false;
    }

private:
    QTextStream& out_;
    MessageService* previous_;
};

// Reads Parametros.ini the way the context does, without building it, so the values are on
// screen even when building the context fails. A reading error is left for the context to
// report; the values read up to it are still printed.
void printIniValues(QTextStream& out, const QString& programFolder) {
    const QString path = QDir(QDir::cleanPath(programFolder)).filePath(QStringLiteral("Parametros.ini"));
    out << "Parametros.ini: " << QDir::toNativeSeparators(path)
        << (QFileInfo::exists(path) ? "" : " (não encontrado)") << '\n';
    const IniFile ini = IniFile::load(path);
    SistemaConfig config;
    try {
        config.readUntilServerHost(ini);
        // With a connection server named, CHAVE is not read.
        config.readRest(ini, config.text(SistemaConfig::ServerHostRow).isEmpty());
    } catch (const std::exception&) {
    }
    for (const ConfigEntry& entry : config.entries()) {
        // The row number is right-aligned to two characters. A blank key marks a section line.
        out << QStringLiteral("  %1 [%2]").arg(entry.row, 2).arg(entry.section);
        out << (entry.key.isEmpty() ? QStringLiteral(" (seção)") : QLatin1Char(' ') + entry.key);
        out << " = " << entry.displayText() << '\n';
    }
}

void printResolvedValues(QTextStream& out, const TSistema& sistema) {
    out << "Valores resolvidos:\n";
    out << "  DatabaseType = " << sistema.DatabaseType() << '\n';
    out << "  FirebirdVersion = " << sistema.FirebirdVersion() << '\n';
    out << "  DatabasePath = " << sistema.DatabasePath() << '\n';
    out << "  CatalogueDatabasePath = " << sistema.CatalogueDatabasePath() << '\n';
    out << "  PasswordKey = " << sistema.PasswordKey() << '\n';
    // The password itself is never printed, only its source: either the secret key name or the
    // connection server.
    out << "  DatabasePassword = ******** ("
        << (sistema.ServerHost().isEmpty() ? TSistema::PasswordSecretKey(sistema.PasswordKey())
                                           : QStringLiteral("servidor de conexões"))
        << ")\n";
}

void printConnections(QTextStream& out, const TSistema& sistema) {
    out << "Conexões:\n";
    for (ConnectionId id : AllConnections) {
        out << "  " << ConnectionMemberName(id) << ": ";
        // An empty record means the chosen family leaves this connection unconfigured.
        const auto& record = sistema.ConnectionConfiguration(id);
        if (!record) {
            out << "não configurada\n";
            continue;
        }
        out << "ConnectionName=" << record->connectionName << ", DriverName=" << record->driverName
            << ", GetDriverFunc=" << record->getDriverFunc << ", LibraryName=" << record->libraryName
            << ", VendorLib=" << record->vendorLib
            << ", LoginPrompt=" << (record->loginPrompt ? "True" : "False") << '\n';
        for (const QString& line : record->maskedParams())
            out << "    " << line << '\n';
    }
}

int checkMainConnection(QTextStream& out, TSistema& sistema) {
    out << "Conexão principal: ";
    try {
        // Opening the connection and reading the server date both have to succeed for a result of
        // 0.
        sistema.MainConnection()->open();
        out << "aberta\n";
        out << "Data do servidor: " << sistema.ServerNow().toString(Qt::ISODateWithMs) << '\n';
        return 0;
    } catch (const QvError& error) {
        out << "FALHA: " << error.text() << '\n';
    } catch (const std::exception& error) {
        out << "FALHA: " << error.what() << '\n';
    }
    return 1;
}

} // namespace

int RunDiagnose(QTextStream& out) {
    return RunDiagnose(out, ProgramFolder());
}

int RunDiagnose(QTextStream& out, const QString& programFolder) {
    PrintedMessages messages(out);
    out << "Pasta do programa: " << QDir::toNativeSeparators(programFolder) << '\n';
    printIniValues(out, programFolder);
    int result = 0;
    try {
        TSistema sistema(programFolder);
        printResolvedValues(out, sistema);
        // Connections must be created before they are configured, and both happen before printing
        // so the records exist.
        sistema.CreateConnections();
        sistema.ConfigureConnections();
        printConnections(out, sistema);
        result = checkMainConnection(out, sistema);
    } catch (const QvError& error) {
        out << "FALHA: " << error.text() << '\n';
        result = 1;
    } catch (const std::exception& error) {
        out << "FALHA: " << error.what() << '\n';
        result = 1;
    }
    // Only a result of 0 reports no failures.
    out << (result == 0 ? "Diagnóstico concluído sem falhas.\n" : "Diagnóstico concluído com falhas.\n");
    out.flush();
    return result;
}
