// The "Tabela TIPI - NCM" window: maintenance in the frame, the NCM search window of the lookup
// edits, the "Novo NCM" dialog and the filters.
#include "common/ScriptedMessages.h"
#include "common/TestDatabase.h"
#include "data/ClientDataSet.h"
#include "data/SqlConnection.h"
#include "kit/PanelHostDialog.h"
#include "kit/uMDButton.h"
#include "kit/uMDDesignPanel.h"
#include "kit/uPanelForm.h"
#include "lookup/uMDComboEditPesq.h"
#include "lookup/uMDConfigPesq.h"
#include "tipi/DTabelaTIPI.h"
#include "tipi/FCadTabelaTIPI.h"
#include "tipi/PfNovoNcm.h"
#include "tipi/TipiItemsModel.h"
#include "tipi/TipiSearchWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

// Runs `inside` on the first modal window of type W as soon as it shows.
template <typename W>
void whenShown(std::function<void(W&)> inside) {
    // The timer has no parent and ticks every 10 ms. It is driven by the event loop, so it keeps
    // firing while the modal window runs its own loop and the call that opened that window is
    // still blocked.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, inside] {
        // Each tick reads the active modal widget. A tick that finds no widget of type W, or one
        // not yet visible, does nothing and waits for the next tick.
        auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        // The timer is stopped and scheduled for deletion before `inside` runs, so only the first
        // matching window is handled, even if `inside` spins the event loop again.
        timer->stop();
        timer->deleteLater();
        inside(*window);
        // If `inside` left the window open, for example because a QVERIFY inside it returned
        // early, reject() closes it. That lets the blocked call that opened the window return, so
        // the test does not hang.
        if (window->isVisible())
            window->reject();
    });
    timer->start();
}

// Scans column 0 of the grid's model for an exact text match and makes that row current. The
// window under test reads the current row to know which section or item is chosen.
void selectRow(QTableView* grid, const QString& code) {
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        if (grid->model()->index(row, 0).data().toString() == code) {
            grid->setCurrentIndex(grid->model()->index(row, 0));
            return;
        }
    }
    // Reached only when no row matched. The failure message names the code that was looked for.
    QFAIL(qPrintable("no row " + code));
}

// Collects the column-0 text of every row in model order, so one QCOMPARE checks both which rows
// the grid shows and their order.
QStringList firstColumn(QTableView* grid) {
    QStringList codes;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        codes << grid->model()->index(row, 0).data().toString();
    return codes;
}

} // namespace

// Each private slot is a Qt Test case. initTestCase runs once for the whole run and init runs
// before every case.
class TestTipiWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void maintenanceInTheFrame();
    void searchWindowReturnsTheItem_data();
    void searchWindowReturnsTheItem();
    void novoNcmDialog();
    void filterAndCodeEdits();

private:
    // db_ is created once for all cases. conn_ is handed to every window under test, and the cases
    // also query it to check what the windows wrote.
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<SqlConnection> conn_;
};

void TestTipiWindow::initTestCase() {
    db_ = std::make_unique<TestDatabase>();
    conn_ = db_->connect();
}

// Empties TABELA_TIPI before every case and reseeds the same five rows: three sections of type "S"
// and two items of type "I" under 6403. Changes made by one case, such as a new rate or a new NCM,
// never reach the next case.
void TestTipiWindow::init() {
    conn_->execute("delete from TABELA_TIPI");
    const QList<QStringList> rows{{"6401", "Calçados impermeáveis", "S"},
                                  {"6403", "Calçados com parte superior de couro natural", "S"},
                                  {"64031900", "Outros calçados para esporte", "I"},
                                  {"64039900", "Outros", "I"},
                                  {"6405", "Outros calçados", "S"}};
    // The description is bound once as :D and fills both DESC_TT and DESC_COMPLETA_TT.
    for (const QStringList& row : rows)
        conn_->execute("insert into TABELA_TIPI (CODIGO_TT, DESC_TT, DESC_COMPLETA_TT, TIPO_TT) values (:C, :D, :D, :T)",
                       {{"C", row[0]}, {"D", row[1]}, {"T", row[2]}});
}

