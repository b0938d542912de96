#pragma once

#include <QString>

class TSistema;

// Settings of Parametros.ini the program cannot work with, found before the lot window opens
// instead of surfacing later as a raw database or file error: the main database's path missing
// from [Paths], or a station journal ([Estacao] Diario=S) that cannot be written where
// ArquivoDiario puts it. Each problem names the key and the file, in Portuguese; empty when
// there is none. The journal's file is created when it can be.
QString StartupProblems(const TSistema& sistema);
