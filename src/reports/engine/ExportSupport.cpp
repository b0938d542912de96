/*
 * Helpers shared by the exporters: writeFile replaces the target only on a full, committed write
 * and otherwise throws QvError; step treats an empty progress callback as "continue"; pngOf
 * encodes an image as PNG in memory for embedding.
 */
#include "reports/engine/ExportSupport.h"

#include "utils/QvError.h"

#include <QBuffer>
#include <QSaveFile>

namespace qv::report::exportsupport {

void writeFile(const QString& fileName, const QByteArray& bytes) {
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw QvError(QStringLiteral("Não foi possível gravar %1: %2").arg(fileName, f.errorString()));
}

bool step(const ReportExporter::Progress& progress, int done, int total) {
    return !progress || progress(done, total);
}

QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace qv::report::exportsupport
