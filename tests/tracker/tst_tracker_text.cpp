// The tracker texts without a tracker: tokens, names, bodies, queries, dates and replies.
#include "common/SistemaFolder.h"
#include "tracker/InternalLookups.h"
#include "tracker/TrackerSettings.h"
#include "tracker/TrackerText.h"

#include <QtTest>
#include <nlohmann/json.hpp>

class TestTrackerText : public QObject {
    Q_OBJECT

private slots:
    // Month and day enter the hashed text zero-padded to two digits, so 5 March 2024 gives "03"
    // and "05". The MD5 digest is compared as lowercase hex. The other two checks show that the
    // token depends only on its arguments: the same date gives the same token, and the next day
    // gives a different one.
    void dailyToken() {
        const QDate day(2024, 3, 5);
        // year + scope + month + salt + day, hashed
        QCOMPARE(DailyToken(QStringLiteral("integracao"), QStringLiteral("sal"), day),
                 QString::fromLatin1(QCryptographicHash::hash("2024integracao03sal05", QCryptographicHash::Md5).toHex()));
        QCOMPARE(DailyToken(QStringLiteral("x"), QStringLiteral("sal"), day),
                 DailyToken(QStringLiteral("x"), QStringLiteral("sal"), QDate(2024, 3, 5)));
        QVERIFY(DailyToken(QStringLiteral("x"), QStringLiteral("sal"), day) !=
                DailyToken(QStringLiteral("x"), QStringLiteral("sal"), day.addDays(1)));
    }

