/*
 * Turns an item's Destino and Arquivo into a local folder and a file name by string work alone;
 * nothing on disk is touched.
 */
#include "download/DownloadPaths.h"

#include <QDir>
#include <QRegularExpression>

namespace download {

QString LocalFolder(const QString& destino, const QString& programFolder) {
    QString folder = destino;
    static const QRegularExpression app(QStringLiteral("%APP%"), QRegularExpression::CaseInsensitiveOption);
    QString programPrefix = programFolder;
    if (!programPrefix.endsWith(QLatin1Char('/')))
        programPrefix += QLatin1Char('/');
    // The prefix already ends with "/", so "%APP%bin" becomes "<program>/bin". cleanPath then
    // collapses any doubled separator.
    folder.replace(app, programPrefix);
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    folder = QDir::cleanPath(folder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString LocalFileName(const QString& arquivo) {
    qsizetype cut = -1;
    // The cut is at the last of the three separators. For example, "sub\dir/a.exe" gives "a.exe",
    // and "C:a.exe" gives "a.exe".
    for (const QChar separator : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')})
        cut = std::max(cut, arquivo.lastIndexOf(separator));
    const QString name = arquivo.mid(cut + 1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

} // namespace download
