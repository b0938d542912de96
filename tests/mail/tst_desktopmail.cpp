// The desktop route: one hand-over per recipient to a stub xdg-email placed first on PATH,
// which records its arguments and fails for addresses at "recusa.test".
#include "mail/DesktopMailRoute.h"
#include "mail/EmailErrors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An empty array when the file cannot be opened, for example when it does not exist.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The stub counts the files already in QV_STUB_OUT to number its own record n + 1. It writes each
// argument followed by a NUL byte, so arguments that contain spaces or newlines stay apart. When
// any argument contains "@recusa.test" it writes a message to stderr and exits with status 3.
const char stubScript[] = R"(#!/bin/sh
n=$(ls "$QV_STUB_OUT" | wc -l)
for a in "$@"; do printf '%s\0' "$a"; done > "$QV_STUB_OUT/$((n + 1)).args"
case "$*" in *@recusa.test*) echo "no mail client" >&2; exit 3;; esac
exit 0
)";

} // namespace

class TestDesktopMail : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void handsOverOneMessagePerRecipient();
    void failuresCountedApartAndWritten();
    void missingAttachmentFailsEachHandOver();

private:
    QList<QStringList> handOvers() const;

    // bin_ and files_ last for the whole run. out_ and programFolder_ are made anew in init, so
    // records and error files never carry over from one test to the next.
    QTemporaryDir bin_;
    QTemporaryDir files_;
    std::unique_ptr<QTemporaryDir> out_;
    std::unique_ptr<QTemporaryDir> programFolder_;
    QByteArray oldPath_;
};

void TestDesktopMail::initTestCase() {
    QVERIFY(bin_.isValid() && files_.isValid());
    QFile stub(bin_.filePath(QStringLiteral("xdg-email")));
    QVERIFY(stub.open(QIODevice::WriteOnly));
    stub.write(stubScript);
    stub.close();
    // The stub has to be executable to be found and started through PATH.
    QVERIFY(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    oldPath_ = qgetenv("PATH");
    // The stub's folder goes first on PATH, so it is the xdg-email that is found; cleanupTestCase
    // puts the old PATH back.
    qputenv("PATH", QFile::encodeName(bin_.path()) + ':' + oldPath_);
    QFile pdf(files_.filePath(QStringLiteral("export.pdf")));
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4");
}

void TestDesktopMail::cleanupTestCase() {
    qputenv("PATH", oldPath_);
}

void TestDesktopMail::init() {
    out_ = std::make_unique<QTemporaryDir>();
    programFolder_ = std::make_unique<QTemporaryDir>();
    // Points the stub at this test's output folder.
    qputenv("QV_STUB_OUT", QFile::encodeName(out_->path()));
}

// Reads 1.args, 2.args and so on, up to the first number missing, in call order.
QList<QStringList> TestDesktopMail::handOvers() const {
    QList<QStringList> calls;
    for (int n = 1;; ++n) {
        const QString path = QDir(out_->path()).filePath(QStringLiteral("%1.args").arg(n));
        if (!QFile::exists(path))
            return calls;
        QByteArray bytes = readAll(path);
        // Drops the final NUL, so that split gives no empty last argument: "a\0b\0" becomes
        // "a\0b", then ["a", "b"].
        bytes.chop(1);
        QStringList arguments;
        for (const QByteArray& piece : bytes.split('\0'))
            arguments << QString::fromUtf8(piece);
        calls << arguments;
    }
}

void TestDesktopMail::handsOverOneMessagePerRecipient() {
    DesktopMailRoute route(programFolder_->path());
    const QString pdf = files_.filePath(QStringLiteral("export.pdf"));
    // The second entry holds two addresses separated by ";" and gives one hand-over with both. The
    // attachment arrives quoted and followed by ";", and reaches the program as the bare path.
    const auto result =
        route.send({QStringLiteral("compras@cliente.test"), QStringLiteral("a@rep.test;b@rep.test")},
                   QStringLiteral("Enviar Relatório"), QStringLiteral("Relatório em Anexo..."),
                   QStringLiteral("\"%1\";").arg(pdf));
    QCOMPARE(result.handedOver, 2);
    QVERIFY(result.failed.isEmpty());
    const QStringList common{QStringLiteral("--utf8"),
                             QStringLiteral("--subject"),
                             QStringLiteral("Enviar Relatório"),
                             QStringLiteral("--body"),
                             QStringLiteral("Relatório em Anexo..."),
                             QStringLiteral("--attach"),
                             pdf};
    // The two hand-overs share every option and differ only in their trailing recipients.
    QCOMPARE(handOvers(), QList<QStringList>({common + QStringList{QStringLiteral("compras@cliente.test")},
                                              common + QStringList{QStringLiteral("a@rep.test"),
                                                                   QStringLiteral("b@rep.test")}}));
    QCOMPARE(DesktopMailRoute::summary(result), QStringLiteral("2 E-mails enviados."));
    // No failure, so no error file is written in the program folder.
    QVERIFY(!QFile::exists(EmailErrorsFilePath(programFolder_->path())));
}

void TestDesktopMail::failuresCountedApartAndWritten() {
    DesktopMailRoute route(programFolder_->path());
    const auto result = route.send({QStringLiteral("a@cliente.test"), QStringLiteral("x@recusa.test"),
                                    QStringLiteral("-x@cliente.test"), QStringLiteral("c@cliente.test")},
                                   QStringLiteral("Aviso"), QStringLiteral("Oi"), QString());
    QCOMPARE(result.handedOver, 2);
    QCOMPARE(result.failed,
             QStringList({QStringLiteral("x@recusa.test"), QStringLiteral("-x@cliente.test")}));
    // The first error text carries the stub's stderr output.
    QVERIFY2(result.errors.value(0).contains(QStringLiteral("no mail client")),
             qPrintable(result.errors.value(0)));
    // The address that looks like an option never reaches the program.
    QCOMPARE(handOvers().size(), 3);
    QCOMPARE(DesktopMailRoute::summary(result),
             QStringLiteral("2 E-mails enviados.\n2 E-mails com falha (ver ErrosEmail.txt)."));
    // The error file lists the failed addresses in order, one per line.
    QCOMPARE(readAll(EmailErrorsFilePath(programFolder_->path())),
             QByteArray("x@recusa.test\n-x@cliente.test\n"));
}

void TestDesktopMail::missingAttachmentFailsEachHandOver() {
    DesktopMailRoute route(programFolder_->path());
    const auto result =
        route.send({QStringLiteral("a@cliente.test"), QStringLiteral("b@cliente.test")},
                   QStringLiteral("Aviso"), QStringLiteral("Oi"), QStringLiteral("/nao/existe.pdf"));
    // A missing attachment fails every recipient without starting the program even once.
    QCOMPARE(result.handedOver, 0);
    QCOMPARE(result.failed.size(), 2);
    QCOMPARE(result.errors.value(0), QStringLiteral("Anexo não encontrado: /nao/existe.pdf"));
    QVERIFY(handOvers().isEmpty());
}

// No widgets are used, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestDesktopMail)
#include "tst_desktopmail.moc"