// Opens the window as an MDI subwindow in maintenance mode and checks its two tabs: the sections
// grid on tab 0 and the items of the chosen section on tab 1.
void TestTipiWindow::maintenanceInTheFrame() {
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    auto* window = new TfrmCadTabelaTIPI(&area, conn_.get());
    window->addToMdiArea(&area)->show();
    QCOMPARE(window->windowTitle(), QStringLiteral("Tabela TIPI - NCM"));
    QVERIFY(!window->SearchMode());
    QVERIFY(window->btnAtualizar()->isVisible());
    QVERIFY(!window->btnSelecionar()->isVisible());
    QVERIFY(!window->btnGeraLista()->isVisible());
    // Only the three "S" rows are listed as sections; the two "I" rows never appear in this grid.
    QCOMPARE(firstColumn(window->dbgSecoes()), (QStringList{"6401", "6403", "6405"}));

    selectRow(window->dbgSecoes(), "6403");
    // The open button is found by object name. With 6403 current, clicking it switches to tab 1
    // and lists the two items seeded under that section.
    QTest::mouseClick(window->findChild<TMDButton*>("btnAbrirTabela"), Qt::LeftButton);
    QCOMPARE(window->pgcTabTipi()->currentIndex(), 1);
    QCOMPARE(firstColumn(window->dbgTabTipi()), (QStringList{"64031900", "64039900"}));
    QVERIFY(window->btnInserir()->isVisible() && window->btnExcluir()->isVisible());
    // The rate column is shown and the only one that takes input.
    const int rate = window->itemsModel()->columnOf("ALIQ_RET_TT");
    QVERIFY(rate >= 0);
    QVERIFY(window->itemsModel()->flags(window->itemsModel()->index(0, rate)) & Qt::ItemIsEditable);
    QVERIFY(!(window->itemsModel()->flags(window->itemsModel()->index(0, 0)) & Qt::ItemIsEditable));
    // Read-only cells such as the code report a fixed background colour through BackgroundRole;
    // this pins its exact RGB value.
    QCOMPARE(window->itemsModel()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(254, 254, 221));
    // The rate is typed with a decimal comma and read back from the table as 2.5. So setData
    // converts "2,5" and stores it at once for row 1, which is 64039900 in the order checked
    // above.
    QVERIFY(window->itemsModel()->setData(window->itemsModel()->index(1, rate), "2,5"));
    QCOMPARE(conn_->selectValue("select ALIQ_RET_TT from TABELA_TIPI where CODIGO_TT = '64039900'").toDouble(), 2.5);

    // Back on the sections tab, the insert button hides and Selecionar stays disabled in
    // maintenance mode.
    window->pgcTabTipi()->setCurrentIndex(0);
    QVERIFY(!window->btnInserir()->isVisible());
    QVERIFY(!window->btnSelecionar()->isEnabled());

    // Ctrl+Shift+L sent to the window reveals btnGeraLista, which was hidden when the window
    // opened.
    QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(window->btnGeraLista()->isVisible());
}

// Two data rows: the chosen item is confirmed once with the Selecionar button and once with a
// double click on the items grid. Both must return the same code.
void TestTipiWindow::searchWindowReturnsTheItem_data() {
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("Selecionar") << false;
    QTest::newRow("double click") << true;
}

void TestTipiWindow::searchWindowReturnsTheItem() {
    QFETCH(bool, doubleClick);
    // RegisterSearchWindows fills the common entries. The NCM entry gets a function that returns
    // the test connection, so the search window opened later reads the seeded table.
    TMDConfigPesq registry;
    RegisterSearchWindows(registry);
    SqlConnection* connection = conn_.get();
    RegisterTabelaTipiSearchWindow(registry, [connection] { return connection; });
    // The tpNCM entry names the items grid and CODIGO_TT as its key field. The edit's text at the
    // end is that field of the chosen row.
    QCOMPARE(registry.Find(tpNCM)->gridName, QStringLiteral("dbgTabTipi"));
    QCOMPARE(registry.Find(tpNCM)->keyField, QStringLiteral("CODIGO_TT"));

    // The edit is tied to tpNCM and to this registry. OpenSearch below shows the search window
    // modally and returns only after it closes.
    TMDComboEditPesq edit;
    edit.setTabelas(tpNCM);
    edit.setPermitirApenasUmCodigo(true);
    edit.setConfigPesquisa(&registry);
    bool checked = false;
    // whenShown must be armed before OpenSearch, because OpenSearch blocks. The checks run from
    // the timer inside the search window's own loop.
    whenShown<TipiSearchWindow>([&](TipiSearchWindow& search) {
        TfrmCadTabelaTIPI* window = search.window();
        // Search mode swaps the buttons: Selecionar shows but stays disabled until an item can be
        // chosen, and Atualizar hides.
        QVERIFY(window->SearchMode());
        QVERIFY(window->btnSelecionar()->isVisible());
        QVERIFY(!window->btnSelecionar()->isEnabled());
        QVERIFY(!window->btnAtualizar()->isVisible());
        selectRow(window->dbgSecoes(), "6403");
        QTest::mouseClick(window->findChild<TMDButton*>("btnAbrirTabela"), Qt::LeftButton);
        // On the items tab, search mode hides Inserir and enables Selecionar.
        QVERIFY(!window->btnInserir()->isVisible());
        QVERIFY(window->btnSelecionar()->isEnabled());
        selectRow(window->dbgTabTipi(), "64039900");
        if (doubleClick)
            emit window->dbgTabTipi()->doubleClicked(window->dbgTabTipi()->currentIndex());
        else
            QTest::mouseClick(window->btnSelecionar(), Qt::LeftButton);
        // The flag proves the callback got this far. The outer QVERIFY(checked) fails if the timer
        // never found the search window.
        checked = true;
        // Choosing an item closes the search window itself, so whenShown has no window left to
        // reject.
        QVERIFY(!search.isVisible());
    });
    edit.OpenSearch();
    QVERIFY(checked);
    QCOMPARE(edit.text(), QStringLiteral("64039900"));
}

