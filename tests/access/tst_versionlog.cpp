// The version log window against a local peer that plays the maker's service.
#include "LocalPeer.h"
#include "access/FLogAtuAplic.h"
#include "access/VersionLog.h"
#include "common/SistemaFolder.h"
#include "core/UGlobal.h"
#include "data/DataSetModel.h"
#include "kit/SupportMenuRegistry.h"
#include "net/EHttpError.h"
#include "net/HttpClient.h"
#include "utils/QvError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

namespace {

QByteArray listReply(int port) {
    const auto entry = [](int versao, const QString& empresa, const QString& data, const QString& descricao) {
        return QJsonObject{{"versao", versao}, {"empresa", empresa}, {"data", data}, {"descricao", descricao}};
    };
    const QJsonArray result{
        entry(4, "", "2024-01-10", "<p>Correção do <b>lote</b></p>"),
        entry(6, "0001", "15/03/2024",
              QStringLiteral("<p>Nova impressão AB</p><img src='http://127.0.0.1:%1/img.png'>").arg(port)),
        entry(7, "0002", "2024-04-01 10:30:00", "<p>Só da outra empresa</p>"),
        entry(5, "", "2024-02-20", "<p>Ajuste ab [a-z]% .*</p>")};
    return QJsonDocument(QJsonObject{{"success", true}, {"result", result}}).toJson();
}

} // namespace

class TestVersionLog : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<LocalPeer> peer_;

    // Asks the peer's /last-request endpoint for a JSON record of the latest request it received
    // and returns that record's "body" field, or an empty string if the reply is not such an
    // object.
    QString lastRequestBody() {
        HttpClient http;
        return QJsonDocument::fromJson(http.get(peer_->baseUrl() + "/last-request").body)
            .object()
            .value("body")
            .toString();
    }
    // Same query as lastRequestBody but reads "path". This lets a test see whether anything other
    // than the listing was fetched since the window loaded.
    QString lastRequestPath() {
        HttpClient http;
        return QJsonDocument::fromJson(http.get(peer_->baseUrl() + "/last-request").body)
            .object()
            .value("path")
            .toString();
    }

