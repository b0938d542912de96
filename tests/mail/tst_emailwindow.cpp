// The standard e-mail window on a fresh database, driven offscreen: recipients from the
// registers and typed in, the checks before sending, an SMTP run against aiosmtpd and a
// desktop run through a stub xdg-email.
#include "LocalPeer.h"
#include "common/ScriptedMessages.h"
#include "common/SistemaFolder.h"
#include "common/TestDatabase.h"
#include "core/UGlobal.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "kit/uMDButton.h"
#include "mail/FEnviarEmailPadrao.h"
#include "mail/MailEditor.h"
#include "mail/PfEnvioEmail.h"
#include "mail/RecipientList.h"
#include "mail/RegisterChooser.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace {

// Runs `inside` on the next modal dialog as soon as it is up, then closes it if still open.
class NextModal {
public:
    // Only the first modal dialog that comes up is handled; seen stays empty when none appears.
    explicit NextModal(std::function<void(QWidget*)> inside) : inside_(std::move(inside)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            timer_.stop();
            seen = modal->windowTitle();
            inside_(modal);
            // A callback that already closed the dialog, for example with Return, leaves nothing
            // to close.
            if (modal->isVisible())
                modal->close();
        });
        timer_.start();
    }
    QString seen;

private:
    std::function<void(QWidget*)> inside_;
    QTimer timer_;
};

struct Site {
    // Writes the standard folder for the test database, then builds the system and creates and
    // configures its connections. other is a second connection used only by run and setSmtp.
    Site() {
        folder.writeStandard(db.connectionString());
        sistema = folder.build();
        sistema->CreateConnections();
        sistema->ConfigureConnections();
        other = db.connect(QStringLiteral("mail-test"));
        // Clients 1 and 5 share one address apart from letter case, and clients 3 and 4 have none,
        // so adding all the clients gives two entries.
        run("insert into CLIENTE (COD_CL, NOME_CL, EMAIL_CL) values (1, 'Alfa Calçados', "
            "'Compras@Alfa.test')");
        run("insert into CLIENTE (COD_CL, NOME_CL, EMAIL_CL) values (2, 'Beta Sapatos', 'vendas@beta.test')");
        run("insert into CLIENTE (COD_CL, NOME_CL, EMAIL_CL) values (3, 'Sem Email', null)");
        run("insert into CLIENTE (COD_CL, NOME_CL, EMAIL_CL) values (4, 'Vazio', '')");
        run("insert into CLIENTE (COD_CL, NOME_CL, EMAIL_CL) values (5, 'Alfa Filial', 'compras@alfa.test')");
        run("insert into FORNECEDOR (CODIGO, NOME, E_MAIL) values (10, 'Couros Sul', 'couro@sul.test')");
        run("insert into REPRESENTANTE (COD_RE, NOME_RE, EMAIL_RE) values (7, 'Rita', 'rita@rep.test')");
    }
    // Runs one statement on the second connection.
    void run(const char* sql) { SqlQuery(other.get(), QString::fromUtf8(sql)).execSql(); }
    void setSmtp(const QString& name, const QString& value) {
        // Firebird's UPDATE OR INSERT ... MATCHING writes the row or replaces it, so calling this
        // again for the same name overwrites the value.
        SqlQuery q(other.get(), QStringLiteral("update or insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) "
                                               "values ('SMTP', :P, :V) matching (GRUPO_PA, PARAM_PA)"));
        q.setParam(QStringLiteral("P"), name);
        q.setParam(QStringLiteral("V"), value);
        q.execSql();
    }

    // Members are destroyed in reverse order, so the connections close before the database goes.
    TestDatabase db;
    SistemaFolder folder;
    std::unique_ptr<TSistema> sistema;
    std::unique_ptr<SqlConnection> other;
};

} // namespace

class TestEmailWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void recipientListOneLowerCaseEntryInOrder();
    void tickedBoxAddsAllThenChooserOpensAgain();
    void chooserTakesTheFilteredRow();
    void manualAddressAndRemovalByKeyboard();
    void editorByKeyboard();
    void editorSizes();
    void validateSend_data();
    void validateSend();
    void smtpRunReadsTheParametersAndLogs();
    void badParameterEndsTheRunAndRestoresTheButton();
    void desktopRunCountsHandOversAndFailures();