// Adds an item under section 6405 through the "Novo NCM" dialog, checking the input filters, the
// validation message and the stored row.
void TestTipiWindow::novoNcmDialog() {
    // Collects the message boxes the window raises instead of showing them; lastText() reads the
    // newest one.
    ScriptedMessages messages;
    QMdiArea area;
    area.show();
    auto* window = new TfrmCadTabelaTIPI(&area, conn_.get());
    window->addToMdiArea(&area)->show();
    selectRow(window->dbgSecoes(), "6405");
    QTest::mouseClick(window->findChild<TMDButton*>("btnAbrirTabela"), Qt::LeftButton);

    bool shown = false;
    whenShown<PanelHostDialog>([&](PanelHostDialog& dialog) {
        // The dialog's panel is reached through the window's novoNcm(), while title and visibility
        // are checked on the dialog.
        PfNovoNcm* novo = window->novoNcm();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Novo NCM"));
        QCOMPARE(novo->edSecao()->text(), QStringLiteral("6405"));
        // The code edit drops the letter, so typing "2x0" leaves "20".
        QTest::keyClicks(novo->edNovoNcm(), "2x0");
        QCOMPARE(novo->edNovoNcm()->text(), QStringLiteral("20"));
        QTest::keyClicks(novo->edDescricao(), "sandalia de borracha");
        // The description edit upper-cases text as it is typed.
        QCOMPARE(novo->edDescricao()->text(), QStringLiteral("SANDALIA DE BORRACHA"));
        // With only two digits, OK is refused with a message and the dialog stays open.
        QTest::mouseClick(novo->btnOk(), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Código NCM inválido."));
        QVERIFY(dialog.isVisible());
        // Appending "00" makes "2000". Joined to section 6405 this gives 64052000, the code the
        // query below looks for.
        QTest::keyClicks(novo->edNovoNcm(), "00");
        QTest::keyClicks(novo->edUnTrib(), "par");
        QTest::mouseClick(novo->btnOk(), Qt::LeftButton);
        shown = true;
        QVERIFY(!dialog.isVisible());
    });
    // Inserir opens the dialog modally. The click returns once OK has closed the dialog.
    QTest::mouseClick(window->btnInserir(), Qt::LeftButton);
    QVERIFY(shown);
    // DESC_TT and UN_TRIB_TT are joined in one select, so one comparison checks both; the unit
    // typed as "par" is stored upper-cased.
    QCOMPARE(conn_->selectValue("select DESC_TT || '/' || UN_TRIB_TT from TABELA_TIPI where CODIGO_TT = '64052000'").toString(),
             QStringLiteral("SANDALIA DE BORRACHA/PAR"));
    // Section 6405 had no seeded items, so after the insert its items grid shows only the new
    // code.
    QCOMPARE(firstColumn(window->dbgTabTipi()), QStringList{"64052000"});
}

// Built with no parent and no MDI area; the filters work on the window alone.
void TestTipiWindow::filterAndCodeEdits() {
    TfrmCadTabelaTIPI window(nullptr, conn_.get());
    window.show();
    // "couro" appears only in 6403's seeded description, so the section filter leaves that one
    // row.
    QTest::keyClicks(window.edFiltroSecao(), "couro");
    QCOMPARE(firstColumn(window.dbgSecoes()), QStringList{"6403"});
    // Typing in the code edit empties the section filter and brings back all three sections. After
    // "640" the sections dataset sits on the first of them, 6401.
    QTest::keyClicks(window.edCodigo(), "640");
    QCOMPARE(window.edFiltroSecao()->text(), QString());
    QCOMPARE(firstColumn(window.dbgSecoes()).size(), 3);
    QCOMPARE(window.dm().cdsSecoes().value("CODIGO_TT").toString(), QStringLiteral("6401"));
    // The extra "5" makes "6405": the dataset cursor moves there, and the grid follows to row 2 of
    // the order 6401, 6403, 6405.
    QTest::keyClick(window.edCodigo(), Qt::Key_5);
    QCOMPARE(window.dm().cdsSecoes().value("CODIGO_TT").toString(), QStringLiteral("6405"));
    QCOMPARE(window.dbgSecoes()->currentIndex().row(), 2);
}

QTEST_MAIN(TestTipiWindow)
#include "tst_tipi_window.moc"
