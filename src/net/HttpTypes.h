#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

// What came back from one request (after redirects): the last status line, its headers in the
// order received and the whole body.
struct HttpResponse {
    int status = 0;
    QString statusLine; // "HTTP/1.1 200 OK", without the line break
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString effectiveUrl; // without credentials
    int redirectCount = 0;

    // The first header of that name (case-insensitive); empty when absent.
    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
    QString text() const { return QString::fromUtf8(body); }
};

// One part of a multipart/form-data body: a plain field (data only), a file given by its bytes
// (data + fileName) or a file read from disk (filePath).
struct HttpFormPart {
    QString name;
    QByteArray data;
    QString fileName;
    QString filePath;
    QString contentType;

    static HttpFormPart field(const QString& name, const QString& value) {
        return {name, value.toUtf8(), {}, {}, {}};
    }
    static HttpFormPart fileData(const QString& name, const QString& fileName, const QByteArray& data,
                                 const QString& contentType = QStringLiteral("application/octet-stream")) {
        return {name, data, fileName, {}, contentType};
    }
    static HttpFormPart file(const QString& name, const QString& path, const QString& contentType = {}) {
        return {name, {}, {}, path, contentType};
    }
};

using HttpFormFields = QList<QPair<QString, QString>>;

// Called while a transfer runs with the bytes so far and the totals (0 when unknown). Returning
// false cancels the request, which then throws EHttpError with reason Cancelled.
using HttpProgress = std::function<bool(qint64 downloaded, qint64 downloadTotal, qint64 uploaded, qint64 uploadTotal)>;

// Receives the body of a successful answer piece by piece; false stops the transfer.
using HttpBodySink = std::function<bool(const char* data, qsizetype size)>;

struct HttpProxy {
    QString host; // empty: no proxy (the environment's proxy variables are not used either)
    int port = 0;
    QString user;
    QString password;
};