private:
    // findChild returns null when no button has that name.
    TMDButton* buttonNamed(const char* name) const {
        return window_->findChild<TMDButton*>(QLatin1String(name));
    }

    std::unique_ptr<Site> site_;
    std::unique_ptr<ScriptedMessages> boxes_;
    TfrmEnviarEmailPadrao* window_ = nullptr;
    // The owner is the window's parent; deleting it deletes the window, which window_ only points
    // to.
    std::unique_ptr<QWidget> owner_;
    QTemporaryDir certs_;
};

void TestEmailWindow::initTestCase() {
    // Makes a test authority and a server certificate named with "good"; the SMTP test uses
    // good-ca.pem, good-server.pem and good-server.key.
    QVERIFY(LocalPeer::makeTestCa(certs_.path(), QStringLiteral("good")));
}

void TestEmailWindow::init() {
    site_ = std::make_unique<Site>();
    boxes_ = std::make_unique<ScriptedMessages>();
    owner_ = std::make_unique<QWidget>();
    window_ = new TfrmEnviarEmailPadrao(owner_.get(), *site_->sistema);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
}

// The owner goes first, so the window is deleted before the messages and the database it uses;
// window_ is cleared because it would dangle.
void TestEmailWindow::cleanup() {
    owner_.reset();
    window_ = nullptr;
    boxes_.reset();
    site_.reset();
}

