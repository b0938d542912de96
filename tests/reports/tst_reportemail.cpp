// The preview's e-mail export: PDF and HTML into Email/ of the program folder, then the suite's
// e-mail window when EMAIL_PADRAO is "S" and one is registered, otherwise the desktop's mail
// client through xdg-email (a stub on PATH records what it was given).
#include "data/ClientDataSet.h"
#include "reports/DFastReport.h"
#include "reports/ReportEmail.h"
#include "reports/ReportManagerSite.h"
#include "reports/ReportTestFiles.h"
#include "reports/engine/ReportEngine.h"
#include "utils/TerminationSignalMask.h"

#include <QProcess>
#include <csignal>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray report = R"(<report name="Correio"><page name="Page1">
  <band type="masterData" name="MasterData1" rowCount="2" height="6">
    <text name="mmTexto" x="0" y="0" width="150" height="5">Relatório de caixas linha [Line]</text>
  </band></page></report>)";

} // namespace

class TestReportEmail : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ReportManagerSite> site_;
    QTemporaryDir stubDir_;
    // path_ keeps the original PATH so each test can put a stub directory in front of it and then
    // restore it.
    QByteArray path_;
    // The document is prepared once in initTestCase and shared by every test.
    qv::report::ReportDocument document_;

    QString logPath() const { return stubDir_.filePath(QStringLiteral("xdg-email.args")); }

