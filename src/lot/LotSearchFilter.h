#pragma once

#include <QDate>
#include <QString>

// The filters of the lot search. Empty texts and null dates are left out of the statement;
// the others are combined with "and" and always bound as parameters.
struct LotSearchFilter {
    QString lotNumber;   // as typed; digits only (anything else is refused with a warning)
    QString description; // exact, whole-text comparison
    QDate startDate;     // that day from 00:00:00
    QDate endDate;       // that day up to 23:59:59
};
