// The access module on a fresh database and the branch edits offscreen.
#include "access/UDmIbAcesso.h"
#include "access/uMDFilialEdit.h"
#include "common/ScriptedMessages.h"
#include "common/SistemaFolder.h"
#include "common/TestDatabase.h"
#include "core/UGlobal.h"
#include "utils/QvError.h"

#include <QApplication>
#include <QtTest>

namespace {

// Per-test fixture. It writes an ini naming the connection type (default DevartFireBird) with DB
// and ACESSO on the same database, puts the password in the credentials file, creates the
// connections, and seeds grant, group and user rows through a second connection. db is declared
// first, so it exists before the body reads its connection string and is destroyed after the
// connections that use it.
struct Site {
    explicit Site(const QString& type = "DevartFireBird") {
        folder.writeIni(QStringLiteral("[Banco]\nBanco=%1\nVersaoFirebird=3\nCHAVE=1\n[Paths]\nDB=%2\nACESSO=%2\n")
                            .arg(type, db.connectionString()));
        folder.writeCredentials(QStringLiteral("[Credenciais]\nDB_PASSWORD_1=%1\n").arg(TestDatabase::password()));
        sistema = folder.build();
        sistema->CreateConnections();
        other = db.connect();
        // Two grants go to the empty user name and one to ANA, so BranchGrants can be checked for
        // both kinds of name.
        other->execute("insert into FILIAL_USUARIOS (USUARIO_FU, FILIAL_FU) values ('', '1')");
        other->execute("insert into FILIAL_USUARIOS (USUARIO_FU, FILIAL_FU) values ('', '2')");
        other->execute("insert into FILIAL_USUARIOS (USUARIO_FU, FILIAL_FU) values ('ANA', '3')");
        other->execute("insert into GRUPOS (CODIGO_GR, DESC_GR) values ('G1', 'GERENTES')");
        // The doubled quotes store O'BRIEN, the name that loadUserBindsTheName looks up.
        other->execute("insert into USUARIOS (NOME_US, NOME_COMPLETO_US) values ('O''BRIEN', 'Pat O''Brien')");
    }
    ~Site() {
        other->close();
        sistema->CloseConnections();
    }
    TestDatabase db;
    SistemaFolder folder;
    std::unique_ptr<TSistema> sistema;
    std::unique_ptr<SqlConnection> other;
};

QColor base(const QWidget& w) { return w.palette().color(QPalette::Base); }
QColor text(const QWidget& w) { return w.palette().color(QPalette::Text); }

} // namespace

