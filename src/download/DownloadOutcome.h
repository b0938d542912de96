#pragma once

#include <QString>

// What became of one enabled item in a run of the download list.
struct DownloadOutcome {
    enum class Result {
        Fetched, // the file arrived whole and replaced the local one
        Kept,    // not needed (tdBaixarInexistente with the file present, or nothing to fetch)
        Failed,  // nothing replaced; reason says why
    };
    int index = -1;       // position of the item in the list
    QString arquivo;      // the item's Arquivo
    QString localPath;    // the file it writes (empty when it could not be computed)
    Result result = Result::Failed;
    int httpStatus = 0;   // the server's answer, when there was one
    QString reason;       // for Failed: the HTTP status line, the connection or the disk error

    bool failed() const { return result == Result::Failed; }
};
