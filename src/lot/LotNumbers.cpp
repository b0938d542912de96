#include "lot/LotNumbers.h"

#include "data/SqlConnection.h"
#include "utils/QvError.h"

#include <QLoggingCategory>
#include <QVariant>

#include <algorithm>
#include <limits>

namespace {

Q_LOGGING_CATEGORY(lotNumbersLog, "quorvel.lot.numbers")

const QString Generator = QStringLiteral("ID_CODCXUNIT_LOTE");

qint64 highestStored(SqlConnection& connection) {
    return connection.selectValue(QStringLiteral("select coalesce(max(ID_CL), 0) from CODCXUNIT_LOTE")).toLongLong();
}

// Adds `step` to the generator and returns its new value. The step is a number of ours, never
// outside text; an increment keeps this a plain statement (no DDL, no rights beyond gen_id), and
// two stations catching up at once only leave a gap.
qint64 advance(SqlConnection& connection, qint64 step) {
    return connection
        .selectValue(QStringLiteral("select gen_id(%1, %2) from rdb$database").arg(Generator).arg(step))
        .toLongLong();
}

// Whether `number` or any higher number is stored (the primary key's index answers it).
bool storedFrom(SqlConnection& connection, qint64 number) {
    return connection
        .selectValue(QStringLiteral("select first 1 1 from CODCXUNIT_LOTE where ID_CL >= :N"),
                     {{QStringLiteral("N"), number}})
        .isValid();
}

int checkedInt(qint64 value) {
    if (value <= 0 || value > std::numeric_limits<int>::max())
        throw QvError(QStringLiteral("O gerador %1 passou do limite de números de lote (%2).").arg(Generator).arg(value));
    return int(value);
}

void logBehind(qint64 generator, qint64 highest, qint64 now) {
    qCWarning(lotNumbersLog,
              "generator %s was at %lld, behind the highest stored lot %lld (increments lost, e.g. by a kill); moved to "
              "%lld",
              qPrintable(Generator), qlonglong(generator), qlonglong(highest), qlonglong(now));
}

} // namespace

namespace LotNumbers {

qint64 CatchUp(SqlConnection& connection) {
    const qint64 current = advance(connection, 0);
    const qint64 highest = highestStored(connection);
    if (current >= highest)
        return 0;
    const qint64 now = advance(connection, highest - current);
    logBehind(current, highest, now);
    return highest - current;
}

int Next(SqlConnection& connection) {
    qint64 number = advance(connection, 1);
    // Another station may store the number we moved to before we use it: check again, a few times.
    for (int round = 0; round < 8 && storedFrom(connection, number); ++round) {
        const qint64 highest = highestStored(connection);
        const qint64 taken = number;
        number = advance(connection, std::max<qint64>(highest - number + 1, 1));
        logBehind(taken, highest, number);
    }
    if (storedFrom(connection, number))
        throw QvError(QStringLiteral("Não foi possível obter um número de lote livre do gerador %1.").arg(Generator));
    return checkedInt(number);
}

void Reserve(SqlConnection& connection, int number) {
    const qint64 current = advance(connection, 0);
    if (current < number)
        advance(connection, number - current);
}

QDateTime StoredDate(SqlConnection& connection, int number) {
    return connection
        .selectValue(QStringLiteral("select DATA_CL from CODCXUNIT_LOTE where ID_CL = :N"), {{QStringLiteral("N"), number}})
        .toDateTime();
}

bool IsStored(SqlConnection& connection, int number) {
    return connection
        .selectValue(QStringLiteral("select 1 from CODCXUNIT_LOTE where ID_CL = :N"), {{QStringLiteral("N"), number}})
        .isValid();
}

bool SameLotDate(const QDateTime& a, const QDateTime& b) {
    // Wall-clock fields only: one side may come back from the database marked as another kind of
    // time (local or UTC).
    return a.isValid() && b.isValid() && a.date() == b.date() && a.time() == b.time();
}

} // namespace LotNumbers
