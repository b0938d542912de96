#pragma once

#include "reports/engine/ReportDocument.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace qv::report {

class PreviewPageView;
class ReportEngine;
class ReportExporter;

// The report preview: pages drawn as the layout makes them (the first one shows before the
// rest is done), zoom (100 % at start), first/prior/next/last, go to page, find, print through
// the system's print dialog (default printer = the system default), page setup, an export menu
// with every format, the template's warnings on the status line, progress with cancel. Edit
// stays disabled. Button pictures come from the kit's image lists.
//
//   ReportPreview preview(engine, screen);
//   preview.exportMenu()->addAction(...);  // the manager's e-mail export
//   preview.showReport();                  // dialog pages, layout, then modal
class ReportPreview : public QDialog {
    Q_OBJECT

public:
    explicit ReportPreview(ReportEngine& engine, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // Shows the dialog pages, lays the report out while showing it, then runs modally.
    // Returns false when a dialog page was cancelled (nothing shown).
    bool showReport();
    // Only the layout, shown as it goes (the window must be visible to see it).
    bool prepareReport();

    const ReportDocument& document() const { return document_; }
    int pageCount() const { return int(document_.pages.size()); }
    int currentPage() const { return current_; } // 0-based
    void setCurrentPage(int index);
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    // Finds text from the page after the last match (or from the first page); false at the end.
    bool find(const QString& text);
    QString statusText() const;

    QMenu* exportMenu() const { return exportMenu_; }
    QAction* editAction() const { return editAction_; }
    void setPdfEmbedFonts(bool on) { embedFonts_ = on; }
    // The name the export dialog proposes, without extension ("Relatorio" unless set).
    void setExportFileName(const QString& name) { exportFileName_ = name; }
    QPrinter& printer();
    // Prints pages from..to (0-based) on a printer already set up; false when it cannot start.
    bool printPages(QPrinter& printer, int from, int to);
    // Exports the document with a progress dialog; overwrites without asking.
    void exportTo(ReportExporter& exporter, const QString& fileName);

public slots:
    void firstPage() { setCurrentPage(0); }
    void priorPage() { setCurrentPage(current_ - 1); }
    void nextPage() { setCurrentPage(current_ + 1); }
    void lastPage() { setCurrentPage(pageCount() - 1); }
    void zoomIn() { setZoom(zoom_ * 1.25); }
    void zoomOut() { setZoom(zoom_ / 1.25); }
    void print();
    void pageSetup();
    void cancelLayout() { cancel_ = true; }

protected:
    void reject() override;

private:
    void buildUi();
    void refresh();
    void chooseExport(int index);

    ReportEngine& engine_;
    ReportDocument document_;
    std::unique_ptr<QPrinter> printer_;
    int current_ = -1;
    double zoom_ = 1.0;
    bool cancel_ = false;
    bool laying_ = false;
    bool closed_ = false;
    bool embedFonts_ = false;
    QString exportFileName_ = QStringLiteral("Relatorio");
    int findPage_ = -1;
    int findItem_ = -1;
    QString findText_;
    PreviewPageView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QLabel* status_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    QAction* editAction_ = nullptr;
};

} // namespace qv::report
