/*
 * Writes a laid-out document to a PDF with QPdfWriter at 600 dpi and zero margins, painting each
 * page through PageRenderer at the writer's resolution so sizes in millimetres come out true. Each
 * page gets its own paper size before it starts, progress is reported after every page, and a
 * cancel removes the partly written file.
 */
#include "reports/engine/PdfExporter.h"

#include "reports/engine/ExportSupport.h"
#include "reports/engine/PageRenderer.h"
#include "utils/QvError.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace qv::report {

using namespace exportsupport;

void PdfExporter::exportDocument(const ReportDocument& doc, const QString& fileName,
                                 const Progress& progress) {
    if (doc.pages.empty())
        throw QvError(QStringLiteral("O relatório não tem páginas"));
    {
        QPdfWriter writer(fileName);
        writer.setCreator(QStringLiteral("Quorvel"));
        writer.setTitle(title_);
        writer.setResolution(600);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // The first page's size has to be set before the painter begins; later pages set theirs
        // just before newPage().
        writer.setPageSize(QPageSize(doc.pages[0].size, QPageSize::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer))
            throw QvError(QStringLiteral("Não foi possível gravar %1").arg(fileName));
        const int total = int(doc.pages.size());
        for (int i = 0; i < total; ++i) {
            if (i > 0) {
                writer.setPageSize(QPageSize(doc.pages[i].size, QPageSize::Millimeter));
                writer.newPage();
            }
            PageRenderer::render(painter, doc.pages[i], writer.resolution());
            if (!step(progress, i + 1, total)) {
                painter.end();
                QFile::remove(fileName);
                return;
            }
        }
        painter.end();
    }
    // Checked once the writer's scope has closed; a missing file means nothing was written.
    if (!QFile::exists(fileName))
        throw QvError(QStringLiteral("Não foi possível gravar %1").arg(fileName));
}

} // namespace qv::report
