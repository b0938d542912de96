#pragma once

// Helpers the exporters share.

#include "reports/engine/ReportExporter.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace qv::report::exportsupport {

// Writes the whole file at once (a temporary file renamed over it); throws QvError.
void writeFile(const QString& fileName, const QByteArray& bytes);
// Reports progress; false when the caller cancelled.
bool step(const ReportExporter::Progress& progress, int done, int total);
QByteArray pngOf(const QImage& image);

} // namespace qv::report::exportsupport
