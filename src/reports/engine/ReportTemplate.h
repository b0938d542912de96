#pragma once

// The model of one report template, as the loader builds it from our XML (docs/report-templates.md).
// Every length is in millimetres. The model is plain data: the layout pass reads it and never
// changes it, so one loaded template can be laid out many times.

#include "reports/engine/Expression.h"

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace qv::report {

// A text with "[...]" expressions, split once at load time.
struct TextTemplate {
    struct Part {
        QString literal; // copied as is (when expression is null)
        std::shared_ptr<Expression> expression;
        QString source; // the expression's text, for error marks
        QString error;  // a malformed expression: printed as "#ERRO[source]"
    };
    std::vector<Part> parts;
    bool isSingleExpression() const { return parts.size() == 1 && parts.front().expression; }
    bool isConstant() const;
};

enum class ObjectKind { Text, Line, Rect, Picture, Barcode, SubReport };

enum class FrameSide { None = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };

struct ObjectStyle {
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
    QColor fill; // invalid = transparent
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    int frame = 0;           // FrameSide bits
    double frameWidth = 0.2; // mm
    QColor frameColor = Qt::black;
};

enum class BarcodeKind { Code128, Ean13, Code39, QrCode };

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    double x = 0, y = 0, width = 0, height = 0;
    ObjectStyle style;
    // Text: the content; Picture: an expression giving a blob (field="..."); Barcode: its data.
    TextTemplate text;
    QString displayFormat; // DisplayFormat mask for numbers and dates of the expressions
    bool autoStretch = false;
    bool stretchToBand = false; // grows to the bottom of its band (framed cells of one row stay even)
    bool hideZeros = false;
    QImage picture; // embedded picture
    bool keepAspect = true;
    BarcodeKind barcode = BarcodeKind::Code128;
    bool barcodeShowText = true;
    QString subReportPage; // SubReport: the name of the report page laid out in its place
    int line = 0;          // source line, for warnings
};

enum class BandType {
    ReportTitle,
    PageHeader,
    ColumnHeader,
    DataHeader,
    MasterData,
    DetailData,
    GroupHeader,
    GroupFooter,
    DataFooter,
    ColumnFooter,
    PageFooter,
    ReportSummary
};
QString bandTypeName(BandType type);

struct Band {
    BandType type = BandType::MasterData;
    QString name;
    double height = 0;
    QString dataSet;          // data bands: the dataset's user name
    QString masterBand;       // detail bands: the band they follow (default: last master)
    QString dataBand;         // data headers/footers: their data band (default: the next
                              // data band / the last master band)
    QString masterLinkDetail; // detail bands over a flat source: DETAIL_FIELD=MASTER_FIELD
    QString masterLinkMaster;
    std::shared_ptr<Expression> condition; // group headers
    QString conditionSource;
    std::shared_ptr<Expression> printIf; // the band is printed only when it is true
    bool keepTogether = false;
    bool startNewPage = false;
    bool repeatOnNewPage = false; // group headers and data headers
    bool printOnFirstPage = true; // page header and footer
    int rowCount = 0;             // a data band without dataset prints this many rows (default 1)
    std::vector<ReportObject> objects;
    int line = 0;
};

struct ReportPage {
    QString name;
    QSizeF paper{210, 297}; // portrait size
    bool landscape = false;
    QMarginsF margins{10, 10, 10, 10};
    std::vector<Band> bands;
    QSizeF pageSize() const { return landscape ? paper.transposed() : paper; }
};

enum class ControlKind { Label, Button, ListBox, ComboBox, CheckBox, Edit };

struct DialogControl {
    ControlKind kind = ControlKind::Label;
    QString name;
    QString text;      // caption of labels, buttons and check boxes; edit text
    QStringList items; // list and combo boxes
    bool checked = false;
    int x = 0, y = 0, width = 80, height = 24; // dialog pages are laid out in pixels (96 dpi)
    QString modalResult;                       // buttons: "ok" or "cancel" closes the dialog
};

struct DialogPage {
    QString name;
    QString caption;
    int width = 320, height = 240;
    std::vector<DialogControl> controls;
    const DialogControl* control(const QString& name) const;
    DialogControl* control(const QString& name);
};

struct ReportVariableDef {
    QString name;
    std::shared_ptr<Expression> value;
    QString source;
};

struct ReportTemplate {
    QString name;
    QString inherits; // file name of the base template this one builds on (empty: none)
    std::vector<ReportVariableDef> variables; // defaults; the caller's values win
    std::vector<DialogPage> dialogPages;      // shown before the report pages, in order
    std::vector<ReportPage> pages;            // report pages; the first ones are laid out,
                                              // pages used only as sub-reports are skipped
    QStringList warnings;                     // collected by the loader

    const DialogPage* dialogPage(const QString& name) const;
    DialogPage* dialogPage(const QString& name);
    const DialogControl* findDialogControl(const QString& name) const;
    const ReportPage* page(const QString& name) const;
    const Band* band(const QString& name) const;
    bool isSubReportPage(const QString& name) const;

    // This template laid over its base: the base's variables, dialog pages and pages, where
    // a child's variable, dialog page or band of the same name replaces the base's one, a
    // child page of the same name adds its bands to the base page, and new pages follow.
    // The result keeps the child's name and both sets of warnings; it inherits nothing more.
    std::shared_ptr<ReportTemplate> inheritedFrom(const ReportTemplate& base) const;
};

} // namespace qv::report
