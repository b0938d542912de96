#pragma once

#include <QString>

// Where an item of the download list lands on this machine.
namespace download {

// The destination folder: every "%APP%" (any case) becomes the program folder, "\" separates
// folders like "/", and the result ends with "/" (doubled separators collapse).
QString LocalFolder(const QString& destino, const QString& programFolder);
// The file name part of an item's Arquivo: the text after its last "/", "\" or ":".
// Empty when nothing usable is left ("", "." or "..").
QString LocalFileName(const QString& arquivo);

} // namespace download
