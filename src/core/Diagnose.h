#pragma once

#include <QString>
#include <QTextStream>

// Prints, without any window, what the installation in the program folder resolves to:
// the folder, every value read from Parametros.ini, the six connections' configuration
// (secrets masked) and whether the main database opens and what time it reports. The folder and
// the values come first, so they are shown even when the context cannot be built.
// Returns 0 when everything worked, non-zero otherwise (the reason is printed).
int RunDiagnose(QTextStream& out);
// The same for a given program folder.
int RunDiagnose(QTextStream& out, const QString& programFolder);
