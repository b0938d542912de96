#pragma once

#include <QString>

// The folder the program keeps its settings and writes its files in: $QUORVEL_HOME when set
// (several installations on one workstation, tests), otherwise the executable's folder.
// Returned with "/" separators and without a trailing separator.
QString ProgramFolder();
