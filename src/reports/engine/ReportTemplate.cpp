/*
 * Lookups and inheritance over the template model. Every name search compares case-insensitively
 * and returns the first match in vector order, and the non-const overloads reuse the const ones.
 * inheritedFrom copies the base and lays the child's variables, dialog pages and bands over it
 * with a name-matching merge, giving a separate template that needs no further inheritance step.
 */
#include "reports/engine/ReportTemplate.h"

#include <algorithm>

namespace qv::report {

// Constant when no part is an expression or a malformed one; a text with no parts is constant too.
bool TextTemplate::isConstant() const {
    for (const Part& p : parts)
        if (p.expression || !p.error.isEmpty())
            return false;
    return true;
}

QString bandTypeName(BandType type) {
    // Indexed by BandType, so the order must follow the enum.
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
    // Casting away const is valid because this object is itself non-const.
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

// True when any SubReport object on any band of any page names this page.
bool ReportTemplate::isSubReportPage(const QString& n) const {
    for (const ReportPage& p : pages)
        for (const Band& b : p.bands)
            for (const ReportObject& o : b.objects)
                if (o.kind == ObjectKind::SubReport && o.subReportPage.compare(n, Qt::CaseInsensitive) == 0)
                    return true;
    return false;
}

namespace {

// A named item replaces the first item of the same name as a whole; unnamed items never match and
// are appended. E.g. {A, B} overlaid with {B', C} gives {A, B', C}.
template <typename T> void overlay(std::vector<T>& into, const std::vector<T>& from) {
    for (const T& item : from) {
        auto same = std::find_if(into.begin(), into.end(), [&](const T& existing) {
            return !item.name.isEmpty() && existing.name.compare(item.name, Qt::CaseInsensitive) == 0;
        });
        if (same != into.end())
            *same = item;
        else
            into.push_back(item);
    }
}

} // namespace

std::shared_ptr<ReportTemplate> ReportTemplate::inheritedFrom(const ReportTemplate& base) const {
    auto merged = std::make_shared<ReportTemplate>(base);
    merged->name = name;
    // Cleared because the merge already holds the base.
    merged->inherits.clear();
    overlay(merged->variables, variables);
    overlay(merged->dialogPages, dialogPages);
    for (const ReportPage& page : pages) {
        // Pages match by name alone, unlike overlay, so an empty child page name matches an
        // empty-named base page.
        auto same = std::find_if(merged->pages.begin(), merged->pages.end(), [&](const ReportPage& p) {
            return p.name.compare(page.name, Qt::CaseInsensitive) == 0;
        });
        if (same == merged->pages.end())
            merged->pages.push_back(page);
        else
            overlay(same->bands, page.bands);
    }
    // Base warnings first, then the child's.
    merged->warnings = base.warnings + warnings;
    return merged;
}

} // namespace qv::report
