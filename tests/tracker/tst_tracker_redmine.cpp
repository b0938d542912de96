// The ticket windows against a real Redmine on 127.0.0.1 and the support service's stand-in.
#include "TrackerSite.h"
#include "common/ScriptedMessages.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "kit/Guard.h"
#include "kit/uMDButton.h"
#include "net/HttpClient.h"
#include "tracker/FCadRedmine.h"
#include "tracker/FPesqRedmine.h"
#include "tracker/FRedmineInterno.h"
#include "tracker/SiteTicket.h"
#include "utils/QvError.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Writes `bytes` to `name` inside `dir` and returns the full path. An existing file is
// overwritten, which the retry case uses to create a file after it has already been attached.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

// Reads one issue with the admin key, including attachments, watchers and journals, and returns
// its "issue" object.
nlohmann::json readIssue(const TrackerSite& site, int id) {
    const TrackerHttp admin = site.admin();
    return admin.TrackerGet(admin.url(QStringLiteral("/issues/%1.json").arg(id),
                                      {{QStringLiteral("include"), QStringLiteral("attachments,watchers,journals")}}),
                            QStringLiteral("leitura"))["issue"];
}

// Gives "filename|content_type" for each attachment, sorted, so comparisons do not depend on the
// order the tracker lists them in.
QStringList attachmentNames(const nlohmann::json& issue) {
    QStringList names;
    for (const auto& a : issue["attachments"])
        names << JsonText(a, "filename") + QLatin1Char('|') + JsonText(a, "content_type");
    names.sort();
    return names;
}

// A ticket of the site filed straight through the tracker, as another station would.
int fileTicket(const TrackerSite& site, const QString& company, const QString& user, const QString& subject,
               const QString& description, int status = 1) {
    SiteTask task;
    task.TITULO = subject;
    task.ID_SITUACAO = status;
    const TrackerHttp http = site.site();
    // Posted with the site key, a fixed requester, no attachments, and the given company and user.
    const auto reply = http.TrackerPostJson(
        http.url(QStringLiteral("/issues.json")),
        BuildIssueJson(task, description, {QStringLiteral("Ana"), QStringLiteral("ana@example.com"), 0}, {}, company, user));
    const int id = JsonInt(reply["issue"], "id");
    // A new ticket always starts as "Nova"; other statuses come with a change.
    if (status != 1)
        http.TrackerPutJson(http.url(QStringLiteral("/issues/%1.json").arg(id)),
                            QByteArray("{\"issue\": {\"status_id\": ") + QByteArray::number(status) + "}}");
    return id;
}

// QV_SCREENSHOT_DIR=<folder> keeps a picture of each window for a person to look at.
void keepPicture(QWidget& window, const QString& name) {
    // When the variable is unset or empty nothing is saved; otherwise the window is saved as
    // `name`.png in that folder.
    const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

void pushButton(QWidget* parent, const QString& name) {
    // Searches all descendants by object name. A missing button fails the check with its name and
    // returns before click().
    auto* button = parent->findChild<QPushButton*>(name);
    QVERIFY2(button != nullptr, qPrintable(name));
    button->click();
}

} // namespace

// Every case shares one TrackerSite created in initTestCase. Each case uses RunTag to make its
// tickets and users distinct within the shared tracker and database.
class TestTrackerRedmine : public QObject {
    Q_OBJECT

    std::unique_ptr<TrackerSite> site;
    // Lives as long as the test object, so files written into it stay until the run ends.
    QTemporaryDir files;

private slots:
    void initTestCase() {
        site = std::make_unique<TrackerSite>();
        // Without the environment, the run fails at once with the hint from problem_.
        if (!site->ready())
            QFAIL(qPrintable(site->problem()));
    }
    // Destroying the site closes its database connections, as the TrackerSite destructor does.
    void cleanupTestCase() { site.reset(); }