void TestEmailWindow::recipientListOneLowerCaseEntryInOrder() {
    RecipientList list;
    QAbstractItemModelTester tester(&list);
    // Addresses are stored in lower case and compared without regard to case, so the second call
    // is a duplicate. An empty address is refused.
    QVERIFY(list.AddAddress(QStringLiteral("Zeca@Loja.test"), QStringLiteral("Manual")));
    QVERIFY(!list.AddAddress(QStringLiteral("zeca@loja.test"), QStringLiteral("Cliente")));
    QVERIFY(!list.AddAddress(QString(), QStringLiteral("Manual")));
    // Of the five addresses only bia and ana are added: the empty one is skipped, ZECA is already
    // present, and ana@LOJA repeats the Ana just added, so the call returns 2.
    QCOMPARE(list.AddAddresses({QStringLiteral("bia@loja.test"), QStringLiteral(""),
                                QStringLiteral("ZECA@loja.test"), QStringLiteral("Ana@loja.test"),
                                QStringLiteral("ana@LOJA.test")},
                               QStringLiteral("Cliente")),
             2);
    QCOMPARE(list.addresses(), QStringList({QStringLiteral("ana@loja.test"), QStringLiteral("bia@loja.test"),
                                            QStringLiteral("zeca@loja.test")}));
    // The list is sorted by address, and zeca, at index 2, keeps the type from its first entry.
    QCOMPARE(list.entry(2).type, QStringLiteral("Manual"));
    QCOMPARE(list.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Endereço"));
    QCOMPARE(list.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Tipo"));
}

void TestEmailWindow::tickedBoxAddsAllThenChooserOpensAgain() {
    QCOMPARE(window_->tabs()->currentIndex(), 0);
    QCOMPARE(window_->selectAllBox()->focusPolicy(), Qt::ClickFocus);
    // With the box ticked, btCliente adds every client that has an address and then unticks the
    // box.
    window_->selectAllBox()->setChecked(true);
    QTest::mouseClick(buttonNamed("btCliente"), Qt::LeftButton);
    QCOMPARE(window_->recipients().addresses(),
             QStringList({QStringLiteral("compras@alfa.test"), QStringLiteral("vendas@beta.test")}));
    QCOMPARE(window_->recipients().entry(0).type, QStringLiteral("Cliente"));
    QVERIFY(!window_->selectAllBox()->isChecked());
    QCOMPARE(window_->recipientGrid()->currentIndex().row(), 0);

    // The box is unticked now, so the same button opens the chooser; leaving it adds nothing and
    // shows no message.
    NextModal chooser([](QWidget*) {}); // left without choosing
    QTest::mouseClick(buttonNamed("btCliente"), Qt::LeftButton);
    QCOMPARE(chooser.seen, QStringLiteral("Procura por Cliente"));
    QCOMPARE(window_->recipients().count(), 2);
    QVERIFY(boxes_->boxes().isEmpty());
}

void TestEmailWindow::chooserTakesTheFilteredRow() {
    NextModal chooser([](QWidget* modal) {
        auto* dialog = qobject_cast<RegisterChooser*>(modal);
        QVERIFY(dialog);
        // The filter leaves one supplier, and Return takes that row.
        QTest::keyClicks(dialog->filterEdit(), QStringLiteral("couros"));
        QTest::keyClick(dialog->filterEdit(), Qt::Key_Return);
    });
    QTest::mouseClick(buttonNamed("btFornecedor"), Qt::LeftButton);
    QCOMPARE(chooser.seen, QStringLiteral("Procura por Fornecedor"));
    QCOMPARE(window_->recipients().addresses(), QStringList({QStringLiteral("couro@sul.test")}));
    QCOMPARE(window_->recipients().entry(0).type, QStringLiteral("Fornecedor"));

    NextModal representative([](QWidget* modal) {
        // Return on an empty filter takes the one representative on file.
        QTest::keyClick(static_cast<RegisterChooser*>(modal)->filterEdit(), Qt::Key_Return);
    });
    QTest::mouseClick(buttonNamed("btRepresentante"), Qt::LeftButton);
    QCOMPARE(representative.seen, QStringLiteral("Pesquisa por Representante"));
    QCOMPARE(window_->recipients().count(), 2);
    QCOMPARE(window_->recipients().entry(1).address, QStringLiteral("rita@rep.test"));
    QCOMPARE(window_->recipients().entry(1).type, QStringLiteral("Representante"));
}

void TestEmailWindow::manualAddressAndRemovalByKeyboard() {
    NextModal input([](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->labelText(), QStringLiteral("Email"));
        QCOMPARE(dialog->textValue(), QString());
        // The typed address is stored in lower case.
        QTest::keyClicks(dialog->findChild<QLineEdit*>(), QStringLiteral("Novo@Cliente.test"));
        QTest::keyClick(dialog->findChild<QLineEdit*>(), Qt::Key_Return);
    });
    QTest::mouseClick(buttonNamed("btManual"), Qt::LeftButton);
    QCOMPARE(input.seen, QStringLiteral("Digite o Email"));
    QCOMPARE(window_->recipients().addresses(), QStringList({QStringLiteral("novo@cliente.test")}));
    QCOMPARE(window_->recipients().entry(0).type, QStringLiteral("Manual"));

    window_->AddAddress(QStringLiteral("outro@cliente.test"), QStringLiteral("Manual"));
    QTableView* grid = window_->recipientGrid();
    grid->setFocus();
    grid->setCurrentIndex(window_->recipients().index(0, 0));
    // Delete removes the grid's current row, here the first address.
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(window_->recipients().addresses(), QStringList({QStringLiteral("outro@cliente.test")}));

    // Shortcuts reach only the active window, so Ctrl+2 is sent after waiting for activation; it
    // switches to the second tab.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_));
    QTest::keyClick(grid, Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(window_->tabs()->currentIndex(), 1);
}

void TestEmailWindow::editorByKeyboard() {
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_));
    // Ctrl+2 opens the editor tab; the window was made active first so that the shortcut is
    // delivered.
    QTest::keyClick(window_->recipientGrid(), Qt::Key_2, Qt::ControlModifier);
    QTextEdit* edit = window_->editor()->edit();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("Oi"));
    // Enter is a new paragraph here, not the window's move to the next field.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
    // Ctrl+B turns bold on, so "forte" is typed in a bold span in the HTML.
    QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("forte"));
    QCOMPARE(window_->editor()->plainText(), QStringLiteral("Oi\nforte"));
    const QString html = window_->BodyHtml();
    QVERIFY2(html.contains(QStringLiteral("font-weight:700;\">forte</span>")), qPrintable(html));
    // BodyHtml gives a fragment, with no body element.
    QVERIFY(!html.contains(QStringLiteral("<body")));
    // Tab leaves the editor instead of typing a tab.
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != edit);
    QCOMPARE(window_->editor()->plainText(), QStringLiteral("Oi\nforte"));
}

