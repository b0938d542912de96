#pragma once

#include "reports/engine/ReportTemplate.h"
#include "utils/QvError.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace qv::report {

// A template that cannot be read: the text names the line and column.
class TemplateLoadError : public QvError {
public:
    TemplateLoadError(const QString& message, qint64 line, qint64 column)
        : QvError(QStringLiteral("%1 (linha %2, coluna %3)").arg(message).arg(line).arg(column)), line_(line),
          column_(column) {}
    qint64 line() const { return line_; }
    qint64 column() const { return column_; }

private:
    qint64 line_;
    qint64 column_;
};

// Reads our XML template format (docs/report-templates.md). Unknown elements and attributes,
// bad values and malformed expressions are skipped with a warning in ReportTemplate::warnings;
// only XML that cannot be read, or a root other than <report>, throws TemplateLoadError.
class TemplateLoader {
public:
    static std::shared_ptr<ReportTemplate> load(const QByteArray& xml);
    static std::shared_ptr<ReportTemplate> loadFile(const QString& fileName);

    // Splits a text with "[...]" expressions; a malformed expression becomes an error part.
    static TextTemplate parseText(const QString& text, QStringList* warnings, const QString& where);
};

} // namespace qv::report