    void siteTicketEndToEnd() {
        ScriptedMessages boxes;
        // The requester must be in USUARIOS before the window opens, because the window loads it
        // by NOME_US while starting up.
        site->db().execute(QStringLiteral("insert into USUARIOS (NOME_US, NOME_COMPLETO_US, EMAIL_US) values "
                                          "('BRALTO', 'Suporte Bralto', 'suporte@example.com')"));
        QWidget caller;
        // The caller's object name appears in the description as "Formulário: frmLoteCxUnit". The
        // expected 900×562 image keeps the caller's 1280:800 ratio at a width of 900 (800 × 900 /
        // 1280 = 562.5, kept as 562).
        caller.setObjectName(QStringLiteral("frmLoteCxUnit"));
        caller.resize(1280, 800);
        caller.show();
        const QString company = QStringLiteral("E2E") + RunTag();
        // The screen path is passed with a '&', and the description check below expects it without
        // one.
        TfrmCadRedmine window(&caller, QStringLiteral("&Quorvel.exe"), QStringLiteral("BRALTO"), company,
                              site->sistema(), site->settings());
        QVERIFY(!window.screenImagePath().isEmpty());
        QCOMPARE(QImage(window.screenImagePath()).size(), QSize(900, 562));
        window.show();
        // The add button is enabled only after the window's startup loading finishes; QTRY_VERIFY
        // runs the event loop until then.
        QTRY_VERIFY(window.btAddTarefaRedmine()->isEnabled());
        QCOMPARE(window.requester().trackerId, 17);
        QVERIFY(boxes.boxes().isEmpty());

        // The stored names lose accents and spaces: "Relatório  Final.pdf" becomes
        // "RelatorioFinal.pdf" in the attachment list checked below.
        window.AddAttachment(writeFile(files, QStringLiteral("Relatório  Final.pdf"), "%PDF-1.4 teste"));
        window.AddAttachment(writeFile(files, QStringLiteral("dados.csv"), "a;b\n1;2\n"));
        // The subject carries +, &, # and accents, and is compared back verbatim from the tracker.
        window.edTitulo()->setText(QStringLiteral("Falha ao gravar + & # ação ") + RunTag());
        window.mmDescricao()->setPlainText(QStringLiteral("Linha 1\nLinha 2 çã"));
        // Asking for the screen image adds an ImgForm.jpg attachment and an "Imagem da Tela" block
        // that links it in the description.
        window.cbEnviarImagem()->setChecked(true);
        keepPicture(window, QStringLiteral("cadredmine"));
        window.btAddTarefaRedmine()->click();
        QVERIFY2(boxes.lastText().endsWith(QStringLiteral(" criado com Sucesso.")), qPrintable(boxes.lastText()));
        QCOMPARE(boxes.boxes().last().kind, MessageKind::Info);
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("Ticket Cliente #%1").arg(window.created().id)));
        // After a success both buttons are disabled, so a further click cannot file the ticket
        // again.
        QVERIFY(!window.btAddTarefaRedmine()->isEnabled());
        QVERIFY(!window.btAddAnexo()->isEnabled());

        const auto issue = readIssue(*site, window.created().id);
        QCOMPARE(JsonText(issue, "subject"), window.edTitulo()->text());
        QCOMPARE(JsonInt(issue["tracker"], "id"), 40);
        QCOMPARE(JsonInt(issue["project"], "id"), 124);
        QCOMPARE(attachmentNames(issue), QStringList({"ImgForm.jpg|image/jpeg", "RelatorioFinal.pdf|application/pdf",
                                                      "dados.csv|text/csv"}));
        // The single watcher is the requester's tracker account, id 17, as checked above.
        QCOMPARE(issue["watchers"].size(), size_t(1));
        QCOMPARE(JsonInt(issue["watchers"][0], "id"), 17);
        QStringList fields;
        for (const auto& field : issue["custom_fields"])
            fields << JsonText(field, "value");
        // Custom field values in order: company, user, the user's e-mail from USUARIOS, and a
        // fixed value.
        QCOMPARE(fields, QStringList({company, QStringLiteral("BRALTO"), QStringLiteral("suporte@example.com"), QStringLiteral("ZVK")}));
        const QString description = JsonText(issue, "description");
        // The description uses CRLF line ends and starts with the requester's full name, the
        // screen path, the form name and then the system version.
        QVERIFY(description.startsWith(QStringLiteral("Solicitante: Suporte Bralto\r\n\r\nCaminho da Tela: Quorvel.exe\r\n"
                                                      "Formulário: frmLoteCxUnit\r\nVersão Sistema: ")));
        QVERIFY(description.contains(QStringLiteral("Linha 1\r\nLinha 2 çã\r\n\r\nImagem da Tela:\r\n![](ImgForm.jpg)")));
    }

    void failedUploadThenRetryUploadsTheRest() {
        ScriptedMessages boxes;
        site->db().execute(QStringLiteral("insert into USUARIOS (NOME_US, NOME_COMPLETO_US, EMAIL_US) values "
                                          "('RETRY', 'Suporte Bralto', 'suporte@example.com')"));
        TfrmCadRedmine window(nullptr, QString(), QStringLiteral("RETRY"), QStringLiteral("R") + RunTag(), site->sistema(),
                              site->settings());
        window.show();
        QTRY_VERIFY(window.btAddTarefaRedmine()->isEnabled());
        QTemporaryDir dir;
        window.AddAttachment(writeFile(dir, QStringLiteral("primeiro.txt"), "um"));
        const QString later = dir.filePath(QStringLiteral("segundo.txt"));
        window.AddAttachment(later); // not there yet: its upload fails
        window.edTitulo()->setText(QStringLiteral("Nova tentativa"));
        window.mmDescricao()->setPlainText(QStringLiteral("x"));
        window.btAddTarefaRedmine()->click();
        // A failed upload stops the send with an error box, and no ticket is created.
        QCOMPARE(boxes.boxes().last().kind, MessageKind::Error);
        QCOMPARE(window.created().id, 0);
        // The first file's upload token is kept while the second stays empty.
        const QString firstToken = window.attachments()[0].TOKEN;
        QVERIFY(!firstToken.isEmpty());
        QVERIFY(window.attachments()[1].TOKEN.isEmpty());
        QVERIFY(window.btAddTarefaRedmine()->isEnabled());

        // The missing file now exists, so the second click can upload it.
        writeFile(dir, QStringLiteral("segundo.txt"), "dois");
        window.btAddTarefaRedmine()->click();
        QVERIFY2(window.created().id > 0, qPrintable(boxes.lastText()));
        // The unchanged token shows the first file is not uploaded again on retry; only the file
        // without a token is sent.
        QCOMPARE(window.attachments()[0].TOKEN, firstToken);
        QCOMPARE(attachmentNames(readIssue(*site, window.created().id)),
                 QStringList({"primeiro.txt|text/plain", "segundo.txt|text/plain"}));
        // No requester image asked for, no screen path: neither block is in the text.
        QCOMPARE(JsonText(readIssue(*site, window.created().id), "description"),
                 QStringLiteral("Solicitante: Suporte Bralto\r\n\r\nx\r\n\r\n"));
    }

    void requesterRegistrationAndEmailCheck() {
        ScriptedMessages boxes;
        // The user and the e-mail are unique per run; the tag is upper-cased for the user name.
        const QString user = QStringLiteral("NOVO") + RunTag().toUpper();
        const QString email = QStringLiteral("jose.%1@example.com").arg(RunTag());
        // Only NOME_US is stored, so the window has no name or e-mail and asks for them in the
        // "Dados Solicitante" dialog while it starts.
        site->db().execute(QStringLiteral("insert into USUARIOS (NOME_US) values (:N)"), {{QStringLiteral("N"), user}});
        TfrmCadRedmine window(nullptr, QStringLiteral("Quorvel.exe"), user, QStringLiteral("0001"), site->sistema(),
                              site->settings());
        bool sawWrongCode = false;
        // Armed before show(), because the dialog appears while the window is starting.
        OnModal(QStringLiteral("Dados Solicitante"), [&](QWidget* dialog) {
            // Nothing typed: the first check speaks.
            pushButton(dialog, QStringLiteral("btGravarDadosSolicitante"));
            QCOMPARE(boxes.lastText(), QStringLiteral("Informe o Nome do Solicitante."));
            window.edNomeSolicitante()->setText(QStringLiteral("José"));
            window.edSobrenomeSolicitante()->setText(QStringLiteral("da Silva & Cia"));
            window.edEmailSolicitante()->setText(email);
            // Armed from inside the first callback, this catches "Validar Email", which opens when
            // the filled-in data is saved at the last push in this callback.
            OnModal(QStringLiteral("Validar Email"), [&](QWidget* codeDialog) {
                // A wrong code is tried first. The result goes into sawWrongCode and is checked
                // after the dialogs close.
                window.edCodValidacaoEmail()->setText(QStringLiteral("000000x"));
                pushButton(codeDialog, QStringLiteral("btValidarEmail"));
                sawWrongCode = boxes.lastText() == QStringLiteral("Código de validação inválido.");
                // The real code is read from the peer and confirmed with Return.
                window.edCodValidacaoEmail()->setText(site->lastCode(email));
                QTest::keyClick(window.edCodValidacaoEmail(), Qt::Key_Return);
            });
            pushButton(dialog, QStringLiteral("btGravarDadosSolicitante"));
        });
        window.show();
        // The 30 s timeout covers the code request and the registration, both going through the
        // peer to the tracker.
        QTRY_VERIFY_WITH_TIMEOUT(window.btAddTarefaRedmine()->isEnabled(), 30000);
        QVERIFY(sawWrongCode);
        QVERIFY(window.EmailVerified());
        // The full name is the first name and surname joined by a space, as saved in
        // NOME_COMPLETO_US.
        QCOMPARE(window.requester().fullName, QStringLiteral("José da Silva & Cia"));
        SqlQuery row(&site->db(), QStringLiteral("select NOME_COMPLETO_US, EMAIL_US from USUARIOS where NOME_US = :N"));
        row.setParam(QStringLiteral("N"), user);
        row.open();
        QCOMPARE(row.value(0).toString(), QStringLiteral("José da Silva & Cia"));
        QCOMPARE(row.value(1).toString(), email);
        row.close();
        // Registered in the tracker through the service, and found there again.
        QVERIFY(window.requester().trackerId > 0);
        const TrackerHttp admin = site->admin();
        const auto account = admin.TrackerGet(admin.url(QStringLiteral("/users/%1.json").arg(window.requester().trackerId)),
                                              QStringLiteral("conta"))["user"];
        QCOMPARE(JsonText(account, "firstname"), QStringLiteral("José"));
        QCOMPARE(JsonText(account, "lastname"), QStringLiteral("da Silva & Cia"));
        QCOMPARE(JsonText(account, "mail"), email);

        // The code request carried the name and the e-mail (also inside the token) as typed.
        const auto requests = site->supportRequests()["pedidos"];
        bool asked = false;
        for (const auto& r : requests)
            if (JsonText(r, "path").endsWith(QStringLiteral("/solicitar/codigo")) && JsonText(r["query"], "email") == email) {
                asked = true;
                QCOMPARE(JsonText(r["query"], "nome"), QStringLiteral("José da Silva & Cia"));
                QVERIFY(r["token_ok"].get<bool>());
            }
        QVERIFY(asked);

        // A confirmed e-mail kept as it was needs no new code to change the surname.
        const size_t before = site->supportRequests()["pedidos"].size();
        OnModal(QStringLiteral("Dados Solicitante"), [&](QWidget* dialog) {
            QCOMPARE(window.edNomeSolicitante()->text(), QStringLiteral("José"));
            QCOMPARE(window.edSobrenomeSolicitante()->text(), QStringLiteral("da Silva & Cia"));
            window.edSobrenomeSolicitante()->setText(QStringLiteral("Souza"));
            pushButton(dialog, QStringLiteral("btGravarDadosSolicitante"));
        });
        // Reopens "Dados Solicitante" with the stored first name and surname already filled in.
        window.btAtuCadSolicitanteClick();
        QCOMPARE(window.requester().fullName, QStringLiteral("José Souza"));
        for (size_t i = before; i < site->supportRequests()["pedidos"].size(); ++i)
            QVERIFY(!JsonText(site->supportRequests()["pedidos"][i], "path").contains(QStringLiteral("codigo")));
    }

    void emailServiceRefusalShowsItsMessage() {
        ScriptedMessages boxes;
        TfrmCadRedmine window(nullptr, QString(), QStringLiteral("NINGUEM"), QStringLiteral("0001"), site->sistema(),
                              site->settings());
        // An address without '@' is refused: VerifyEmail returns false, and an error box shows the
        // service's text with the address.
        QVERIFY(!window.VerifyEmail(QStringLiteral("sem-arroba"), QStringLiteral("Ana")));
        QCOMPARE(boxes.boxes().last().kind, MessageKind::Error);
        QCOMPARE(boxes.lastText(), QStringLiteral("Email inválido: sem-arroba"));
    }

    void internalTaskLoginLookupsAndSend() {
        ScriptedMessages boxes;
        TrackerSettings settings = site->settings();
        // With no personal key, the internal window must ask for a tracker login when it opens.
        settings.personalKey.clear();
        QWidget caller;
        caller.setObjectName(QStringLiteral("frmLoteCxUnit"));
        caller.resize(640, 480);
        caller.show();
        // The screen path "Lote&s" is shown as "Lotes" in edCaminhoTela.
        TfrmRedmineInterno window(&caller, QStringLiteral("Lote&s"), settings, site->folder());
        QVERIFY(!window.screenImagePath().isEmpty());
        struct Attempt {
            QString login, password, error;
        };
        // Tried in order: empty login, empty password, wrong password (the HTTP status line is
        // appended to the message), and a real account the peer does not list. After each, no key
        // is stored and the add button stays disabled.
        const QList<Attempt> attempts{
            {QStringLiteral(""), QStringLiteral("x"), QStringLiteral("Informe o Usuário.")},
            {QStringLiteral("analista"), QStringLiteral(""), QStringLiteral("Informe a Senha.")},
            {QStringLiteral("analista"), QStringLiteral("errada"), QStringLiteral("Usuário e/ou Senha Inválidos.\nHTTP/1.1 401 Unauthorized")},
            // A real account the support service does not list: refused, and its key not taken.
            {site->key(QStringLiteral("QV_TRACKER_OUTSIDER_LOGIN")), site->key(QStringLiteral("QV_TRACKER_OUTSIDER_PASSWORD")),
             QStringLiteral("Usuário e/ou Senha Inválidos.")},
        };
        OnModal(QStringLiteral("Login Redmine"), [&](QWidget* dialog) {
            for (const Attempt& attempt : attempts) {
                window.edLogin()->setText(attempt.login);
                window.edSenha()->setText(attempt.password);
                pushButton(dialog, QStringLiteral("btLogar"));
                QCOMPARE(boxes.lastText(), attempt.error);
                QVERIFY(window.ApiKey().isEmpty());
                QVERIFY(!window.btAddTarefaRedmine()->isEnabled());
            }
            // Finally the analyst's credentials from keys.env, sent with Return in the password
            // field.
            window.edLogin()->setText(site->key(QStringLiteral("QV_TRACKER_ANALYST_LOGIN")));
            window.edSenha()->setText(site->key(QStringLiteral("QV_TRACKER_ANALYST_PASSWORD")));
            QTest::keyClick(window.edSenha(), Qt::Key_Return);
        });
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.btAddTarefaRedmine()->isEnabled(), 30000);
        // The stored key is the analyst's, and the author id 20 is checked again on the issue
        // below.
        QCOMPARE(window.ApiKey(), site->key(QStringLiteral("QV_TRACKER_ANALYST_KEY")));
        QCOMPARE(window.TrackerUserId(), 20);
        QCOMPARE(window.edUsuario()->text(), QStringLiteral("Ana Lívia Souza"));
        QCOMPARE(window.edCaminhoTela()->text(), QStringLiteral("Lotes"));

        // Project names are indented by three spaces per level of nesting.
        QStringList projects;
        for (int i = 0; i < window.cbProjeto()->count(); ++i)
            projects << window.cbProjeto()->itemText(i);
        // Paged past the first 100 projects: the last extra one is there.
        QCOMPARE(projects, QStringList({"Desenvolvimento", "   Módulos", "      Estação de Lotes", "Projeto Extra 105",
                                        "Tickets de Clientes"}));
        // The project is fixed to the first entry and cannot be changed.
        QCOMPARE(window.cbProjeto()->currentText(), QStringLiteral("Desenvolvimento"));
        QVERIFY(!window.cbProjeto()->isEnabled());
        QCOMPARE(window.cbTipo()->currentText(), QStringLiteral("Suporte"));
        QCOMPARE(window.cbPrioridade()->currentText(), QStringLiteral("Normal"));
        QList<int> members;
        // Assignees are held as item data, so the list compares tracker user ids rather than
        // names.
        for (int i = 0; i < window.cbAtribuido()->count(); ++i)
            members << window.cbAtribuido()->itemData(i).toInt();
        // 21 is not in the service's list, 23 is locked: neither can be chosen.
        QCOMPARE(members, QList<int>({20, 5, 17, 22}));

        // No assignee chosen yet, so the send is refused with a message.
        window.btAddTarefaRedmineClick();
        QCOMPARE(boxes.lastText(), QStringLiteral("Informe o Atribuído para da Tarefa"));
        window.cbAtribuido()->setCurrentIndex(window.cbAtribuido()->findData(22));
        window.edTitulo()->setText(QStringLiteral("Tarefa interna ") + RunTag());
        window.mmDescricao()->setPlainText(QStringLiteral("Ver a tela\nsegunda linha"));
        window.AddAttachment(writeFile(files, QStringLiteral("nota interna.txt"), "interno"));
        int listed = 0;
        OnModal(QStringLiteral("Adicionar Imagem na Descrição"), [&](QWidget* dialog) {
            // When the image dialog opens, its list holds one entry: the attachment added just
            // before.
            listed = window.lbImagens()->count();
            pushButton(dialog, QStringLiteral("btSelecImgTxt"));
        });
        // Choosing the attachment appends a link with its cleaned name, "notainterna.txt", right
        // after the last character of the description, with no separator.
        window.btAddImgTxtClick();
        QCOMPARE(listed, 1);
        QCOMPARE(window.mmDescricao()->toPlainText(), QStringLiteral("Ver a tela\nsegunda linha![](notainterna.txt)"));
        keepPicture(window, QStringLiteral("redmineinterno"));
        window.btAddTarefaRedmineClick();
        QVERIFY2(window.created().id > 0, qPrintable(boxes.lastText()));
        QCOMPARE(boxes.lastText(), QStringLiteral("Suporte #%1 criado com Sucesso.").arg(window.created().id));
        // The created ticket's label is also put on the clipboard.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Suporte #%1").arg(window.created().id));

        const auto issue = readIssue(*site, window.created().id);
        QCOMPARE(JsonInt(issue["assigned_to"], "id"), 22);
        QCOMPARE(JsonInt(issue["author"], "id"), 20);
        QCOMPARE(JsonInt(issue["project"], "id"), 83);
        QCOMPARE(JsonInt(issue["watchers"][0], "id"), 17);
        // The internal description has no requester line, and the memo's line breaks are sent as
        // CRLF.
        QCOMPARE(JsonText(issue, "description"),
                 QStringLiteral("Caminho da Tela: Lotes\r\nFormulário: frmLoteCxUnit\r\n\r\nVer a tela\r\nsegunda linha![](notainterna.txt)\r\n\r\n"
                                "Imagem da Tela:\r\n![](ImgForm.jpg)"));
        QCOMPARE(attachmentNames(issue), QStringList({"ImgForm.jpg|image/jpeg", "notainterna.txt|text/plain"}));
    }

    void ticketSearchFilters_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("found"); // subjects' endings, in update order
        QTest::newRow("all") << "" << QStringList({"A", "B + & # ç", "C", "D"});
        QTest::newRow("ticket number") << "id:B" << QStringList({"B + & # ç"});
        QTest::newRow("subject with signs") << "subject:+ & # ç" << QStringList({"B + & # ç"});
        QTest::newRow("description") << "description:pedido travado" << QStringList({"C"});
        QTest::newRow("status Pendente") << "status:7" << QStringList({"D"});
        QTest::newRow("created today") << "today" << QStringList({"A", "B + & # ç", "C", "D"});
        QTest::newRow("created yesterday") << "yesterday" << QStringList();
        // With a page size of 1 the same four tickets come back, so the window keeps fetching
        // pages until the last one.
        QTest::newRow("second page") << "page:1" << QStringList({"A", "B + & # ç", "C", "D"});
    }
    void ticketSearchFilters() {
        QFETCH(QString, filter);
        QFETCH(QStringList, found);
        // Static, so the tickets are filed once for the first data row and reused by the rest; an
        // empty company marks that first run.
        static QString company;
        static QHash<QString, int> ids;
        if (company.isEmpty()) {
            company = QStringLiteral("S") + RunTag();
            const QList<std::tuple<QString, QString, int>> tickets{
                {QStringLiteral("A"), QStringLiteral("primeiro"), 1},
                {QStringLiteral("B + & # ç"), QStringLiteral("segundo"), 1},
                {QStringLiteral("C"), QStringLiteral("o pedido travado"), 2},
                {QStringLiteral("D"), QStringLiteral("quarto"), 7}};
            for (const auto& [subject, text, status] : tickets) {
                // The id is stored under the subject's first letter, which is what the "id:" rows
                // look up.
                ids[subject.left(1)] = fileTicket(*site, company, QString(), QStringLiteral("Busca ") + subject, text, status);
                QTest::qWait(1100); // distinct update times
            }
            // Another user of the same company, and the same user at another company: never listed.
            fileTicket(*site, company, QStringLiteral("OUTRO"), QStringLiteral("Busca X"), QStringLiteral("x"));
            fileTicket(*site, company + QStringLiteral("9"), QString(), QStringLiteral("Busca Y"), QStringLiteral("y"));
        }
        ScriptedMessages boxes;
        TfrmPesqRedmine window(nullptr, QString(), company, site->settings());
        window.show();
        const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
        // Each filter prefix sets exactly one search field: the ticket number, the subject text,
        // the description text with its radio button, the status, a one-day date range, or the
        // page size.
        if (filter.startsWith(QStringLiteral("id:")))
            window.ceIdRedmine()->setText(QString::number(ids[filter.mid(3)]));
        else if (filter.startsWith(QStringLiteral("subject:")))
            window.edTexto()->setText(filter.mid(8));
        else if (filter.startsWith(QStringLiteral("description:"))) {
            window.rbDescricao()->setChecked(true);
            window.edTexto()->setText(filter.mid(12));
        } else if (filter.startsWith(QStringLiteral("status:")))
            window.cbSituacao()->setCurrentIndex(window.cbSituacao()->findData(filter.mid(7).toInt()));
        else if (filter == QLatin1String("today") || filter == QLatin1String("yesterday")) {
            window.dtInicial()->setText(filter == QLatin1String("today") ? today : yesterday);
            window.dtFinal()->setText(filter == QLatin1String("today") ? today : yesterday);
        } else if (filter.startsWith(QStringLiteral("page:")))
            window.setPageSize(filter.mid(5).toInt());
        window.btPesqClick();
        // No message box is expected for any filter, including a search that finds nothing.
        QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.lastText()));
        QStringList subjects;
        for (const Ticket& t : window.tickets())
            subjects << t.TITULO.mid(6);
        QCOMPARE(subjects, found);
        if (filter.isEmpty())
            keepPicture(window, QStringLiteral("pesqredmine"));
        // After a search, the first ticket is selected. Its creation time is in local time and
        // lies within ten minutes of now.
        if (!found.isEmpty()) {
            QCOMPARE(window.selectedTicket()->ID_REDMINE, window.tickets().front().ID_REDMINE);
            QVERIFY(window.tickets().front().DATA_CRIACAO.timeSpec() == Qt::LocalTime);
            QVERIFY(qAbs(window.tickets().front().DATA_CRIACAO.secsTo(QDateTime::currentDateTime())) < 600);
        }
    }

    void notesFilesAndDownload() {
        ScriptedMessages boxes;
        const QString company = QStringLiteral("N") + RunTag();
        TfrmPesqRedmine window(nullptr, QString(), company, site->settings());
        window.show();
        // Before any search no ticket is selected, so a note is refused.
        window.btGravarNotaClick();
        QCOMPARE(boxes.lastText(), QStringLiteral("Pesquise o Ticket antes de Adicionar as Notas."));
        const int id = fileTicket(*site, company, QString(), QStringLiteral("Com notas"),
                                  QStringLiteral("texto\r\n\r\nImagem da Tela:\r\n![](ImgForm.jpg)"));
        window.btPesqClick();
        QCOMPARE(window.tickets().size(), size_t(1));
        window.btGravarNotaClick();
        QCOMPARE(boxes.lastText(), QStringLiteral("Informe a Descrição da Nota."));
        window.mmNota()->setPlainText(QStringLiteral("Nota: ação + & # ok"));
        window.btGravarNotaClick();
        const Ticket* t = window.selectedTicket();
        QCOMPARE(t->ID_REDMINE, id);
        // The ticket was filed with an image block, but the shown description keeps only the text
        // before it.
        QCOMPARE(t->DESCRICAO, QStringLiteral("texto"));
        QCOMPARE(t->LISTA_NOTAS.size(), 1);
        QCOMPARE(t->LISTA_NOTAS[0].DESC_NOTA, QStringLiteral("Nota: ação + & # ok"));
        QCOMPARE(t->LISTA_NOTAS[0].USUARIO_ID, 5);

        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("Planilha Ação.csv"), "x;y\n1;2\n");
        // Adds the file to the selected ticket; "Planilha Ação.csv" is stored as
        // "PlanilhaAcao.csv".
        window.AddFile(path);
        QCOMPARE(window.selectedTicket()->LISTA_ANEXOS.size(), 1);
        QCOMPARE(window.selectedTicket()->LISTA_ANEXOS[0].NOME_ARQ, QStringLiteral("PlanilhaAcao.csv"));
        QCOMPARE(window.lbAnexos()->count(), 1);
        // Same cleaned name, other contents: refused.
        QTemporaryDir other;
        // "Planilha  Acao.csv" cleans to the same name, so it is refused, and the tracker still
        // holds a single attachment.
        window.AddFile(writeFile(other, QStringLiteral("Planilha  Acao.csv"), "outra"));
        QCOMPARE(boxes.lastText(), QStringLiteral("Já existe um Anexo com esse Nome de Arquivo."));
        QCOMPARE(readIssue(*site, id)["attachments"].size(), size_t(1));

        const QString target = dir.filePath(QStringLiteral("baixado.csv"));
        window.lbAnexos()->setCurrentRow(0);
        // Downloads the selected attachment to `target`; its bytes must equal what was uploaded.
        window.DownloadSelected(target);
        QFile downloaded(target);
        QVERIFY(downloaded.open(QIODevice::ReadOnly));
        QCOMPARE(downloaded.readAll(), QByteArray("x;y\n1;2\n"));
        // Addresses outside the tracker never get the key.
        QVERIFY_THROWS_EXCEPTION(QvError, site->site().DownloadAttachment(QStringLiteral("http://127.0.0.2:9/x"), target));

        // A note on a ticket gone meanwhile: the error is shown, the panel stays.
        const TrackerHttp admin = site->admin();
        // The ticket is found by a search and then deleted behind the window's back.
        const int gone = fileTicket(*site, company, QString(), QStringLiteral("Vai sumir"), QStringLiteral("x"));
        window.btPesqClick();
        window.selectTicket(gone);
        HttpClient http;
        http.setHeader(QStringLiteral("X-Redmine-API-Key"), site->key(QStringLiteral("QV_TRACKER_ADMIN_KEY")));
        // The deletion goes straight to the tracker with the admin key; 204 confirms it.
        QCOMPARE(http.deleteResource(admin.url(QStringLiteral("/issues/%1.json").arg(gone))).status, 204);
        window.mmNota()->setPlainText(QStringLiteral("tarde demais"));
        // RunGuarded returns false when the click raised an error. The box then shows the request
        // error with the tracker's 404 status line.
        QVERIFY(!RunGuarded([&] { window.btGravarNotaClick(); }));
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("Erro na Requisição.\nHTTP/1.1 404")));
    }

    void trackerReplacingTheTrackerIsAnError() {
        QList<AttachmentRow> rows;
        SiteTask task;
        task.TITULO = QStringLiteral("Tipo desconhecido");
        task.ID_TIPO = 99;
        try {
            // The tracker answers with a type other than the 99 that was sent, and SendIssue
            // reports this as an error.
            SendIssue(site->site(), rows, 99, [&](const QList<AttachmentRow>& uploaded) {
                return BuildIssueJson(task, QStringLiteral("x"), {}, uploaded, QStringLiteral("0001"), {});
            });
            // Reached only if SendIssue returned without raising an error.
            QFAIL("no error");
        } catch (const QvError& error) {
            QVERIFY2(error.text().contains(QStringLiteral("em vez do tipo 99")), qPrintable(error.text()));
        }
    }
};

QTEST_MAIN(TestTrackerRedmine)
#include "tst_tracker_redmine.moc"