void TestEmailWindow::editorSizes() {
    QComboBox* sizes = window_->editor()->sizeCombo();
    QStringList names;
    for (int i = 0; i < sizes->count(); ++i)
        names << sizes->itemText(i);
    QCOMPARE(names, QStringList({QStringLiteral("Pequena"), QStringLiteral("Média"), QStringLiteral("Normal"),
                                 QStringLiteral("Maior"), QStringLiteral("Grande"),
                                 QStringLiteral("Extra Grande")}));
    QTextEdit* edit = window_->editor()->edit();
    sizes->setCurrentIndex(5);
    // setCurrentIndex alone does not emit activated, which Qt sends only on user selection, so the
    // signal is emitted by hand.
    emit sizes->activated(5); // "Extra Grande": size 7
    QTest::keyClicks(edit, QStringLiteral("grande"));
    QCOMPARE(edit->currentFont().pointSizeF(), MailEditor::pointSizeOfHtmlSize(7));
    // Larger HTML sizes give larger point sizes.
    QVERIFY(MailEditor::pointSizeOfHtmlSize(5) > MailEditor::pointSizeOfHtmlSize(3));
}

void TestEmailWindow::validateSend_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("recipient");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<QString>("authenticate"); // AUTENTICAR; null: no row
    QTest::addColumn<QString>("warning");
    // A password of spaces counts as blank. The password is checked before the recipient and the
    // subject.
    QTest::newRow("blank password") << QStringLiteral("  ") << true << QStringLiteral("Oi") << false
                                    << QStringLiteral("1") << QStringLiteral("Informe a Senha do SMTP.");
    // The password is asked on the desktop route as well.
    QTest::newRow("blank password, desktop route") << QString() << true << QStringLiteral("Oi") << true
                                                   << QStringLiteral("1") << QStringLiteral("Informe a Senha do SMTP.");
    // With no AUTENTICAR row a blank password is still refused.
    QTest::newRow("blank password, AUTENTICAR not a number")
        << QString() << true << QStringLiteral("Oi") << false << QString() << QStringLiteral("Informe a Senha do SMTP.");
    // With AUTENTICAR at 0 the password check is skipped, and the missing recipient is reported
    // instead.
    QTest::newRow("no login: the password is not asked, the next check is made")
        << QString() << false << QStringLiteral("Oi") << false << QStringLiteral("0")
        << QStringLiteral("O campo Enviar Para deve ser preenchido!");
    QTest::newRow("no recipient") << QStringLiteral("x") << false << QStringLiteral("Oi") << false
                                  << QStringLiteral("1") << QStringLiteral("O campo Enviar Para deve ser preenchido!");
    QTest::newRow("no subject") << QStringLiteral("x") << true << QString() << false << QStringLiteral("1")
                                << QStringLiteral("O campo Assunto deve ser preenchido!");
}

void TestEmailWindow::validateSend() {
    QFETCH(QString, password);
    QFETCH(bool, recipient);
    QFETCH(QString, subject);
    QFETCH(bool, desktop);
    QFETCH(QString, authenticate);
    QFETCH(QString, warning);
    // A null value writes no row; an empty one would write an empty value.
    if (!authenticate.isNull())
        site_->setSmtp(QStringLiteral("AUTENTICAR"), authenticate);
    PfEnvioEmail& dialog = window_->sendDialog();
    dialog.setPassword(password);
    dialog.desktopChoice()->setChecked(desktop);
    if (recipient)
        window_->AddAddress(QStringLiteral("a@cliente.test"), QStringLiteral("Manual"));
    window_->setSubject(subject);
    dialog.btEnviarEmailsClick();
    // Each row must stop at exactly one warning, with nothing logged and the button text
    // unchanged.
    QCOMPARE(boxes_->boxes().size(), 1);
    QCOMPARE(boxes_->boxes().at(0).kind, MessageKind::Warning);
    QCOMPARE(boxes_->lastText(), warning);
    QVERIFY(dialog.log()->toPlainText().isEmpty());
    QCOMPARE(dialog.sendButton()->text(), QStringLiteral("Enviar Emails"));
}

