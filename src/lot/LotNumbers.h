#pragma once

#include <QDateTime>

class SqlConnection;

// Lot numbers come from generator ID_CODCXUNIT_LOTE, and the generator cannot be trusted on
// its own: the embedded engine does not write the generator's page at commit, so after a kill
// it can hand out numbers that stored lots already hold. Every number is therefore checked
// against CODCXUNIT_LOTE, and the generator is moved past the highest stored ID_CL whenever it
// is found behind (which is logged).
namespace LotNumbers {

// Moves the generator past the highest stored lot when it is behind; returns how far it moved.
qint64 CatchUp(SqlConnection& connection);
// The next number of the generator that no stored lot holds.
int Next(SqlConnection& connection);
// Makes sure the generator never hands out `number` (a lot restored from the journal holds it
// without being stored yet).
void Reserve(SqlConnection& connection, int number);
// DATA_CL of the stored lot with that number; invalid when no lot holds it.
QDateTime StoredDate(SqlConnection& connection, int number);
bool IsStored(SqlConnection& connection, int number);
// Whether two DATA_CL values are the same instant as the database keeps it (to the millisecond).
bool SameLotDate(const QDateTime& a, const QDateTime& b);

} // namespace LotNumbers
