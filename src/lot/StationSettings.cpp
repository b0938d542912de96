/*
 * Turns the [Estacao] section of Parametros.ini into a StationSettings value. Read starts from the
 * defaults in the struct and returns them untouched when the section is missing; otherwise it
 * overrides each field through flag and number. ReadFile only loads the file from the program
 * folder and calls Read.
 */
#include "lot/StationSettings.h"

#include "core/IniFile.h"

#include <QDir>

namespace {

const QString Section = QStringLiteral("Estacao");

// On only for "S" or "s"; a missing key reads as empty and is off, as is any other text such as
// "Sim".
bool flag(const IniFile& ini, const char* key) {
    return ini.readString(Section, QLatin1String(key), QString()).compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
}

// Example: LeitorMinimo=1 is below 2 and LeitorMinimo=abc does not parse, so both give the default
// 4.
int number(const IniFile& ini, const char* key, int defaultValue, int low, int high) {
    bool ok = false;
    const int value = ini.readString(Section, QLatin1String(key), QString()).toInt(&ok);
    return ok && value >= low && value <= high ? value : defaultValue;
}

} // namespace

StationSettings StationSettings::Read(const IniFile& ini, const QString& programFolder) {
    StationSettings settings;
    if (!ini.hasSection(Section))
        return settings;
    const QDir folder(programFolder);
    settings.journal = flag(ini, "Diario");
    const QString path = ini.readString(Section, QStringLiteral("ArquivoDiario"), QString());
    // A relative path, given or default, is taken from the program folder; an absolute one is kept
    // as it is.
    settings.journalPath = folder.absoluteFilePath(path.isEmpty() ? QStringLiteral("estacao/lote.jnl") : path);

    settings.burstFilter = flag(ini, "Leitor");
    settings.burstKeyGapMs = number(ini, "LeitorIntervaloMs", settings.burstKeyGapMs, 1, 500);
    settings.burstMinLength = number(ini, "LeitorMinimo", settings.burstMinLength, 2, 20);
    settings.burstEndMs = number(ini, "LeitorFimMs", settings.burstEndMs, 10, 2000);

    settings.sizeMatrix = flag(ini, "Grade");
    settings.sounds = flag(ini, "Sons");
    settings.volume = number(ini, "Volume", settings.volume, 0, 100);
    settings.banner = flag(ini, "Faixa");
    settings.collector = flag(ini, "Coletor");
    settings.commands = flag(ini, "Comandos");
    // A missing key reads as the current prefix, so the default passes the same check as any
    // configured one.
    const QString prefix = ini.readString(Section, QStringLiteral("PrefixoComando"), settings.commandPrefix);
    // An unsafe prefix would let a box code act as a command: the commands stay off instead.
    if (IsSafeCommandPrefix(prefix))
        settings.commandPrefix = prefix;
    else
        settings.commands = false;
    return settings;
}

StationSettings StationSettings::ReadFile(const QString& programFolder) {
    return Read(IniFile::load(QDir(programFolder).filePath(QStringLiteral("Parametros.ini"))), programFolder);
}

// Example: "QV*" is safe because of Q. "123", " +-" and the empty string are not, since none of
// their characters falls outside digits, blanks and signs.
bool StationSettings::IsSafeCommandPrefix(const QString& prefix) {
    for (QChar c : prefix) {
        if (!c.isDigit() && c != QLatin1Char(' ') && c != QLatin1Char('+') && c != QLatin1Char('-') &&
            !c.isSpace())
            return true;
    }
    return false;
}
