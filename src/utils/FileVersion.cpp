/*
 * Reads a version block out of a file. The file is mapped read-only and searched for the marker.
 * FileHandle and FileMapping release the descriptor and the mapping on every exit, throws
 * included. Locals are destroyed in reverse order, so the mapping goes before the descriptor. A
 * marker counts only when the check half decodes; otherwise the search resumes one byte later.
 * Each call to FileVersionText or FileReleaseNumber reads the file again.
 */
#include "utils/FileVersion.h"

#include "utils/EOSError.h"
#include "utils/FileVersionBlock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Throws EOSError with errno when open fails, so no FileHandle ever holds an invalid descriptor.
class FileHandle {
public:
    explicit FileHandle(const QString& fileName)
        : fd_(::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0)
            throw EOSError(errno);
    }
    ~FileHandle() { ::close(fd_); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

class FileMapping {
public:
    FileMapping(int fd, std::size_t size) : size_(size) {
        // mmap refuses a length of zero, so an empty file stays unmapped: data() is null and
        // size() is 0, which leads to ENODATA.
        if (size_ == 0)
            return;
        void* address = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (address == MAP_FAILED)
            throw EOSError(errno);
        data_ = static_cast<const unsigned char*>(address);
    }
    ~FileMapping() {
        if (data_)
            ::munmap(const_cast<unsigned char*>(data_), size_);
    }
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;
    const unsigned char* data() const { return data_; }
    std::size_t size() const { return data_ ? size_ : 0; }

private:
    const unsigned char* data_ = nullptr;
    std::size_t size_;
};

std::uint16_t wordAt(const unsigned char* p) {
    // Assembles the word byte by byte, little-endian whatever the host's byte order.
    return std::uint16_t(p[0] | (p[1] << 8));
}

// The block at p when its check half matches.
bool decodeBlock(const unsigned char* p, FileVersion& version) {
    const unsigned char* parts = p + sizeof kFileVersionMarker;
    std::uint16_t values[4];
    for (int i = 0; i < 4; ++i) {
        values[i] = wordAt(parts + 2 * i);
        // Each stored check word must equal 0xFFFF minus its value. For example, a major of 1
        // needs a check word of 0xFFFE.
        if (wordAt(parts + 8 + 2 * i) != std::uint16_t(0xFFFF - values[i]))
            return false;
    }
    version = {values[0], values[1], values[2], values[3]};
    return true;
}

} // namespace

FileVersion ReadFileVersion(const QString& fileName) {
    FileHandle file(fileName);
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0)
        throw EOSError(errno);
    // Opening a directory read-only succeeds, so directories are rejected here with EISDIR.
    if (S_ISDIR(info.st_mode))
        throw EOSError(EISDIR);
    const FileMapping map(file.fd(), std::size_t(info.st_size));
    const unsigned char* data = map.data();
    const std::size_t size = map.size();
    std::size_t from = 0;
    // The size test comes first because size - kFileVersionBlockSize would wrap around for a file
    // smaller than one block.
    while (size >= std::size_t(kFileVersionBlockSize) && from <= size - kFileVersionBlockSize) {
        const void* hit = ::memmem(data + from, size - from, kFileVersionMarker, sizeof kFileVersionMarker);
        if (!hit)
            break;
        const auto at = std::size_t(static_cast<const unsigned char*>(hit) - data);
        FileVersion version;
        // A marker too close to the end to hold a whole block is skipped rather than read past the
        // mapping.
        if (at + kFileVersionBlockSize <= size && decodeBlock(data + at, version))
            return version;
        // The search resumes one byte after the rejected marker, so a later block is still found.
        from = at + 1;
    }
    throw EOSError(ENODATA, QStringLiteral("O arquivo não contém informação de versão: %1").arg(fileName));
}

QString FileVersionText(const QString& fileName, bool withBuild) {
    const FileVersion v = ReadFileVersion(fileName);
    if (withBuild)
        return QStringLiteral("%1.%2.%3.%4").arg(v.major).arg(v.minor).arg(v.release).arg(v.build);
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.release);
}

int FileReleaseNumber(const QString& fileName) {
    return ReadFileVersion(fileName).release;
}
