/*
 * Tests TfMdiChild windows inside one shared QMdiArea: the Enter key rule for each control kind,
 * first-show clearing and the wait cursor, minimising into stacked bars and restoring, closing,
 * support menu entries and button visibility driven by SupportMenuRegistry factories, modal
 * showing and the branch check. initTestCase builds a test database, a program folder pointing at
 * it and the system connections, then shows the area. Children are created with the area as owner
 * and added through addToMdiArea, whose returned sub-window is shown. cleanup deletes every
 * sub-window, clears the registry and pops any override cursor, so each test starts from an empty
 * area.
 */
#include "common/ScriptedMessages.h"
#include "common/TestDatabase.h"
#include "common/TestProgramFolder.h"
#include "core/UGlobal.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "kit/FFormJanelaMinimizada.h"
#include "kit/SupportMenu.h"
#include "kit/SupportMenuRegistry.h"
#include "kit/UFMdiChild.h"
#include "utils/QvError.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// A child window with one control of each kind the Enter rule tells apart, in tab order.
class EnterForm : public TfMdiChild {
public:
    // Controls are created in the order edPlain, edOwn, edKeep, edDate, mmMemo, dbgGrid, edLast,
    // and that order is the tab order enterKey relies on. For example, Enter on edPlain lands on
    // edOwn, and Enter on edDate lands on mmMemo.
    explicit EnterForm(QWidget* owner) : TfMdiChild(owner, QStringLiteral("quorvel")) {
        setObjectName(QStringLiteral("frmEnter"));
        setWindowTitle(QStringLiteral("Enter"));
        auto* layout = new QVBoxLayout(this);
        edPlain = add<QLineEdit>(layout, "edPlain");
        edOwn = add<QLineEdit>(layout, "edOwn");
        // This property marks the edit as handling Enter itself, so the rule must leave the key to
        // it.
        edOwn->setProperty(kOwnEnterProperty, true);
        edKeep = add<QLineEdit>(layout, "edKeep");
        // This tag makes the rule swallow Enter and keep the focus where it is.
        edKeep->setProperty("tag", kTagKeepsFocus);
        edDate = add<QDateEdit>(layout, "edDate");
        mmMemo = add<QPlainTextEdit>(layout, "mmMemo");
        dbgGrid = add<QTableWidget>(layout, "dbgGrid");
        // Two rows and three columns leave room for Enter to move from column 0 to 1, and make
        // column 2 the last one for enterInLastGridColumnStaysThere.
        dbgGrid->setRowCount(2);
        dbgGrid->setColumnCount(3);
        edLast = add<QLineEdit>(layout, "edLast");
        resize(400, 500);
    }

    // Each control is named so the test can find it by the name given in the data row.
    template <typename T>
    T* add(QVBoxLayout* layout, const char* name) {
        auto* widget = new T(this);
        widget->setObjectName(QString::fromLatin1(name));
        layout->addWidget(widget);
        return widget;
    }

    QLineEdit* edPlain;
    QLineEdit* edOwn;
    QLineEdit* edKeep;
    QDateEdit* edDate;
    QPlainTextEdit* mmMemo;
    QTableWidget* dbgGrid;
    QLineEdit* edLast;
};

class SimpleForm : public TfMdiChild {
public:
    SimpleForm(QWidget* owner, const QString& caption) : TfMdiChild(owner, QStringLiteral("quorvel")) {
        setObjectName(QStringLiteral("frmTeste"));
        setWindowTitle(caption);
        auto* layout = new QVBoxLayout(this);
        edText = new QLineEdit(this);
        edText->setObjectName(QStringLiteral("edText"));
        layout->addWidget(edText);
        resize(260, 120);
    }
    QLineEdit* edText;
    // This stays null unless a test sets it. When set, each FormClose run increments it, so a test
    // can count that closing ran exactly once.
    int* closeCounter = nullptr;

protected:
    void FormClose(QCloseEvent* event) override {
        if (closeCounter != nullptr)
            ++*closeCounter;
        // The base FormClose still runs, so counting does not change how the window closes.
        TfMdiChild::FormClose(event);
    }
};