class TestAccess : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests. The variable has the same name as the credential key that Site
    // writes.
    void initTestCase() { qunsetenv("QUORVEL_DB_PASSWORD_1"); }

    void branchGrantsThroughTheAccessModule() {
        Site site;
        TdmIbAcesso module(*site.sistema);
        QVERIFY(module.connLogin().isConfigured());
        QVERIFY(!module.connLogin().isOpen()); // opened by the first statement
        // Matches the rows Site seeds: the empty user gets 1 and 2, ANA gets 3. An unknown group
        // name yields an empty text.
        QCOMPARE(module.BranchGrants(""), QStringList({"1", "2"}));
        QCOMPARE(module.BranchGrants("ANA"), QStringList({"3"}));
        QCOMPARE(module.GroupCode("GERENTES"), QStringLiteral("G1"));
        QCOMPARE(module.GroupCode("NINGUEM"), QString());
    }

    void contextReadsThroughTheRegisteredModule() {
        Site site;
        RegisterAccessModule();
        QCOMPARE(site.sistema->UserBranches(), QStringList({"1", "2"}));
        QVERIFY(!site.sistema->UserInGroup("GERENTES")); // no groups: no login in this program
        QVERIFY(dynamic_cast<TdmIbAcesso*>(site.sistema->UserAccess()) != nullptr);
        // Clears the factory so that later tests do not get the registered module.
        TSistema::SetUserAccessFactory({});
    }

    void loadUserBindsTheName() {
        Site site;
        TdmIbAcesso module(*site.sistema);
        module.LoadUser("O'BRIEN");
        QCOMPARE(module.cdsUsu().recordCount(), 1);
        QCOMPARE(module.cdsUsu().value("NOME_COMPLETO_US").toString(), QStringLiteral("Pat O'Brien"));
        // A name shaped like an injection must find no row, so the name cannot be pasted into the
        // statement text.
        module.LoadUser("X' or '1'='1");
        QCOMPARE(module.cdsUsu().recordCount(), 0);
    }

    void otherTypesLeaveTheConnectionsUnconfigured() {
        Site site("FireBird");
        TdmIbAcesso module(*site.sistema);
        QVERIFY(!module.connLogin().isConfigured());
        // With the type FireBird the login connection stays unconfigured and BranchGrants must
        // throw.
        QVERIFY_THROWS_EXCEPTION(std::exception, module.BranchGrants(""));
    }

    void branchEditWithoutListAcceptsAny() {
        TMDFilialEdit edit;
        QVERIFY(edit.property("qvBranchEdit").toBool());
        edit.setText("77");
        edit.CheckBranch();
        // With no authorised list any number passes, and the base colour stays the palette
        // default.
        QCOMPARE(base(edit), QApplication::palette(&edit).color(QPalette::Base));
        QCOMPARE(edit.Value(), 77);
        edit.clear();
        QCOMPARE(edit.Value(), 0);
    }

    void branchEditColoursAndRefusal() {
        TMDFilialEdit edit;
        edit.setProperty("authorisedBranches", QStringList({"1", "2"}));
        QCOMPARE(edit.Filial_Autorizada(), QStringList({"1", "2"}));
        edit.setText("3");
        try {
            edit.CheckBranch();
            QFAIL("no error");
        } catch (const QvError& error) {
            QCOMPARE(error.text(), QStringLiteral("Filial inválida."));
        }
        // A refused branch turns the field red with white text; the accepted "2" below turns it
        // green.
        QCOMPARE(base(edit), QColor(255, 0, 0));
        QCOMPARE(text(edit), QColor(Qt::white));
        edit.setText("2");
        edit.CheckBranch();
        QCOMPARE(base(edit), QColor(0, 255, 0));
        // " 2" is refused even though "2" is authorised, so the comparison does not trim.
        edit.setText(" 2");
        QVERIFY_THROWS_EXCEPTION(QvError, edit.CheckBranch());
        edit.clear();
        // An empty field must pass the check without throwing.
        edit.CheckBranch();
    }

    void leavingARefusedBranchShowsTheErrorAndKeepsTheFocus() {
        ScriptedMessages boxes;
        QWidget window;
        auto* edit = new TMDFilialEdit(&window);
        auto* next = new QLineEdit(&window);
        edit->setFilial_Autorizada({"1"});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        edit->setFocus();
        // Keys are typed one by one; only the digit must reach the text.
        QTest::keyClicks(edit, "a9b");
        QCOMPARE(edit->text(), QStringLiteral("9")); // letters do not appear
        next->setFocus();
        // Moving the focus away runs the check. QTRY_VERIFY waits until the focus comes back, and
        // ScriptedMessages has recorded the text of the box.
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(boxes.lastText(), QStringLiteral("Filial inválida."));
    }

    void dataAwareBranchEdit() {
        ClientDataSet cds;
        cds.addField("FILIAL", FieldType::String, 10);
        cds.createDataSet();
        cds.appendRecord({"4"});
        TMDDBFilialEdit edit;
        edit.setDataField(&cds, "FILIAL");
        QCOMPARE(edit.text(), QStringLiteral("4"));
        edit.setText("5");
        // The signal is emitted by hand because no key was typed, and the new text must then reach
        // the dataset field.
        emit edit.editingFinished();
        QCOMPARE(cds.value("FILIAL").toString(), QStringLiteral("5"));
    }
};

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
