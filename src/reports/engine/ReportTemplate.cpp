#include "reports/engine/ReportTemplate.h"

namespace qv::report {

bool TextTemplate::isConstant() const {
    for (const Part& p : parts)
        if (p.expression || !p.error.isEmpty())
            return false;
    return true;
}

QString bandTypeName(BandType type) {
    static const char* const names[] = {"reportTitle", "pageHeader",   "columnHeader", "dataHeader",
                                        "masterData",  "detailData",   "groupHeader",  "groupFooter",
                                        "dataFooter",  "columnFooter", "pageFooter",   "reportSummary"};
    return QString::fromLatin1(names[int(type)]);
}

const DialogControl* DialogPage::control(const QString& n) const {
    for (const DialogControl& c : controls)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

DialogControl* DialogPage::control(const QString& n) {
    return const_cast<DialogControl*>(static_cast<const DialogPage*>(this)->control(n));
}

const DialogPage* ReportTemplate::dialogPage(const QString& n) const {
    for (const DialogPage& d : dialogPages)
        if (d.name.compare(n, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

DialogPage* ReportTemplate::dialogPage(const QString& n) {
    return const_cast<DialogPage*>(static_cast<const ReportTemplate*>(this)->dialogPage(n));
}

const DialogControl* ReportTemplate::findDialogControl(const QString& n) const {
    for (const DialogPage& d : dialogPages)
        if (const DialogControl* c = d.control(n))
            return c;
    return nullptr;
}

const ReportPage* ReportTemplate::page(const QString& n) const {
    for (const ReportPage& p : pages)
        if (p.name.compare(n, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const Band* ReportTemplate::band(const QString& n) const {
    for (const ReportPage& p : pages)
        for (const Band& b : p.bands)
            if (b.name.compare(n, Qt::CaseInsensitive) == 0)
                return &b;
    return nullptr;
}

bool ReportTemplate::isSubReportPage(const QString& n) const {
    for (const ReportPage& p : pages)
        for (const Band& b : p.bands)
            for (const ReportObject& o : b.objects)
                if (o.kind == ObjectKind::SubReport && o.subReportPage.compare(n, Qt::CaseInsensitive) == 0)
                    return true;
    return false;
}

} // namespace qv::report