// Hidden actions stay in the menu, so only visible ones are collected to compare against what the
// user would see.
QStringList visibleCaptions(const QMenu* menu) {
    QStringList captions;
    for (const QAction* action : menu->actions())
        if (action->isVisible())
            captions << action->text();
    return captions;
}

} // namespace

class TestMdiChild : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TestProgramFolder> folder_;
    // This is the one shown area that every child lives in. It is reset in cleanupTestCase before
    // the folder, while db_ is left to this object's destructor.
    std::unique_ptr<QMdiArea> area_;

    template <typename T, typename... Args>
    T* openChild(Args&&... args) {
        // Extra arguments follow the owner, for example the caption for SimpleForm.
        auto* child = new T(area_.get(), std::forward<Args>(args)...);
        child->addToMdiArea(area_.get())->show();
        return child;
    }

    // The title bar's minimise command; the bar comes once the command has finished.
    static void minimise(TfMdiChild* form) {
        // processEvents lets the child react to the minimise and swap the sub-window for its bar.
        // The tests then expect the sub-window hidden rather than left minimised.
        form->subWindow()->showMinimized();
        QCoreApplication::processEvents();
    }

    void closeAllChildren() {
        // A child takes its bar with it, so a plain list would hold freed windows.
        QList<QPointer<QMdiSubWindow>> windows;
        for (QMdiSubWindow* window : area_->subWindowList())
            windows << window;
        // A QPointer that an earlier delete has already nulled gives a null data(), and deleting
        // null does nothing.
        for (const QPointer<QMdiSubWindow>& window : windows)
            delete window.data();
    }

    // Rows are stored for the empty user name, which is the Sistema user in these tests
    // (supportMenuEntries checks UserName is empty). Each branch is inserted by its own statement.
    static void setUserBranches(const QStringList& branches) {
        SqlQuery clear(Sistema().MainConnection(), QStringLiteral("delete from FILIAL_USUARIOS"));
        clear.execSql();
        for (const QString& branch : branches) {
            SqlQuery insert(Sistema().MainConnection(),
                            QStringLiteral("insert into FILIAL_USUARIOS (USUARIO_FU, FILIAL_FU) values ('', :FILIAL)"));
            insert.setParam(QStringLiteral("FILIAL"), branch);
            insert.execSql();
        }
    }