private slots:
    void initTestCase() {
        // The peer's port is only known once it runs; the image URL may name any port.
        const int imagePort = LocalPeer::unusedPort();
        // Maps each request path to the status, body and optional delay the peer answers with. The
        // /falha, /lixo and /lento prefixes let a test pick a failure mode by adding a suffix to
        // the base URL.
        QJsonObject replies;
        QJsonObject list{{"status", 200}, {"body", QString::fromUtf8(listReply(imagePort))}};
        replies.insert("/services/index.php/aplicativolog/listar", list);
        replies.insert("/falha/services/index.php/aplicativolog/listar",
                       QJsonObject{{"status", 200}, {"body", QString::fromUtf8(QJsonDocument(QJsonObject{{"success", false}, {"message", "Programa desconhecido"}}).toJson())}});
        replies.insert("/lixo/services/index.php/aplicativolog/listar", QJsonObject{{"status", 200}, {"body", "<html>"}});
        // The 11500 ms delay outlasts the window's 10-second limit, so tenSecondTimeOut sees a
        // timeout rather than the empty "{}" body.
        replies.insert("/lento/services/index.php/aplicativolog/listar",
                       QJsonObject{{"status", 200}, {"body", "{}"}, {"delay_ms", 11500}});
        // The replies file lives in the temporary directory, so it is gone when the test object is
        // destroyed.
        QFile file(dir_.filePath("replies.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(replies).toJson());
        file.close();
        peer_ = std::make_unique<LocalPeer>("http_peer.py", QStringList{"--replies", file.fileName()});
        QVERIFY2(peer_->isRunning(), qPrintable(peer_->error()));
    }

    void companyFilter() {
        // The port only fills the image URL, so any number works for parsing.
        const QByteArray reply = listReply(1);
        // With "" and "0001", the two entries with an empty company plus the "0001" entry pass
        // (versions 4, 6, 5), and the "0002" entry is dropped.
        QCOMPARE(versionlog::ParseReply(reply, "", "0001").size(), std::size_t(3));
        QCOMPARE(versionlog::ParseReply(reply, "", "").size(), std::size_t(2));
        // With "BRALTO" as the first argument, all four entries pass, whatever their company.
        QCOMPARE(versionlog::ParseReply(reply, "BRALTO", "0001").size(), std::size_t(4));
        // The lowercase name gets no special case and falls back to the plain company rule, giving
        // 3 entries.
        QCOMPARE(versionlog::ParseReply(reply, "bralto", "0001").size(), std::size_t(3)); // exact comparison
    }

    void datesInFixedFormats() {
        QCOMPARE(versionlog::ParseDate("2024-03-15").date(), QDate(2024, 3, 15));
        QCOMPARE(versionlog::ParseDate("15/03/2024").date(), QDate(2024, 3, 15));
        QCOMPARE(versionlog::ParseDate("2024-04-01 10:30:00"), QDateTime(QDate(2024, 4, 1), QTime(10, 30)));
        // Only the three fixed layouts are accepted. "03/15/2024" read as dd/MM has month 15, so
        // it throws instead of being taken as month-first.
        QVERIFY_THROWS_EXCEPTION(EConvertError, versionlog::ParseDate("03/15/2024"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, versionlog::ParseDate("ontem"));
    }

    void windowListsColoursAndPosts() {
        // The constructor posts the request and fills the data set at once, so the request body
        // can be checked right after.
        TfrmLogAtuAplic window(nullptr, "ZVK", "FRMLOTECXUNIT", peer_->baseUrl(), 5);
        QCOMPARE(lastRequestBody(), QStringLiteral("programa=ZVK&form=FRMLOTECXUNIT"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Atualização do Aplicativo - Log de Versões"));
        ClientDataSet& cds = window.cdsLog();
        QCOMPARE(cds.recordCount(), 2); // no context: company "" sees the entries of every company only
        QCOMPARE(cds.recNo(), 1);
        QAbstractItemModelTester tester(window.model());
        const int versao = window.model()->columnOf("VERSAO");
        QStringList titles;
        for (int column = 0; column < window.model()->columnCount(); ++column)
            titles << window.model()->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(titles, QStringList({"Versão", "Data", "Empresa"}));
        // Rows keep the reply's order after filtering, so row 0 is version 4 and row 1 is version
        // 5.
        QCOMPARE(window.model()->data(window.model()->index(0, versao)).toInt(), 4);
        // With release 5, version 4 is not newer, so it keeps the normal background.
        QVERIFY(window.model()->data(window.model()->index(0, versao), Qt::BackgroundRole).value<QColor>() !=
                QColor(0xFF, 0x80, 0x80));
        // The pane shows the current record's HTML, and its plain text drops the <b> tags.
        QCOMPARE(window.descriptionPane()->toPlainText(), QStringLiteral("Correção do lote"));
        // Release 3: both versions are above it and painted red.
        TfrmLogAtuAplic older(nullptr, "ZVK", "FRMLOTECXUNIT", peer_->baseUrl(), 3);
        // Row 1 is version 5, which is newer than release 3. It gets the red background with black
        // text for contrast.
        QCOMPARE(older.model()->data(older.model()->index(1, versao), Qt::BackgroundRole).value<QColor>(),
                 QColor(0xFF, 0x80, 0x80));
        QCOMPARE(older.model()->data(older.model()->index(1, versao), Qt::ForegroundRole).value<QColor>(),
                 QColor(Qt::black));
    }

    void descriptionFilterIsAPlainCaseInsensitiveSubstring() {
        TfrmLogAtuAplic window(nullptr, "ZVK", "X", peer_->baseUrl(), 5);
        // Only version 5 contains "ab". The version 6 entry also holds "AB", but it belongs to
        // company 0001 and is not loaded.
        window.edDescAtu()->setText("AB");
        window.btFiltrarClick();
        QCOMPARE(window.cdsLog().recordCount(), 1);
        QCOMPARE(window.cdsLog().value("VERSAO").toInt(), 5);
        // The brackets and percent sign are matched literally. Only version 5 has "[a-z]%", and
        // the comparison ignores case.
        window.edDescAtu()->setText("[A-Z]%");
        window.btFiltrarClick();
        QCOMPARE(window.cdsLog().recordCount(), 1);
        window.edDescAtu()->setText(".*");
        window.btFiltrarClick();
        QCOMPARE(window.cdsLog().recordCount(), 1);
        window.edDescAtu()->setText("%");
        window.btFiltrarClick();
        QCOMPARE(window.cdsLog().recordCount(), 1);
        // Case folding covers accented letters, so "CORREÇÃO" finds "Correção".
        window.edDescAtu()->setText("CORREÇÃO");
        window.btFiltrarClick();
        QCOMPARE(window.cdsLog().recordCount(), 1);
        // A blank text clears the filter and both rows come back.
        window.edDescAtu()->setText("  ");
        window.btFiltrarClick();
        QCOMPARE(window.cdsLog().recordCount(), 2);
        // An underscore is also not a wildcard.
        QVERIFY(!versionlog::MatchesDescription("abc", "a_c"));
    }

    void titleClickSorts() {
        TfrmLogAtuAplic window(nullptr, "ZVK", "X", peer_->baseUrl(), 5);
        const int versao = window.model()->columnOf("VERSAO");
        // Sorting sets the data set's index to the column's field, in ascending order, so version
        // 4 comes first.
        window.sortByColumn(versao);
        window.cdsLog().first();
        QCOMPARE(window.cdsLog().value("VERSAO").toInt(), 4);
        window.cdsLog().last();
        QCOMPARE(window.cdsLog().value("VERSAO").toInt(), 5);
        QCOMPARE(window.cdsLog().indexFieldNames(), QStringLiteral("VERSAO"));
    }

    void htmlPaneLoadsNothingFromOutside() {
        // BRALTO sees the entry whose description names an image on a peer.
        QTextBrowser* pane = nullptr;
        TfrmLogAtuAplic window(nullptr, "ZVK", "X", peer_->baseUrl(), 5);
        pane = window.descriptionPane();
        pane->setHtml(QStringLiteral("<p>x</p><img src=\"%1/img.png\"><link rel=stylesheet href=\"%1/s.css\">")
                          .arg(peer_->baseUrl()));
        // Gives any image or stylesheet fetch time to reach the peer before the last request is
        // checked.
        QTest::qWait(50);
        QCOMPARE(lastRequestPath(), QStringLiteral("/services/index.php/aplicativolog/listar"));
        QVERIFY(!pane->openLinks());
        QVERIFY(!pane->openExternalLinks());
    }

    void failuresSaySoPlainly() {
        try {
            // A reply with success false raises QvError carrying the service's message.
            TfrmLogAtuAplic window(nullptr, "ZVK", "X", peer_->baseUrl() + "/falha", 5);
            QFAIL("no error");
        } catch (const QvError& error) {
            QCOMPARE(error.text(), QStringLiteral("Programa desconhecido"));
        }
        // A body that is not JSON also raises QvError.
        QVERIFY_THROWS_EXCEPTION(QvError, TfrmLogAtuAplic(nullptr, "ZVK", "X", peer_->baseUrl() + "/lixo", 5));
        try {
            // A port with nothing listening fails at the HTTP level, so EHttpError is raised
            // instead of QvError.
            TfrmLogAtuAplic window(nullptr, "ZVK", "X", QStringLiteral("http://127.0.0.1:%1").arg(LocalPeer::unusedPort()), 5);
            QFAIL("no error");
        } catch (const EHttpError& error) {
            QVERIFY2(error.text().startsWith(QStringLiteral("Erro na Requisição: não foi possível consultar o log de versões")),
                     qPrintable(error.text()));
        }
    }

    void serviceAddressFromParametrosIni() {
        SistemaFolder folder;
        // The standard folder has no [WebServices] section, so no LogVersoes key is set.
        folder.writeStandard("nenhum.fdb");
        std::unique_ptr<TSistema> sistema = folder.build();
        try {
            versionlog::ServiceBaseUrl(*sistema);
            QFAIL("no error");
        } catch (const QvError& error) {
            // The message names the missing key, so a maintainer knows what to add.
            QVERIFY(error.text().contains(QStringLiteral("não está configurado")));
            QVERIFY(error.text().contains(QStringLiteral("LogVersoes")));
        }
        folder.writeStandard("nenhum.fdb", QStringLiteral("[WebServices]\nLogVersoes=%1\n").arg(peer_->baseUrl()));
        sistema = folder.build();
        QCOMPARE(versionlog::ServiceBaseUrl(*sistema), peer_->baseUrl());
    }

    void tenSecondTimeOut() {
        QElapsedTimer timer;
        timer.start();
        try {
            TfrmLogAtuAplic window(nullptr, "ZVK", "X", peer_->baseUrl() + "/lento", 5);
            QFAIL("no error");
        } catch (const EHttpError& error) {
            QCOMPARE(error.reason(), EHttpError::Reason::Timeout);
            QVERIFY(error.text().contains(QStringLiteral("não respondeu em 10 segundos")));
        }
        // Ending under 11 seconds shows the client gave up on its own timer, before the peer's
        // 11.5-second reply arrived.
        QVERIFY(timer.elapsed() < 11000);
    }

    void registeredInTheSupportMenu() {
        RegisterVersionLogWindow();
        QVERIFY(SupportMenuRegistry::isRegistered(SupportWindow::ChangeLog));
        // Clearing the registry keeps this registration from leaking into other tests.
        SupportMenuRegistry::clear();
    }
};

QTEST_MAIN(TestVersionLog)
#include "tst_versionlog.moc"
