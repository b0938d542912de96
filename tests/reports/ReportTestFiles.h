#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// Whole file contents (empty when it cannot be read) and the text of a PDF (pdftotext), for
// tests that check what a report wrote.
inline QByteArray readTestFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString pdfText(const QString& path, const QStringList& options = {}) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), QStringList(options) << path << QStringLiteral("-"));
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}
