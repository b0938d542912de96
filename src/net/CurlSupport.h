#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <curl/curl.h>
#include <memory>
#include <mutex>

// What the clients over libcurl share: the library's one-time start, an owned header list and
// the certificate authorities a peer is verified against.
namespace qv::curl {

inline void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// Appends one line; false when the library is out of memory (the list is left as it was).
inline bool appendLine(Slist& list, const QByteArray& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.constData());
    if (!grown)
        return false;
    list.release();
    list.reset(grown);
    return true;
}

inline QString systemCaBundle() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info && info->cainfo && QFile::exists(QString::fromLocal8Bit(info->cainfo)))
        return QString::fromLocal8Bit(info->cainfo);
    return QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
}

// The system store followed by extraCaFile, for CURLOPT_CAINFO_BLOB: the extra file adds to the
// trusted authorities and never replaces them. False when extraCaFile cannot be read.
inline bool caBundleWith(const QString& extraCaFile, QByteArray* bundle) {
    bundle->clear();
    QFile system(systemCaBundle());
    if (system.open(QIODevice::ReadOnly))
        *bundle = system.readAll() + '\n';
    QFile extra(extraCaFile);
    if (!extra.open(QIODevice::ReadOnly))
        return false;
    *bundle += extra.readAll();
    return true;
}

} // namespace qv::curl