    // Each row shows AttachmentName keeping only the last path segment. Accented letters lose
    // their marks (ó→o, ç→c, ã→a), º becomes o, and every blank is dropped, including a double
    // one. The extension and its dot stay as they are.
    void attachmentName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("accent and double blank") << "/tmp/a b/Relatório  Final.pdf" << "RelatorioFinal.pdf";
        QTest::newRow("plain") << "/x/ImgForm.jpg" << "ImgForm.jpg";
        QTest::newRow("cedilla and signs") << "/x/Ação nº 1.txt" << "Acaono1.txt";
    }
    void attachmentName() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(AttachmentName(path), name);
    }

    void addAttachmentKeepsOneRowPerPath() {
        QList<AttachmentRow> rows;
        QVERIFY(AddAttachment(rows, QStringLiteral("/a/x.png")));
        rows[0].TOKEN = QStringLiteral("t1");
        QVERIFY(!AddAttachment(rows, QStringLiteral("/a/x.png")));
        QVERIFY(AddAttachment(rows, QStringLiteral("/b/x.png")));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].TOKEN, QStringLiteral("t1"));
    }

    // ContentTypeFor chooses by the file name's extension; an extension it does not know falls
    // back to application/octet-stream.
    void contentType_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("jpeg") << "ImgForm.jpg" << "image/jpeg";
        QTest::newRow("pdf") << "a.pdf" << "application/pdf";
        QTest::newRow("png") << "a.png" << "image/png";
        QTest::newRow("unknown") << "a.zzzq" << "application/octet-stream";
    }
    void contentType() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QCOMPARE(ContentTypeFor(name), type);
    }

    // Images wider than 900 are scaled to width 900 and keep their aspect ratio, with the height
    // truncated. For example, 1280x800 gives 800*900/1280 = 562.5, which becomes 562. Widths of
    // 900 or less are returned unchanged.
    void scaledImageSize_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("scaled");
        QTest::newRow("wide") << QSize(1280, 800) << QSize(900, 562);
        QTest::newRow("exactly 900") << QSize(900, 700) << QSize(900, 700);
        QTest::newRow("narrow") << QSize(400, 300) << QSize(400, 300);
    }
    void scaledImageSize() {
        QFETCH(QSize, size);
        QFETCH(QSize, scaled);
        QCOMPARE(ScaledImageSize(size), scaled);
    }

    // The reply is parsed with ordered_json so the members of "issue" keep the order
    // BuildIssueJson wrote them in. The upload takes the row's cleaned name and a content type
    // derived from that name. The fourth custom field holds "ZVK", a text that none of the
    // arguments passes.
    void issueJsonMembersInOrder() {
        SiteTask task;
        task.TITULO = QStringLiteral("Título");
        QList<AttachmentRow> rows{{QStringLiteral("/p/Relatório Final.pdf"), QStringLiteral("RelatorioFinal.pdf"), QStringLiteral("tok")}};
        const QByteArray body = BuildIssueJson(task, QStringLiteral("d"), {QStringLiteral("Ana"), QStringLiteral("a@b.c"), 17},
                                               rows, QStringLiteral("0001"), QStringLiteral("BRALTO"));
        const auto json = nlohmann::ordered_json::parse(body.toStdString());
        QStringList keys;
        for (const auto& [key, value] : json["issue"].items())
            keys << QString::fromStdString(key);
        QCOMPARE(keys, QStringList({"project_id", "tracker_id", "status_id", "priority_id", "subject", "description",
                                    "watcher_user_ids", "uploads", "custom_fields"}));
        QCOMPARE(json["issue"]["uploads"][0]["filename"].get<std::string>(), std::string("RelatorioFinal.pdf"));
        QCOMPARE(json["issue"]["uploads"][0]["content_type"].get<std::string>(), std::string("application/pdf"));
        QCOMPARE(json["issue"]["custom_fields"][3]["value"].get<std::string>(), std::string("ZVK"));
        // When the requester's third member is 0, the watcher_user_ids member is omitted entirely
        // rather than written empty.
        const QByteArray noWatcher = BuildIssueJson(task, {}, {QStringLiteral("Ana"), QStringLiteral("a@b.c"), 0}, {}, {}, {});
        QVERIFY(!nlohmann::json::parse(noWatcher.toStdString())["issue"].contains("watcher_user_ids"));
    }

    // BuildInternalIssueJson adds user 17 as a watcher unless the task's ID_USUARIO is 17 itself.
    void internalJsonWatcher_data() {
        QTest::addColumn<int>("creator");
        QTest::addColumn<bool>("watcher");
        QTest::newRow("creator 17 gets no watcher") << 17 << false;
        QTest::newRow("anyone else watched by 17") << 20 << true;
    }
    void internalJsonWatcher() {
        QFETCH(int, creator);
        QFETCH(bool, watcher);
        InternalTask task;
        task.ID_USUARIO = creator;
        const auto json = nlohmann::json::parse(BuildInternalIssueJson(task, {}, {}).toStdString());
        QCOMPARE(json["issue"].contains("watcher_user_ids"), watcher);
        // Internal issues never carry custom_fields, whatever the creator.
        QVERIFY(!json["issue"].contains("custom_fields"));
    }

    // Sections are joined with CRLF and each is followed by a blank line. The version line reads
    // dd/MM/yyyy - hh:mm - version. Setting withScreenImage appends the image heading and a
    // markdown image that points at ImgForm.jpg.
    void taskDescription() {
        TaskDescriptionParts parts;
        parts.requesterName = QStringLiteral("Ana Souza");
        parts.text = QStringLiteral("Erro ao gravar");
        // Without a screen path the whole block goes, the version included.
        QCOMPARE(BuildTaskDescription(parts), QStringLiteral("Solicitante: Ana Souza\r\n\r\nErro ao gravar\r\n\r\n"));
        parts.screenPath = QStringLiteral("Quorvel.exe");
        parts.formName = QStringLiteral("frmLoteCxUnit");
        parts.programTime = QDateTime(QDate(2021, 3, 25), QTime(14, 30));
        parts.programVersion = QStringLiteral("1.2.3");
        parts.withScreenImage = true;
        QCOMPARE(BuildTaskDescription(parts),
                 QStringLiteral("Solicitante: Ana Souza\r\n\r\nCaminho da Tela: Quorvel.exe\r\nFormulário: frmLoteCxUnit\r\n"
                                "Versão Sistema: 25/03/2021 - 14:30 - 1.2.3\r\n\r\nErro ao gravar\r\n\r\n"
                                "Imagem da Tela:\r\n![](ImgForm.jpg)"));
        // With an empty version, the trailing " - version" is dropped but the date and time stay.
        parts.programVersion.clear();
        QVERIFY(BuildTaskDescription(parts).contains(QStringLiteral("Versão Sistema: 25/03/2021 - 14:30\r\n")));
    }

    // The expected strings show that project_id=124 and cf_4 (from the key argument) always come
    // first. An empty user puts a fixed encoded value in cf_5 instead of the name. Ticket 0 omits
    // issue_id. The text goes to subject or description with a ~ prefix, depending on the bool.
    // created_on appears only when both dates are set. Status 0 becomes an encoded *.
    void searchQuery_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("ticket");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("subject");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all, one date only") << "" << 0 << "" << true << QDate(2024, 1, 1) << QDate() << 0
                                            << "project_id=124&cf_4=0001&cf_5=%21%2A&status_id=%2A";
        // The text is fully percent-encoded: + becomes %2B, & becomes %26, # becomes %23, a blank
        // becomes %20, and é is written as its UTF-8 bytes %C3%A9. The date range is joined as ><
        // with | between the two dates.
        QTest::newRow("every filter") << "BRALTO" << 42 << "a+b & c#d é" << true << QDate(2024, 1, 1)
                                      << QDate(2024, 2, 29) << 7
                                      << "project_id=124&cf_4=0001&cf_5=BRALTO&issue_id=42"
                                         "&subject=~a%2Bb%20%26%20c%23d%20%C3%A9&created_on=%3E%3C2024-01-01%7C2024-02-29"
                                         "&status_id=7";
        QTest::newRow("description") << "U" << 0 << "falha" << false << QDate() << QDate() << 3
                                     << "project_id=124&cf_4=0001&cf_5=U&description=~falha&status_id=3";
    }
    void searchQuery() {
        QFETCH(QString, user);
        QFETCH(int, ticket);
        QFETCH(QString, text);
        QFETCH(bool, subject);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, status);
        QFETCH(QString, expected);
        // With an empty base and path, UrlWithQuery yields just "?" plus the query, so the
        // comparison checks only the query.
        const QString url = UrlWithQuery(QString(), QString(),
                                         BuildSearchQuery(QStringLiteral("0001"), user, {ticket, text, subject, from, to, status}));
        QCOMPARE(url, QStringLiteral("?") + expected);
    }

    // A timestamp ending in Z is read as UTC and returned converted to local time. A date-only
    // string still parses to that date, and an empty string gives an invalid QDateTime.
    void trackerDateIsUtc() {
        const QDateTime moment = ParseTrackerDate(QStringLiteral("2024-03-15T14:30:05Z"));
        QCOMPARE(moment, QDateTime(QDate(2024, 3, 15), QTime(14, 30, 5), Qt::UTC).toLocalTime());
        QCOMPARE(moment.timeSpec(), Qt::LocalTime);
        QCOMPARE(ParseTrackerDate(QStringLiteral("2024-03-15")).date(), QDate(2024, 3, 15));
        QVERIFY(!ParseTrackerDate(QString()).isValid());
    }

    // StoreIssue cleans the reply as it stores it. The description loses its trailing screen-image
    // block, leaving only "Texto". The journal with empty notes, which only changes status, is
    // dropped. The ImgForm.jpg attachment is dropped while log.txt is kept. Custom fields 4 and 7
    // fill the key and system descriptions.
    void storeIssueCleansAndMerges() {
        const auto issue = nlohmann::json::parse(R"J({"id": 7, "subject": "S", "status": {"id": 6, "name": "Rejeitada"},
            "description": "Texto\r\n\r\nImagem da Tela:\r\n![](ImgForm.jpg)",
            "custom_fields": [{"id": 4, "value": "0001"}, {"id": 7, "value": "ZVK"}, {"id": 9, "value": "x"}],
            "created_on": "2024-01-02T10:00:00Z", "updated_on": "2024-01-03T10:00:00Z",
            "journals": [{"id": 1, "user": {"id": 5, "name": "Ana"}, "notes": "olá", "created_on": "2024-01-02T11:00:00Z"},
                         {"id": 2, "user": {"id": 5, "name": "Ana"}, "notes": "", "details": [{"name": "status_id"}]}],
            "attachments": [{"id": 3, "filename": "ImgForm.jpg", "content_url": "u1"},
                            {"id": 4, "filename": "log.txt", "content_url": "u2"}]})J");
        // Storing the same id a second time merges into the existing Ticket instead of appending a
        // new one.
        std::vector<Ticket> tickets;
        QCOMPARE(StoreIssue(tickets, issue), 0);
        QCOMPARE(StoreIssue(tickets, issue), 0); // again: nothing doubled
        QCOMPARE(tickets.size(), size_t(1));
        const Ticket& t = tickets[0];
        QCOMPARE(t.DESCRICAO, QStringLiteral("Texto"));
        QCOMPARE(t.LISTA_NOTAS.size(), 1);
        QCOMPARE(t.LISTA_NOTAS[0].DESC_NOTA, QStringLiteral("olá"));
        QCOMPARE(t.LISTA_ANEXOS.size(), 1);
        QCOMPARE(t.LISTA_ANEXOS[0].NOME_ARQ, QStringLiteral("log.txt"));
        QCOMPARE(t.CF_CHAVE_DESC, QStringLiteral("0001"));
        QCOMPARE(t.CF_SISTEMA_DESC, QStringLiteral("ZVK"));
        QCOMPARE(t.AUTOR_ID, 0); // no author in the reply: left empty
        QCOMPARE(t.STATUS_ID, 6);
    }

    // NIVEL counts steps up the parent chain: Neto→Filho→Dev gives 2. A project whose parent 999
    // is not in the list gets level 0. The 96/97 pair point at each other, so ComputeProjectLevels
    // has to finish on a cycle for this test to return at all.
    void projectLevels() {
        QList<ProjectItem> projects{{83, QStringLiteral("Dev"), 0, 0, 0},
                                    {91, QStringLiteral("Neto"), 2, 90, 0},
                                    {90, QStringLiteral("Filho"), 1, 83, 0},
                                    {95, QStringLiteral("Órfão"), 3, 999, 0},
                                    {96, QStringLiteral("Laço"), 4, 97, 0},
                                    {97, QStringLiteral("Laço 2"), 5, 96, 0}};
        ComputeProjectLevels(projects);
        QCOMPARE(projects[1].NIVEL, 2);
        QCOMPARE(projects[3].NIVEL, 0);
        // UserProjects keeps only the listed ids and orders each parent before its children,
        // whatever the order of the id list. It indents DESC with three blanks per level.
        const auto mine = UserProjects(projects, {91, 83, 90});
        QCOMPARE(mine.size(), 3);
        QCOMPARE(mine[0].DESC, QStringLiteral("Dev"));
        QCOMPARE(mine[1].DESC, QStringLiteral("   Filho"));
        QCOMPARE(mine[2].DESC, QStringLiteral("      Neto"));
    }

    // SistemaFolder writes the main ini and the credentials file side by side and builds the
    // settings object from them. The shared API key is read from the credentials file, not from
    // the [Redmine] KEY entry in the main ini.
    void settingsKeepSecretsOutOfTheProgram() {
        SistemaFolder folder;
        folder.writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\nCHAVE=1\n[Redmine]\nURL=http://127.0.0.1:1/\nKEY=da-ini\n"
                                       "[WebServices]\nIntegracao=http://127.0.0.1:2\n"));
        folder.writeCredentials(QStringLiteral("[Credenciais]\nDB_PASSWORD_1=x\nREDMINE_API_KEY=k\nREDMINE_KEY=pessoal\n"));
        auto sistema = folder.build();
        const TrackerSettings settings = TrackerSettings::FromSistema(*sistema);
        // The trailing slash of the configured URL is removed.
        QCOMPARE(settings.trackerUrl, QStringLiteral("http://127.0.0.1:1"));
        QCOMPARE(settings.sharedApiKey, QStringLiteral("k"));
        QCOMPARE(settings.personalKey, QStringLiteral("pessoal")); // Credenciais.ini wins
        // This setup has everything tickets need, but the requester still lacks the [WebServices]
        // Email, the token salt and the requester password. missingForRequester reports those by
        // name.
        QVERIFY(settings.missingForTickets().isEmpty());
        const QString missing = settings.missingForRequester().join(QLatin1Char('\n'));
        QVERIFY(missing.contains(QStringLiteral("[WebServices] Email")));
        QVERIFY(missing.contains(QStringLiteral("REDMINE_TOKEN_SALT")));
        QVERIFY(missing.contains(QStringLiteral("REDMINE_SENHA_SOLICITANTE")));
    }
};

// Runs under QCoreApplication, so no GUI is created; the .moc include that follows supplies the
// Q_OBJECT code for this class.
QTEST_GUILESS_MAIN(TestTrackerText)
#include "tst_tracker_text.moc"