private slots:
    // Order matters: the folder needs the database's connection string before the connections are
    // created and configured. The area must be active so that focus and key clicks reach the
    // children.
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>();
        folder_ = std::make_unique<TestProgramFolder>(db_->connectionString());
        Sistema().CreateConnections();
        Sistema().ConfigureConnections();
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1000, 700);
        area_->show();
        QVERIFY(QTest::qWaitForWindowActive(area_.get()));
    }

    void cleanup() {
        closeAllChildren();
        SupportMenuRegistry::clear();
        // Creating a child pushes a wait cursor, and a test may end before it is popped. Restoring
        // until none remain stops a leftover cursor from failing the cursor checks in later tests.
        while (QApplication::overrideCursor() != nullptr)
            QApplication::restoreOverrideCursor();
    }

    void cleanupTestCase() {
        area_.reset();
        folder_.reset();
    }

    void enterKey_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("expectedFocus");
        QTest::addColumn<bool>("reachesControl");
        // Columns: the control that gets Enter, the widget expected to hold focus afterwards, and
        // whether the key reached the control. Reaching means returnPressed for line edits,
        // activated for the grid, or a line break in the memo.
        QTest::newRow("plain edit moves to the next control") << "edPlain" << "edOwn" << false;
        QTest::newRow("edit with its own Enter handler keeps the key") << "edOwn" << "edOwn" << true;
        QTest::newRow("tag 88889 swallows the key and keeps the focus") << "edKeep" << "edKeep" << false;
        QTest::newRow("date edit moves to the next control") << "edDate" << "mmMemo" << false;
        QTest::newRow("memo receives the line break") << "mmMemo" << "mmMemo" << true;
        QTest::newRow("grid moves one column and receives the key") << "dbgGrid" << "dbgGrid" << true;
    }

    void enterKey() {
        QFETCH(QString, control);
        QFETCH(QString, expectedFocus);
        QFETCH(bool, reachesControl);

        auto* form = openChild<EnterForm>();
        // With "ab" and the cursor at the end, a received Enter leaves "ab\n". Starting the grid
        // at (1,0) means one column's move ends at (1,1).
        form->mmMemo->setPlainText(QStringLiteral("ab"));
        form->mmMemo->moveCursor(QTextCursor::End);
        form->dbgGrid->setCurrentCell(1, 0);
        auto* target = form->findChild<QWidget*>(control);
        QVERIFY(target != nullptr);
        target->setFocus();
        // Focus changes are asynchronous, so the test waits for this one before sending the key.
        QTRY_COMPARE(QApplication::focusWidget(), target);

        bool reached = false;
        std::unique_ptr<QSignalSpy> spy;
        // Only edits and the grid get a spy. The date edit has no signal to watch, so `reached`
        // stays false for it.
        if (auto* edit = qobject_cast<QLineEdit*>(target))
            spy = std::make_unique<QSignalSpy>(edit, &QLineEdit::returnPressed);
        else if (target == form->dbgGrid)
            spy = std::make_unique<QSignalSpy>(form->dbgGrid, &QAbstractItemView::activated);

        QTest::keyClick(target, Qt::Key_Return);

        if (spy)
            reached = spy->count() == 1;
        else if (target == form->mmMemo)
            reached = form->mmMemo->toPlainText() == QStringLiteral("ab\n");
        QCOMPARE(reached, reachesControl);
        QCOMPARE(QApplication::focusWidget()->objectName(), expectedFocus);
        if (target == form->dbgGrid) {
            QCOMPARE(form->dbgGrid->currentRow(), 1);
            QCOMPARE(form->dbgGrid->currentColumn(), 1);
        }
    }

    void enterInLastGridColumnStaysThere() {
        auto* form = openChild<EnterForm>();
        // Column 2 is the last of three. Enter there must neither wrap nor leave the grid, and the
        // column stays 2.
        form->dbgGrid->setCurrentCell(0, 2);
        form->dbgGrid->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), form->dbgGrid);
        QTest::keyClick(form->dbgGrid, Qt::Key_Return);
        QCOMPARE(form->dbgGrid->currentColumn(), 2);
    }

    void firstShowClearsEntryFieldsAndRestoresTheCursor() {
        // The form is created directly rather than with openChild, so its fields can be filled
        // before the first show.
        auto* form = new EnterForm(area_.get());
        // The constructor alone has already pushed a WaitCursor override.
        QVERIFY(QApplication::overrideCursor() != nullptr);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        auto* combo = new QComboBox(form);
        combo->addItems({QStringLiteral("um"), QStringLiteral("dois")});
        combo->setCurrentIndex(1);
        form->edPlain->setText(QStringLiteral("typed"));
        form->edDate->setDate(QDate(2024, 5, 17));
        form->mmMemo->setPlainText(QStringLiteral("memo"));

        // The first show pops the cursor and clears the edit, the memo and the combo's selection.
        // The date edit keeps its date, and the combo keeps both items.
        form->addToMdiArea(area_.get())->show();

        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(form->edPlain->text(), QString());
        QCOMPARE(form->edDate->date(), QDate(2024, 5, 17));
        QCOMPARE(form->mmMemo->toPlainText(), QString());
        QCOMPARE(combo->currentText(), QString());
        QCOMPARE(combo->count(), 2);
    }

    void windowDroppedBeforeShowingGivesTheCursorBack() {
        // A child that is never shown must still give back the wait cursor its constructor pushed.
        delete new SimpleForm(area_.get(), QStringLiteral("never shown"));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void minimisedWindowsStackAndRestack() {
        SimpleForm* forms[3];
        for (int i = 0; i < 3; ++i) {
            forms[i] = openChild<SimpleForm>(QStringLiteral("Janela %1").arg(i + 1));
            // Each window is offset by 40x30 from the previous one, so the three start at distinct
            // places.
            forms[i]->subWindow()->move(200 + 40 * i, 150 + 30 * i);
        }
        // Minimising hides the sub-window without leaving it in Qt's minimised state and puts a
        // bar in its place. HidingToBar is false once the swap has finished.
        for (SimpleForm* form : forms) {
            minimise(form);
            QVERIFY(form->minimisedBar() != nullptr);
            QVERIFY(!form->subWindow()->isVisible());
            QVERIFY(!form->subWindow()->isMinimized());
            QVERIFY(!form->HidingToBar());
        }
        const int h = forms[0]->minimisedBar()->subWindow()->height();
        QCOMPARE(h, TfrmFormJanelaMinimizada::kClientHeight);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(forms[i]->minimisedBar()->legend(), QStringLiteral("Janela %1").arg(i + 1));
            // Bars stack from the top with a one-pixel margin: with bar height h, the third bar
            // sits at (1, 2h+1).
            QCOMPARE(forms[i]->minimisedBar()->subWindow()->pos(), QPoint(1, i * h + 1));
        }

        TfrmFormJanelaMinimizada* first = forms[0]->minimisedBar();
        TfrmFormJanelaMinimizada* last = forms[2]->minimisedBar();
        // Restoring the middle window drops its bar and resets its tag to 0. The bars close up:
        // the first stays at (1,1), and the last moves from (1,2h+1) to (1,h+1).
        QTest::mouseClick(forms[1]->minimisedBar()->imgTrigger(), Qt::LeftButton);

        QVERIFY(forms[1]->subWindow()->isVisible());
        QCOMPARE(forms[1]->minimisedBar(), nullptr);
        QCOMPARE(forms[1]->tag(), 0);
        QCOMPARE(first->subWindow()->pos(), QPoint(1, 1));
        QCOMPARE(last->subWindow()->pos(), QPoint(1, h + 1));
        // The restored window's bar is freed with deleteLater. Once deferred deletes run, 5
        // sub-windows remain: the three windows plus the two remaining bars, which are sub-windows
        // of the same area.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(area_->subWindowList().size(), 5);
    }

    void restoreKeepsContentsAndGeometry_data() {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("click on the bar") << false;
        QTest::newRow("double click on the bar") << true;
    }

    void restoreKeepsContentsAndGeometry() {
        QFETCH(bool, doubleClick);
        auto* form = openChild<SimpleForm>(QStringLiteral("Com conteúdo"));
        const QRect geometry(70, 90, 420, 230);
        // The geometry and typed text are set before minimising, so the restore can be checked for
        // putting back exactly these.
        form->subWindow()->setGeometry(geometry);
        form->edText->setFocus();
        QTest::keyClicks(form->edText, QStringLiteral("12345"));

        minimise(form);
        // A QPointer is used because the bar is freed later, and only after deferred deletes is it
        // expected to be null.
        QPointer<TfrmFormJanelaMinimizada> bar = form->minimisedBar();
        QVERIFY(bar != nullptr);
        if (doubleClick)
            QTest::mouseDClick(bar->imgTrigger(), Qt::LeftButton);
        else
            QTest::mouseClick(bar->imgTrigger(), Qt::LeftButton);

        QCOMPARE(form->edText->text(), QStringLiteral("12345"));
        QCOMPARE(form->subWindow()->geometry(), geometry);
        QVERIFY(form->subWindow()->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(bar.isNull());
    }

    void closingAWindowFreesItAndItsBar_data() {
        QTest::addColumn<bool>("ownCloseCommand");
        QTest::newRow("close button of the sub-window") << false;
        QTest::newRow("the window's own close command") << true;
    }

    void closingAWindowFreesItAndItsBar() {
        QFETCH(bool, ownCloseCommand);
        auto* form = openChild<SimpleForm>(QStringLiteral("Fechar"));
        QPointer<SimpleForm> watched = form;
        int closeCount = 0;
        form->closeCounter = &closeCount;
        minimise(form);
        QPointer<TfrmFormJanelaMinimizada> bar = form->minimisedBar();
        QVERIFY(bar != nullptr);
        if (ownCloseCommand)
            QVERIFY(!form->close()); // handed to the sub-window, which closes
        else
            QVERIFY(form->subWindow()->close());
        // The form, its bar and its sub-window all go through deferred deletion, so they are
        // checked only after it runs. FormClose must have run once either way.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(watched.isNull());
        QCOMPARE(closeCount, 1);
        QVERIFY(bar.isNull());
        QVERIFY(area_->subWindowList().isEmpty());
    }

    void barLooksChangeOnHover() {
        QCursor::setPos(area_->mapToGlobal(QPoint(900, 650))); // away from where the bar appears
        auto* form = openChild<SimpleForm>(QStringLiteral("Hover"));
        minimise(form);
        TfrmFormJanelaMinimizada* bar = form->minimisedBar();
        QVERIFY(!bar->Highlighted());
        QCOMPARE(bar->tag(), kTagMinimisedBar);
        // The bar has a fixed 296x38 size, and its legend label sits at (9,12).
        QCOMPARE(bar->size(), QSize(296, 38));
        QCOMPARE(bar->lbLegenda()->pos(), QPoint(9, 12));
        // Synthetic Enter and Leave events sent to the trigger image toggle Highlighted and swap
        // the colour in the legend's style sheet.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(bar->imgTrigger(), &enter);
        QVERIFY(bar->Highlighted());
        QVERIFY(bar->lbLegenda()->styleSheet().contains(QStringLiteral("#085cf6")));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(bar->imgTrigger(), &leave);
        QVERIFY(!bar->Highlighted());
        QVERIFY(bar->lbLegenda()->styleSheet().contains(QStringLiteral("#4183fb")));
    }

    void legend_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("expected");
        const QString forty = QStringLiteral("Lote de Caixa Unitária - Expedição 00001");
        QTest::newRow("40 characters shown whole") << forty << forty;
        // Past 40 characters, the legend keeps the first 40 and appends "...". Exactly 40
        // characters are shown whole.
        QTest::newRow("41 characters cut at 40") << forty + QStringLiteral("X") << forty + QStringLiteral("...");
        QTest::newRow("empty caption") << QString() << QString();
    }

    void legend() {
        QFETCH(QString, caption);
        QFETCH(QString, expected);
        QCOMPARE(minimisedLegend(caption), expected);
    }

    void supportEntriesRule_data() {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<bool>("visible");
        // Only the exact upper-case support user name makes the entries visible. A lower-case
        // spelling or a trailing blank does not, so no case folding or trimming takes place.
        QTest::newRow("empty user") << QString() << false;
        QTest::newRow("support user") << QStringLiteral("BRALTO") << true;
        QTest::newRow("support user in lower case") << QStringLiteral("bralto") << false;
        QTest::newRow("support user with a blank") << QStringLiteral("BRALTO ") << false;
    }

    void supportEntriesRule() {
        QFETCH(QString, userName);
        QFETCH(bool, visible);
        QCOMPARE(supportEntriesVisible(userName), visible);
    }

    void supportMenuEntries() {
        auto* form = openChild<SimpleForm>(QStringLiteral("Menu"));
        auto* button = form->subWindow()->findChild<QToolButton*>(QStringLiteral("cpbLogSis"));
        QVERIFY(button != nullptr);
        // The form's geometry is in sub-window coordinates, so a bottom above its top puts the
        // button in the title bar.
        QVERIFY(button->geometry().bottom() < form->geometry().top()); // in the title bar

        // With no factory registered, the menu has no visible entries.
        QCOMPARE(visibleCaptions(form->prepareSupportMenu()), QStringList());
        const auto factory = [](QWidget*, const QStringList&) { return std::unique_ptr<QWidget>(); };
        for (SupportWindow entry : {SupportWindow::ChangeLog, SupportWindow::ScreenParameters,
                                    SupportWindow::InternalTask, SupportWindow::CreateTicket,
                                    SupportWindow::SearchTickets})
            SupportMenuRegistry::registerFactory(entry, factory);
        // Registering factories shows the button on a window that was already open.
        QVERIFY(button->isVisible());

        QCOMPARE(Sistema().UserName(), QString());
        // For the empty user name, only the change log entry is visible.
        QCOMPARE(visibleCaptions(form->prepareSupportMenu()), QStringList({QStringLiteral("Log de Alterações")}));

        // For the support user, the four top entries and both ticket sub-entries show.
        form->supportMenu()->updateVisibility(QStringLiteral("BRALTO"));
        QCOMPARE(visibleCaptions(form->supportMenu()->pmMenu()),
                 QStringList({QStringLiteral("Log de Alterações"), QStringLiteral("Parâmetros da Tela"),
                              QStringLiteral("Criar Tarefa Redmine"), QStringLiteral("Ticket")}));
        QCOMPARE(visibleCaptions(form->supportMenu()->mmTicket()->menu()),
                 QStringList({QStringLiteral("Criar"), QStringLiteral("Consultar")}));

        // An empty factory unregisters the entry, so its action hides after the next visibility
        // update.
        SupportMenuRegistry::registerFactory(SupportWindow::ScreenParameters, {});
        form->supportMenu()->updateVisibility(QStringLiteral("BRALTO"));
        QVERIFY(!form->supportMenu()->mmParametro()->isVisible());
    }

    // The button shows only when its menu has an entry for the user (nobody here, not the
    // support user), on windows already open when a factory comes or goes and on new ones.
    void supportButtonOnlyWithAnEntry_data() {
        QTest::addColumn<int>("entry"); // -1: none registered
        QTest::addColumn<bool>("visible");
        QTest::newRow("no factory") << -1 << false;
        QTest::newRow("Log de Alterações") << int(SupportWindow::ChangeLog) << true;
        QTest::newRow("support user's entry only") << int(SupportWindow::ScreenParameters) << false;
    }

    void supportButtonOnlyWithAnEntry() {
        QFETCH(int, entry);
        QFETCH(bool, visible);
        const auto buttonOf = [](TfMdiChild* form) {
            return form->subWindow()->findChild<QToolButton*>(QStringLiteral("cpbLogSis"));
        };
        auto* before = openChild<SimpleForm>(QStringLiteral("Antes"));
        QVERIFY(buttonOf(before) != nullptr);
        QVERIFY(!buttonOf(before)->isVisible());
        if (entry >= 0)
            SupportMenuRegistry::registerFactory(static_cast<SupportWindow>(entry), [](QWidget*, const QStringList&) {
                return std::unique_ptr<QWidget>();
            });
        // The window opened before registering follows the registry, and so does the one opened
        // after it.
        QCOMPARE(buttonOf(before)->isVisible(), visible);
        auto* after = openChild<SimpleForm>(QStringLiteral("Depois"));
        QCOMPARE(buttonOf(after)->isVisible(), visible);

        SupportMenuRegistry::clear();
        QVERIFY(!buttonOf(before)->isVisible());
    }

    void supportEntryOpensItsWindowModally_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QStringList>("arguments");
        // Expected arguments include the form's object name in upper case ("frmTeste" becomes
        // "FRMTESTE"), and for the ticket entries the current company code.
        const QString company = Sistema().CompanyCode();
        QTest::newRow("Log de Alterações") << "Log1" << int(SupportWindow::ChangeLog)
                                           << QStringList({"ZVK", "FRMTESTE"});
        QTest::newRow("Parâmetros da Tela") << "mmParametro" << int(SupportWindow::ScreenParameters)
                                            << QStringList({"FRMTESTE"});
        QTest::newRow("Criar Tarefa Redmine") << "mmCriarRedmine" << int(SupportWindow::InternalTask)
                                              << QStringList({"quorvel", "TfrmPrincipal"});
        QTest::newRow("Ticket Criar") << "Criar1" << int(SupportWindow::CreateTicket)
                                      << QStringList({"quorvel", "TfrmPrincipal", "", company});
        QTest::newRow("Ticket Consultar") << "Consultar1" << int(SupportWindow::SearchTickets)
                                          << QStringList({"", company});
    }

    void supportEntryOpensItsWindowModally() {
        QFETCH(QString, action);
        QFETCH(int, entry);
        QFETCH(QStringList, arguments);

        auto* form = openChild<SimpleForm>(QStringLiteral("Suporte"));
        QStringList received;
        QWidget* receivedOwner = nullptr;
        QPointer<TfMdiChild> opened;
        bool wasModal = false;
        // The factory records what it was given and returns a SimpleForm. A zero-delay timer on
        // that form fires inside its modal loop, checks that it is modal and ends it with mrOk.
        SupportMenuRegistry::registerFactory(
            static_cast<SupportWindow>(entry), [&](QWidget* owner, const QStringList& args) {
                received = args;
                receivedOwner = owner;
                auto window = std::make_unique<SimpleForm>(owner, QStringLiteral("Aberta"));
                opened = window.get();
                QTimer::singleShot(0, window.get(), [&] {
                    wasModal = opened->ShownModal() && QApplication::activeModalWidget() != nullptr;
                    opened->setModalResult(TfMdiChild::mrOk);
                });
                // Ownership passes to the menu code. `opened` being null afterwards shows that the
                // window was freed once its modal run ended.
                return std::unique_ptr<QWidget>(std::move(window));
            });

        QAction* entryAction = form->supportMenu()->pmMenu()->findChild<QAction*>(action);
        QVERIFY(entryAction != nullptr);
        entryAction->trigger();

        QCOMPARE(received, arguments);
        QCOMPARE(receivedOwner, form);
        QVERIFY(wasModal);
        QVERIFY(opened.isNull());
    }

    void supportWindowThatFailsShowsTheError() {
        ScriptedMessages msgs;
        auto* form = openChild<SimpleForm>(QStringLiteral("Falha"));
        // The throwing factory must be caught by the menu and shown as one Error box, leaving no
        // modal window behind.
        SupportMenuRegistry::registerFactory(SupportWindow::ChangeLog,
                                             [](QWidget*, const QStringList&) -> std::unique_ptr<QWidget> {
                                                 throw QvError(QStringLiteral("Erro na Requisição: 500"));
                                             });
        form->supportMenu()->Log1Click();
        QCOMPARE(msgs.boxes().size(), 1);
        QCOMPARE(msgs.boxes().first().kind, MessageKind::Error);
        QCOMPARE(msgs.lastText(), QStringLiteral("Erro na Requisição: 500"));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void modalShow_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("expected");
        QTest::newRow("result set by the window") << int(TfMdiChild::mrOk) << int(TfMdiChild::mrOk);
        // A window closed without setting a result makes ShowModal return mrCancel.
        QTest::newRow("closed without a result") << int(TfMdiChild::mrNone) << int(TfMdiChild::mrCancel);
    }

    void modalShow() {
        QFETCH(int, result);
        QFETCH(int, expected);
        auto* owner = openChild<SimpleForm>(QStringLiteral("Dona"));
        SimpleForm form(owner, QStringLiteral("Modal"));
        form.edText->setText(QStringLiteral("kept"));
        bool noMinimise = false;
        // This timer runs inside the modal loop. A window() that differs from the form shows it is
        // hosted in a separate dialog, and that host must lack the minimise button.
        QTimer::singleShot(0, &form, [&] {
            QWidget* host = form.window();
            noMinimise = host != &form && !host->windowFlags().testFlag(Qt::WindowMinimizeButtonHint);
            if (result != TfMdiChild::mrNone)
                form.setModalResult(result);
            else
                form.close();
        });
        // ShownModal is false before the first ShowModal and true afterwards.
        QVERIFY(!form.ShownModal());
        QCOMPARE(form.ShowModal(), expected);
        QVERIFY(form.ShownModal());
        QVERIFY(noMinimise);
        // A plain (modal) window keeps what it was given.
        QCOMPARE(form.edText->text(), QStringLiteral("kept"));
    }

    // A window shown modally offers the support menu too (its host dialog's title bar belongs to
    // the window manager, so the button sits at the dialog's top right), unless it hides it.
    void modalShowHasTheSupportButton_data() {
        QTest::addColumn<bool>("hidden");
        QTest::newRow("shown") << false;
        QTest::newRow("hidden by the window") << true;
    }

    void modalShowHasTheSupportButton() {
        QFETCH(bool, hidden);
        // A change log factory gives the button an entry, so it would be shown unless the window
        // hides it.
        SupportMenuRegistry::registerFactory(SupportWindow::ChangeLog,
                                             [](QWidget*, const QStringList&) { return std::unique_ptr<QWidget>(); });
        auto* owner = openChild<SimpleForm>(QStringLiteral("Dona"));
        SimpleForm form(owner, QStringLiteral("Modal"));
        form.setSupportButtonHidden(hidden);
        bool visible = !hidden;
        bool aboveTheWindow = false;
        QStringList entries;
        QTimer::singleShot(0, &form, [&] {
            auto* button = form.window()->findChild<QToolButton*>(QStringLiteral("cpbLogSis"));
            visible = button != nullptr && button->isVisible();
            if (button) {
                // The button's bottom edge, mapped into the host dialog, is compared with the
                // form's top. A value at or above the top means the button covers none of the
                // form.
                aboveTheWindow = button->mapTo(form.window(), QPoint(0, button->height())).y() <=
                                 form.mapTo(form.window(), QPoint(0, 0)).y();
                entries = visibleCaptions(form.prepareSupportMenu());
            }
            form.close();
        });
        form.ShowModal();
        SupportMenuRegistry::clear();
        QCOMPARE(visible, !hidden);
        if (!hidden) {
            QVERIFY(aboveTheWindow); // covers nothing of the window
            QCOMPARE(entries, QStringList({QStringLiteral("Log de Alterações")}));
        }
    }

    void filialPreenchida_data() {
        QTest::addColumn<QStringList>("branches");
        QTest::addColumn<QString>("branchEditText");
        QTest::addColumn<bool>("expected");
        // Worked rows: a user with no branches passes without a branch edit. A user with branches
        // needs one, and " 2 " with blanks around it passes. Both a missing edit and "0" fail with
        // the warning.
        QTest::newRow("user without branches, no branch edit") << QStringList() << QString() << true;
        QTest::newRow("user with branches, no branch edit") << QStringList({"1"}) << QString() << false;
        QTest::newRow("user with branches, branch filled") << QStringList({"1", "2"}) << " 2 " << true;
        QTest::newRow("user with branches, branch 0") << QStringList({"1"}) << "0" << false;
    }

    void filialPreenchida() {
        QFETCH(QStringList, branches);
        QFETCH(QString, branchEditText);
        QFETCH(bool, expected);
        ScriptedMessages msgs;
        setUserBranches(branches);
        auto* form = openChild<SimpleForm>(QStringLiteral("Filial"));
        // A null QString marks the rows with no branch edit, while " 2 " and "0" add one.
        if (!branchEditText.isNull()) {
            auto* branchEdit = new QLineEdit(form);
            // This property is how the check finds the branch field on the form.
            branchEdit->setProperty(kBranchEditProperty, true);
            branchEdit->setText(branchEditText);
        }

        QCOMPARE(form->FilialPreenchida(), expected);

        if (expected) {
            QVERIFY(msgs.boxes().isEmpty());
        } else {
            QCOMPARE(msgs.boxes().size(), 1);
            QCOMPARE(msgs.boxes().first().kind, MessageKind::Warning);
            QCOMPARE(msgs.lastText(), QStringLiteral("Obrigatório preenchimento do(s) campo(s) Filial."));
        }
        // Clearing the branches again leaves later tests with a user who has none.
        setUserBranches({});
    }
};

QTEST_MAIN(TestMdiChild)
#include "tst_mdichild.moc"