void TestEmailWindow::smtpRunReadsTheParametersAndLogs() {
    QTemporaryDir out;
    // Runs smtp_peer.py with TLS, the good certificate and key, and one login; each message it
    // receives is written to out.
    LocalPeer peer(QStringLiteral("smtp_peer.py"),
                   {QStringLiteral("--out"), out.path(), QStringLiteral("--mode"), QStringLiteral("tls"),
                    QStringLiteral("--cert"), certs_.filePath(QStringLiteral("good-server.pem")),
                    QStringLiteral("--key"), certs_.filePath(QStringLiteral("good-server.key")),
                    QStringLiteral("--user"), QStringLiteral("loja@quorvel.test"),
                    QStringLiteral("--password"), QStringLiteral("segredo")});
    QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
    // The parameters as they stand when the screen opens are not the ones of the run.
    site_->setSmtp(QStringLiteral("HOST"), QStringLiteral("127.0.0.1"));
    // An unused port and SSL "N" at first; the later values, written after the window is open,
    // must be the ones the run uses.
    site_->setSmtp(QStringLiteral("PORTA"), QString::number(LocalPeer::unusedPort()));
    site_->setSmtp(QStringLiteral("SSL"), QStringLiteral("N"));
    site_->setSmtp(QStringLiteral("AUTENTICAR"), QStringLiteral("1"));
    site_->setSmtp(QStringLiteral("USUARIO"), QStringLiteral("loja@quorvel.test"));
    site_->setSmtp(QStringLiteral("EMAIL_REMETENTE"), QStringLiteral("loja@quorvel.test"));
    site_->setSmtp(QStringLiteral("NOME_REMETENTE"), QStringLiteral("Loja"));
    window_->AddAddress(QStringLiteral("A@Cliente.test"), QStringLiteral("Manual"));
    window_->AddAddress(QStringLiteral("b@cliente.test"), QStringLiteral("Manual"));
    window_->setSubject(QStringLiteral("Promoção"));
    window_->SetBodyHtml(QStringLiteral("<p>Olá</p>"));
    QTemporaryDir pictures;
    const QString logo = QDir(pictures.path()).filePath(QStringLiteral("logo.png"));
    QFile f(logo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Only the file's name and bytes matter to the editor here; the data is not a valid image.
    f.write("\x89PNG fake");
    f.close();
    window_->editor()->insertImageFile(logo);

    site_->setSmtp(QStringLiteral("PORTA"), QString::number(peer.port()));
    site_->setSmtp(QStringLiteral("SSL"), QStringLiteral("S"));
    // This workstation trusts the server's authority through Parametros.ini.
    site_->folder.writeStandard(
        site_->db.connectionString(),
        QStringLiteral("[Email]\nArquivoCA=%1\n").arg(certs_.filePath(QStringLiteral("good-ca.pem"))));
    PfEnvioEmail& dialog = window_->sendDialog();
    dialog.setPassword(QStringLiteral("segredo"));
    dialog.btEnviarEmailsClick();

    QVERIFY2(boxes_->boxes().isEmpty(), qPrintable(boxes_->lastText()));
    // One pair of log lines per recipient, with addresses in lower case and no newline after the
    // last line.
    QCOMPARE(dialog.log()->toPlainText(), QStringLiteral("   Enviando email para a@cliente.test\n"
                                                         "   Email enviado com sucesso para a@cliente.test\n"
                                                         "   Enviando email para b@cliente.test\n"
                                                         "   Email enviado com sucesso para b@cliente.test"));
    // The check reads the file 002.json that the peer wrote.
    QFile received(QDir(out.path()).filePath(QStringLiteral("002.json")));
    QVERIFY(received.open(QIODevice::ReadOnly));
    const QJsonObject message = QJsonDocument::fromJson(received.readAll()).object();
    QCOMPARE(message.value(QStringLiteral("subject")).toString(), QStringLiteral("Promoção"));
    const QJsonArray parts = message.value(QStringLiteral("parts")).toArray();
    // The picture is part 0 with content id <000001>, and the HTML in part 2 refers to it as
    // cid:000001.
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts.at(0).toObject().value(QStringLiteral("content_id")).toString(),
             QStringLiteral("<000001>"));
    const QString html = parts.at(2).toObject().value(QStringLiteral("text")).toString();
    QVERIFY2(html.contains(QStringLiteral("src=\"cid:000001\"")) && html.contains(QStringLiteral("Olá")),
             qPrintable(html));
    // After the run the button is back to its text and enabled.
    QCOMPARE(dialog.sendButton()->text(), QStringLiteral("Enviar Emails"));
    QVERIFY(dialog.sendButton()->isEnabled());
}

