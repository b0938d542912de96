#pragma once

#include <QString>
#include <cstdint>

// The version embedded in an executable by linking qv_version (see FileVersionBlock.h).
struct FileVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t release = 0;
    std::uint16_t build = 0;
};

// Throws EOSError: the system's error when the file cannot be read, ENODATA when it carries
// no version block.
FileVersion ReadFileVersion(const QString& fileName);

// "major.minor.release.build" with build, "major.minor.release" without.
QString FileVersionText(const QString& fileName, bool withBuild);

// The release part alone, 0 to 65535.
int FileReleaseNumber(const QString& fileName);
