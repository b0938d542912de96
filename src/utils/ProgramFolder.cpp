/*
 * Returns a non-empty QUORVEL_HOME converted to "/" separators and cleaned of doubled or trailing
 * ones, otherwise the executable's directory.
 */
#include "utils/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

QString ProgramFolder() {
    const QString home = qEnvironmentVariable("QUORVEL_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir::fromNativeSeparators(home));
    return QCoreApplication::applicationDirPath();
}
