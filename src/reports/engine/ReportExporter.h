#pragma once

#include "reports/engine/ReportDocument.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace qv::report {

// One export format. An export writes one file (overwriting it without asking), reports its
// progress per page and throws QvError when the file cannot be written. Progress returning
// false cancels (the file is then incomplete and removed).
class ReportExporter {
public:
    using Progress = std::function<bool(int done, int total)>;

    virtual ~ReportExporter() = default;
    virtual QString formatName() const = 0;    // shown in the export menu
    virtual QString fileExtension() const = 0; // without the dot
    virtual void exportDocument(const ReportDocument& document, const QString& fileName,
                                const Progress& progress = {}) = 0;
};

// PDF through QPdfWriter: one PDF page per page, all permissions (no encryption).
// Qt embeds subsets of the fonts it uses in every case; the flag the manager sets from
// EMBUTIR_FONTES_PDF is kept for the report's settings but cannot turn embedding off.
class PdfExporter : public ReportExporter {
public:
    QString formatName() const override { return QStringLiteral("PDF"); }
    QString fileExtension() const override { return QStringLiteral("pdf"); }
    void exportDocument(const ReportDocument& document, const QString& fileName, const Progress& progress = {}) override;
    void setEmbedFonts(bool on) { embedFonts_ = on; }
    bool embedFonts() const { return embedFonts_; }
    void setTitle(const QString& title) { title_ = title; }

private:
    bool embedFonts_ = false;
    QString title_;
};

// Plain text, Windows-1252, CRLF: the text objects on a character grid, pages one after the
// other without page breaks, empty lines kept, runs of empty columns reduced to one.
class TextExporter : public ReportExporter {
public:
    QString formatName() const override { return QStringLiteral("Texto"); }
    QString fileExtension() const override { return QStringLiteral("txt"); }
    void exportDocument(const ReportDocument& document, const QString& fileName, const Progress& progress = {}) override;
    static QString toText(const ReportDocument& document);
};

// CSV: ";" between cells, Windows-1252, CRLF, quotes only around cells holding ";", quotes or
// line breaks. One line per row of text objects, columns shared by the whole document.
class CsvExporter : public ReportExporter {
public:
    QString formatName() const override { return QStringLiteral("CSV"); }
    QString fileExtension() const override { return QStringLiteral("csv"); }
    void exportDocument(const ReportDocument& document, const QString& fileName, const Progress& progress = {}) override;
    static QString toCsv(const ReportDocument& document);
};

// HTML (UTF-8): fixed-width pages with absolutely placed objects, no background, pictures and
// barcodes as PNG inside the file (data: addresses), so the file travels alone.
class HtmlExporter : public ReportExporter {
public:
    QString formatName() const override { return QStringLiteral("HTML"); }
    QString fileExtension() const override { return QStringLiteral("html"); }
    void exportDocument(const ReportDocument& document, const QString& fileName, const Progress& progress = {}) override;
};

// RTF: each row of text objects a paragraph with tab stops at the columns, PNG pictures,
// a page break between pages.
class RtfExporter : public ReportExporter {
public:
    QString formatName() const override { return QStringLiteral("RTF"); }
    QString fileExtension() const override { return QStringLiteral("rtf"); }
    void exportDocument(const ReportDocument& document, const QString& fileName, const Progress& progress = {}) override;
};

// XLSX through libxlsxwriter, one sheet: numbers stay numbers (with the object's display
// format), dates stay dates, pictures are included. It stands for both spreadsheet exports
// of the suite (BIFF and "through the spreadsheet application").
class XlsxExporter : public ReportExporter {
public:
    QString formatName() const override { return QStringLiteral("Planilha Excel (XLSX)"); }
    QString fileExtension() const override { return QStringLiteral("xlsx"); }
    void exportDocument(const ReportDocument& document, const QString& fileName, const Progress& progress = {}) override;
};

// SpreadsheetML 2003 (XML spreadsheet), one sheet, typed cells.
class SpreadsheetMlExporter : public ReportExporter {
public:
    QString formatName() const override { return QStringLiteral("Planilha XML"); }
    QString fileExtension() const override { return QStringLiteral("xml"); }
    void exportDocument(const ReportDocument& document, const QString& fileName, const Progress& progress = {}) override;
};

// OpenDocument spreadsheet (zip + XML through libzip), one sheet per page, typed cells.
class OdsExporter : public ReportExporter {
public:
    QString formatName() const override { return QStringLiteral("OpenDocument (ODS)"); }
    QString fileExtension() const override { return QStringLiteral("ods"); }
    void exportDocument(const ReportDocument& document, const QString& fileName, const Progress& progress = {}) override;
};

// Every format, in the order of the preview's export menu.
std::vector<std::unique_ptr<ReportExporter>> standardExporters();
// The exporter for a file extension ("pdf", "xlsx" ...), or nullptr.
std::unique_ptr<ReportExporter> exporterForExtension(const QString& extension);

} // namespace qv::report