private slots:
    void initTestCase() {
        site_ = std::make_unique<ReportManagerSite>();
        // A desktop mail client that only writes down its arguments, one per NUL.
        const QString stub = stubDir_.filePath(QStringLiteral("xdg-email"));
        QFile f(stub);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$QV_XDG_EMAIL_LOG\"\n");
        f.close();
        // Owner execute permission is needed for the stub to run when it is found on PATH.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("QV_XDG_EMAIL_LOG", logPath().toLocal8Bit());
        path_ = qgetenv("PATH");
        // The stub directory goes first on PATH, so xdg-email resolves to the stub before any real
        // one.
        qputenv("PATH", stubDir_.path().toLocal8Bit() + ':' + path_);
        qv::report::ReportEngine engine;
        engine.loadTemplate(report);
        document_ = engine.prepare();
    }
    void cleanupTestCase() { qputenv("PATH", path_); }
    // Each row starts with no report parameters, no log left by an earlier row and no registered
    // sender. A stale log therefore cannot make a desktop row pass.
    void init() {
        site_->clear();
        QFile::remove(logPath());
        SetStandardEmailSender({});
    }

    // Only exactly "S" together with a registered sender takes the suite's window. Lowercase "s",
    // a missing parameter, or "S" with no sender all go to the desktop client.
    void choosesTheRoute_data() {
        QTest::addColumn<QString>("emailPadrao");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("standard");
        QTest::newRow("standard window") << QStringLiteral("S") << true << true;
        QTest::newRow("standard asked, none registered") << QStringLiteral("S") << false << false;
        QTest::newRow("desktop when not S") << QStringLiteral("s") << true << false;
        QTest::newRow("desktop by default") << QString() << true << false;
    }
    void choosesTheRoute() {
        QFETCH(QString, emailPadrao);
        QFETCH(bool, registered);
        QFETCH(bool, standard);
        // An empty value leaves EMAIL_PADRAO absent from PARAM instead of storing an empty string.
        if (!emailPadrao.isEmpty())
            site_->setParam(QStringLiteral("EMAIL_PADRAO"), emailPadrao);
        QList<ReportEmailExport> sent;
        if (registered)
            SetStandardEmailSender([&](const ReportEmailExport& m, QWidget*) { sent << m; });
        QWidget screen;
        TdmFastReport manager(*site_->sistema, &screen);
        ScriptedMessages boxes;
        manager.EmailExportSendMail(document_);

        const QString folder = site_->folder.filePath(QStringLiteral("Email"));
        const QString pdf = folder + QStringLiteral("/export.pdf");
        const QString html = folder + QStringLiteral("/export.html");
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Relatório de caixas linha 2")));
        QFile htmlFile(html);
        QVERIFY(htmlFile.open(QIODevice::ReadOnly));
        const QString htmlText = QString::fromUtf8(htmlFile.readAll());
        QVERIFY(htmlText.contains(QStringLiteral("Relatório de caixas linha 1")));
        QVERIFY(boxes.boxes().isEmpty());

        // The desktop route is recognised by a QProcess child of the application named xdgEmail.
        auto* process = qApp->findChild<QProcess*>(QStringLiteral("xdgEmail"));
        if (standard) {
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent[0].subject, QStringLiteral("Enviar Relatório"));
            QCOMPARE(sent[0].body, QStringLiteral("Relatório em Anexo..."));
            QCOMPARE(sent[0].pdfPath, pdf);
            QVERIFY(!process);
            return;
        }
        QVERIFY(sent.isEmpty());
        QVERIFY(process);
        QVERIFY(process->waitForFinished());
        // Deleting the finished process makes findChild in later rows see only the process that
        // row started.
        delete process; // finished: later rows look for their own
        QFile log(logPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QStringList args = QString::fromUtf8(log.readAll()).split(QChar(0));
        // Splitting "a\0b\0" on NUL gives "a", "b" and a trailing empty string. Removing the last
        // entry drops that empty string.
        args.removeLast(); // after the last NUL
        QCOMPARE(args, (QStringList{QStringLiteral("--utf8"), QStringLiteral("--body"), htmlText,
                                    QStringLiteral("--attach"), pdf}));
    }

    // The attachment says what it holds: the template's description and what the screen adds.
    void exportNamedAfterTheTemplate_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("name");
        // Each expected name is the description, then " - " and the suffix when there is one.
        QTest::newRow("description and lot") << QStringLiteral("Lote de Caixas") << QStringLiteral("Lote 0006")
                                             << QStringLiteral("Lote de Caixas - Lote 0006");
        QTest::newRow("description alone") << QStringLiteral("Resumo por tamanho") << QString()
                                           << QStringLiteral("Resumo por tamanho");
        // Path separators, colons, asterisks and quotes in the description end up as underscores,
        // so the files stay directly inside Email/.
        QTest::newRow("no path of its own") << QStringLiteral("../Notas: 1/2 *  \"x\"") << QString()
                                            << QStringLiteral("_Notas_ 1_2 _ _x_");
        // A description of only spaces falls back to the name export.
        QTest::newRow("nothing to name it by") << QStringLiteral("  ") << QString() << QStringLiteral("export");
    }
    void exportNamedAfterTheTemplate() {
        QFETCH(QString, description);
        QFETCH(QString, suffix);
        QFETCH(QString, name);
        ReportManagerSite::Template stored;
        stored.code = 41;
        stored.description = description;
        stored.xml = report;
        site_->addTemplate(stored);
        QWidget screen;
        TdmFastReport manager(*site_->sistema, &screen);
        // Loading template 41 is what gives the manager the description that ExportForEmail names
        // its files after.
        QVERIFY(manager.LoadTemplate(41));
        manager.ExportNameSuffix = suffix;
        const ReportEmailExport message = manager.ExportForEmail(document_);
        const QString folder = site_->folder.filePath(QStringLiteral("Email"));
        QCOMPARE(message.pdfPath, folder + QLatin1Char('/') + name + QStringLiteral(".pdf"));
        QCOMPARE(message.htmlPath, folder + QLatin1Char('/') + name + QStringLiteral(".html"));
        QVERIFY(pdfText(message.pdfPath).contains(QStringLiteral("Relatório de caixas linha 2")));
    }

    // The program blocks the termination signals in every thread; the mail client it starts
    // must get them back, or a logout would leave it running. The stub is Python because a
    // POSIX shell would reset the mask itself and hide the fault.
    void mailClientGetsTheTerminationSignals() {
        // The mask is set in this thread before the client starts, so the child would inherit it
        // unless StartDesktopEmail gives the signals back.
        BlockTerminationSignals();
        QTemporaryDir dir;
        QFile stub(dir.filePath(QStringLiteral("xdg-email")));
        QVERIFY(stub.open(QIODevice::WriteOnly));
        // The Python stub reads its own blocked-signal mask, the hexadecimal SigBlk field of
        // /proc/self/status, and writes it to the log.
        stub.write("#!/usr/bin/env python3\nimport os\n"
                   "blk = [l.split()[1] for l in open('/proc/self/status') if l.startswith('SigBlk:')][0]\n"
                   "open(os.environ['QV_XDG_EMAIL_LOG'], 'w').write(blk)\n");
        stub.close();
        stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", dir.path().toLocal8Bit() + ':' + path_);
        ReportEmailExport message;
        message.pdfPath = QStringLiteral("/tmp/nada.pdf");
        QProcess* process = StartDesktopEmail(message);
        // PATH is put back to the recording stub straight after the start, so the Python stub is
        // only found for this one call.
        qputenv("PATH", stubDir_.path().toLocal8Bit() + ':' + path_);
        QVERIFY(process);
        QVERIFY(process->waitForFinished());
        delete process;
        QFile log(logPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        bool ok = false;
        // Signal n is bit n - 1 of the mask. For SIGTERM, 15, that is bit 14, or 0x4000.
        const quint64 blocked = log.readAll().trimmed().toULongLong(&ok, 16);
        QVERIFY(ok);
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            QVERIFY2((blocked & (1ULL << (signal - 1))) == 0, qPrintable(QString::number(signal)));
    }

    void mailClientMissing() {
        // The temporary QTemporaryDir is removed at the end of this statement, so PATH names a
        // directory that no longer exists.
        qputenv("PATH", QTemporaryDir().path().toLocal8Bit()); // nowhere to find xdg-email
        ScriptedMessages boxes;
        ReportEmailExport message;
        message.pdfPath = QStringLiteral("/tmp/nada.pdf");
        // A missing client gives a null process and exactly one Error box naming xdg-email.
        // Nothing writes the log, which init removed.
        QCOMPARE(StartDesktopEmail(message), nullptr);
        qputenv("PATH", stubDir_.path().toLocal8Bit() + ':' + path_);
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().first().kind, MessageKind::Error);
        QVERIFY(boxes.lastText().contains(QStringLiteral("xdg-email")));
        QVERIFY(!QFile::exists(logPath()));
    }
};

QTEST_MAIN(TestReportEmail)
#include "tst_reportemail.moc"