void TestEmailWindow::badParameterEndsTheRunAndRestoresTheButton() {
    site_->setSmtp(QStringLiteral("HOST"), QStringLiteral("127.0.0.1"));
    // A port that is not a number stops the run with one error box quoting the value, before
    // anything is logged.
    site_->setSmtp(QStringLiteral("PORTA"), QStringLiteral("vinte e cinco"));
    site_->setSmtp(QStringLiteral("AUTENTICAR"), QStringLiteral("0"));
    window_->AddAddress(QStringLiteral("a@cliente.test"), QStringLiteral("Manual"));
    window_->setSubject(QStringLiteral("Oi"));
    PfEnvioEmail& dialog = window_->sendDialog();
    dialog.setPassword(QStringLiteral("x"));
    dialog.btEnviarEmailsClick();
    QCOMPARE(boxes_->boxes().size(), 1);
    QCOMPARE(boxes_->boxes().at(0).kind, MessageKind::Error);
    QVERIFY2(boxes_->lastText().contains(QStringLiteral("vinte e cinco")), qPrintable(boxes_->lastText()));
    QVERIFY(dialog.log()->toPlainText().isEmpty());
    QCOMPARE(dialog.sendButton()->text(), QStringLiteral("Enviar Emails"));
    QVERIFY(dialog.sendButton()->isEnabled());
}

void TestEmailWindow::desktopRunCountsHandOversAndFailures() {
    QTemporaryDir bin;
    QFile stub(QDir(bin.path()).filePath(QStringLiteral("xdg-email")));
    QVERIFY(stub.open(QIODevice::WriteOnly));
    // This stub writes its arguments one per line to "args" beside itself, replacing the file on
    // every call, so only the last call is kept. It exits with status 4 for addresses at
    // recusa.test.
    stub.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n"
               "case \"$*\" in *@recusa.test*) exit 4;; esac\nexit 0\n");
    stub.close();
    QVERIFY(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + oldPath);

    window_->AddAddress(QStringLiteral("a@cliente.test"), QStringLiteral("Manual"));
    window_->AddAddress(QStringLiteral("b@recusa.test"), QStringLiteral("Manual"));
    window_->AddAddress(QStringLiteral("c@cliente.test"), QStringLiteral("Manual"));
    window_->setSubject(QStringLiteral("Oi"));
    window_->SetBodyHtml(QStringLiteral("<p><b>Olá</b> mundo</p>"));
    // The stub file itself serves as the inserted picture, since any existing file will do.
    window_->editor()->insertImageFile(QDir(bin.path()).filePath(QStringLiteral("xdg-email")));
    PfEnvioEmail& dialog = window_->sendDialog();
    dialog.setPassword(QStringLiteral("x"));
    dialog.desktopChoice()->setChecked(true);
    dialog.btEnviarEmailsClick();
    // PATH goes back right after the run, which is over when the call returns.
    qputenv("PATH", oldPath);

    QCOMPARE(boxes_->boxes().size(), 1);
    // The run ends with one information box that gives the count sent and the count failed.
    QCOMPARE(boxes_->boxes().at(0).kind, MessageKind::Info);
    QCOMPARE(boxes_->lastText(),
             QStringLiteral("2 E-mails enviados.\n1 E-mails com falha (ver ErrosEmail.txt)."));
    // The last hand-over: the body as plain text, the picture left out.
    QFile arguments(QDir(bin.path()).filePath(QStringLiteral("args")));
    QVERIFY(arguments.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(arguments.readAll()),
             QStringLiteral("--utf8\n--subject\nOi\n--body\nOlá mundo\nc@cliente.test\n"));
    QFile errors(site_->folder.filePath(QStringLiteral("ErrosEmail.txt")));
    QVERIFY(errors.open(QIODevice::ReadOnly));
    // The refused address is written to ErrosEmail.txt in the program folder.
    QCOMPARE(errors.readAll(), QByteArray("b@recusa.test\n"));
}

// QTEST_MAIN creates the QApplication that the window needs.
QTEST_MAIN(TestEmailWindow)
#include "tst_emailwindow.moc"
