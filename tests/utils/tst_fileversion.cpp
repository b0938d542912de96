/*
 * These tests check the reader that finds a version block inside a file's raw bytes. A block is a
 * marker, four little-endian 16-bit parts, then four check words. The tests build blocks by hand,
 * write them into temporary files and call FileVersionText or FileReleaseNumber. They expect
 * either the dotted version or an EOSError carrying an errno code. One test also reads the block
 * linked into this test executable itself.
 */
#include "utils/EOSError.h"
#include "utils/FileVersion.h"
#include "utils/FileVersionBlock.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

namespace {

// Writes the low 16 bits little-endian: 0x1234 gives bytes 0x34 then 0x12. Higher bits are lost.
QByteArray word(int value) {
    return QByteArray(1, char(value & 0xFF)) + QByteArray(1, char((value >> 8) & 0xFF));
}

// Each check word is 0xFFFF minus its part, the form the reader accepts. With checkFits false each
// check is one higher, for example 0xFFF7 instead of 0xFFF6 for a part of 9, so the reader must
// reject that block.
QByteArray block(int major, int minor, int release, int build, bool checkFits = true) {
    QByteArray b(reinterpret_cast<const char*>(kFileVersionMarker), sizeof kFileVersionMarker);
    for (int part : {major, minor, release, build})
        b += word(part);
    for (int part : {major, minor, release, build})
        b += word(0xFFFF - part + (checkFits ? 0 : 1));
    return b;
}

} // namespace

class TestFileVersion : public QObject {
    Q_OBJECT

private slots:
    // The test executable links qv_version as the program does, and qv_utils, whose reader holds
    // a copy of the marker of its own that must not be taken for the block.
    void readsTheVersionLinkedIntoThisExecutable() {
        const QString self = QCoreApplication::applicationFilePath();
        QCOMPARE(FileVersionText(self, true), QStringLiteral(QV_EXPECTED_VERSION));
        QCOMPARE(FileVersionText(self, false),
                 QStringLiteral(QV_EXPECTED_VERSION).section(QLatin1Char('.'), 0, 2));
        QCOMPARE(FileReleaseNumber(self),
                 QStringLiteral(QV_EXPECTED_VERSION).section(QLatin1Char('.'), 2, 2).toInt());
    }

    // Rows with an empty expected value must raise ENODATA. The rows show that a rejected marker
    // does not stop the scan, that a part of 65535 is valid, and that a block one byte short of
    // kFileVersionBlockSize is not read.
    void fileContents_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("expected"); // empty: no version
        QTest::newRow("block inside other bytes")
            << QByteArray(1000, 'x') + block(7, 8, 65535, 10) + QByteArray(5, '\0')
            << QStringLiteral("7.8.65535.10");
        QTest::newRow("block at the very end")
            << QByteArray("abc") + block(1, 2, 3, 4) << QStringLiteral("1.2.3.4");
        QTest::newRow("marker with a wrong check, then the block")
            << block(9, 9, 9, 9, false) + block(2, 0, 5, 1) << QStringLiteral("2.0.5.1");
        QTest::newRow("marker with a wrong check only") << block(9, 9, 9, 9, false) << QString();
        QTest::newRow("block cut short") << block(1, 2, 3, 4).left(kFileVersionBlockSize - 1) << QString();
        QTest::newRow("plain text") << QByteArray("no version here") << QString();
        QTest::newRow("empty file") << QByteArray() << QString();
    }
    void fileContents() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("program"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        // A successful read returns early; every other row must throw, and the message has to
        // quote the errno value after "Código:".
        if (!expected.isEmpty()) {
            QCOMPARE(FileVersionText(path, true), expected);
            return;
        }
        try {
            FileVersionText(path, true);
            QFAIL("no error for a file without a version");
        } catch (const EOSError& e) {
            QCOMPARE(e.code(), ENODATA);
            QVERIFY2(e.text().contains(QStringLiteral("Código: %1").arg(ENODATA)), qPrintable(e.text()));
        }
    }

    // An empty name means the temporary directory itself is opened, which must fail with EISDIR; a
    // name that does not exist gives ENOENT.
    void unreadableFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        QTest::newRow("missing file") << QStringLiteral("missing") << ENOENT;
        QTest::newRow("folder") << QString() << EISDIR;
    }
    void unreadableFiles() {
        QFETCH(QString, name);
        QFETCH(int, code);
        QTemporaryDir dir;
        try {
            // FileReleaseNumber raises the same EOSError as FileVersionText when the file cannot
            // be read.
            FileReleaseNumber(name.isEmpty() ? dir.path() : dir.filePath(name));
            QFAIL("no error");
        } catch (const EOSError& e) {
            QCOMPARE(e.code(), code);
            QVERIFY2(e.text().startsWith(QStringLiteral("Erro do sistema. Código: %1.\n").arg(code)),
                     qPrintable(e.text()));
        }
    }
};

QTEST_GUILESS_MAIN(TestFileVersion)
#include "tst_fileversion.moc"
