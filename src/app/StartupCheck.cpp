/*
 * Collects each unusable setting as one Portuguese line naming the key and the ini file, then
 * joins the lines with newlines.
 */
#include "app/StartupCheck.h"

#include "core/UGlobal.h"
#include "lot/LotJournal.h"
#include "lot/StationSettings.h"

#include <QDir>
#include <QStringList>

QString StartupProblems(const TSistema& sistema) {
    const QString iniFile = QDir::toNativeSeparators(sistema.iniFilePath());
    QStringList problems;
    // Absent, the key reads as its default, which names no database at all.
    const QString database = sistema.DatabasePath().trimmed();
    // A configured server host skips this check; without one, an empty DB key or PATHERROR counts
    // as missing.
    if (sistema.ServerHost().isEmpty() && (database.isEmpty() || database == QLatin1String("PATHERROR")))
        problems << QStringLiteral("O banco de dados principal não está configurado: falta a chave DB da seção [Paths] "
                                   "no arquivo %1.")
                        .arg(iniFile);
    const StationSettings station = StationSettings::ReadFile(sistema.programFolder());
    if (station.journal) {
        const QString problem = LotJournal::Problem(station.journalPath);
        if (!problem.isEmpty())
            problems << QStringLiteral("O diário da estação (chave ArquivoDiario da seção [Estacao] no arquivo %1) não "
                                       "pode ser usado: %2")
                            .arg(iniFile, problem);
    }
    // Two problems give two lines; none gives an empty string, which run() reads as a usable
    // configuration.
    return problems.join(QLatin1Char('\n'));
}
