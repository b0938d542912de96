// The lot window driven as the operator drives it: a scanner typing into the barcode field,
// function keys from wherever the focus is, the search and summary dialogs.
#include "lot/LotSite.h"

#include "common/ScriptedMessages.h"
#include "kit/uMDButton.h"
#include "kit/uMDImageList.h"
#include "kit/uMDEdit.h"
#include "kit/DlgDataGrid.h"
#include "kit/DlgDateEdit.h"
#include "kit/DlgSizeCells.h"
#include "lot/FLoteCxUnit.h"
#include "lot/LoteCxUnitData.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Expected texts and log-row colours, compared exactly in the checks below, so a change of wording
// or shade in the window has to be made here as well.
const QString NotFound = QStringLiteral("Código de Caixa Unitária não localizado.");
const QString AlreadyIn = QStringLiteral("Código de Caixa Unitária Já foi Atualizado");
const QString RemovalQuestion = QStringLiteral("Confirma a Exclusão da Caixa Unitária Selecionada?");
const QString SavedText = QStringLiteral("Lote gravado com Sucesso");
// Background of a log row: Green for an accepted box, Red for an unknown code and Yellow for a box
// read a second time, as the rows of scanShowsResultInLog pair them.
const QColor Green(128, 255, 128);
const QColor Red(255, 128, 128);
const QColor Yellow(255, 255, 0);

// Handles the next modal dialog as soon as it is up: notes its title, runs `inside` on it and
// closes it if `inside` left it open. Stops watching when it goes out of scope.
class ModalWatcher {
public:
    // A key click that opens a modal dialog returns only after that dialog closes, so the work has
    // to be done from a timer that fires inside the dialog's own event loop. The watcher must
    // therefore exist before the key that opens the dialog is sent.
    explicit ModalWatcher(std::function<void(QWidget*)> inside = {}) : inside_(std::move(inside)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

    // Window titles of the dialogs handled. Because poll stops the timer at the first one, this
    // holds at most one entry, and it stays empty when no modal dialog came up.
    QStringList titles;

private:
    // Does nothing until a visible modal widget exists. The timer is stopped before inside_ runs,
    // so a further dialog opened from inside_ is not handled by this watcher.
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        timer_.stop();
        titles << modal->windowTitle();
        if (inside_)
            inside_(modal);
        // A callback that already closed the dialog, for example by pressing its own button,
        // leaves nothing more to do here.
        if (modal->isVisible())
            modal->close();
    }

    std::function<void(QWidget*)> inside_;
    // The timer is a member, so destroying the watcher stops the polling; a watcher declared in a
    // loop body handles one dialog per pass.
    QTimer timer_;
};

// A station on a fresh database showing the lot window in an MDI frame, as the main window does.
struct Screen {
    // Members are built in declaration order (site, boxes, area, window) and destroyed in reverse,
    // so the window goes with the area before the messages and the database it uses.
    Screen() {
        area.resize(1200, 620);
        // The MDI area is the parent, so deleting the area deletes the window. The pointer is a
        // QPointer, so a test can see it turn null once the window deletes itself after F8.
        window = new TfrmLoteCxUnit(&area, QStringLiteral("Quorvel"), *site.sistema);
        window->addToMdiArea(&area)->showMaximized();
        area.show();
        // Activation is only requested here; init waits for it, because offscreen no key reaches a
        // window that is not active.
        area.activateWindow();
    }

    template <typename T>
    T* child(const char* name) const {
        // qFatal ends the whole run when no child has that object name, so a renamed widget fails
        // at once instead of as a null dereference.
        T* found = window->findChild<T*>(QLatin1String(name));
        if (found == nullptr)
            qFatal("no child %s", name);
        return found;
    }
    TMDEdit* edCodBar() const { return child<TMDEdit>("edCodBar"); }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(name); }
    // The box counter is empty before a lot exists, "0" for a fresh lot and then counts the
    // accepted boxes.
    QString counter() const { return edit("edTotCaixas")->text(); }
    QString message() const { return child<QPlainTextEdit>("edMensagem")->toPlainText(); }
    DlgDataGrid* grid(const char* name) const { return child<DlgDataGrid>(name); }

    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    // The offscreen platform does not hand the activation back when a modal dialog closes, as a
    // desktop would; without it no key reaches the window.
    bool reactivate() {
        area.activateWindow();
        return QTest::qWaitForWindowActive(&area);
    }
    void clickButton(const char* name) { click(child<QPushButton>(name)); }
    // Scrolls first so that visualRect gives a point inside the viewport; for a row out of view
    // the click would miss.
    void clickRow(DlgDataGrid* grid, int row) {
        grid->scrollTo(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 1)).center());
    }
    // The scanner: digits, then Enter, into the focused barcode field.
    void scan(const QString& text) {
        // Clicking first gives the field the focus even after a dialog or another widget took it,
        // and the keys are then sent to it directly.
        click(edCodBar());
        QTest::keyClicks(edCodBar(), text);
        QTest::keyClick(edCodBar(), Qt::Key_Return);
    }
    // btnNovo opens a new lot. Without a lot a scan is not accepted: the code stays in the field
    // and one warning is shown, as the last row of scanShowsResultInLog checks. The description is
    // typed only when one is given.
    void startLot(const QString& description = {}) {
        clickButton("btnNovo");
        if (!description.isEmpty()) {
            click(edit("edDescricao"));
            QTest::keyClicks(edit("edDescricao"), description);
        }
    }
    // Reads column 0 of the row in the given role; for example, cell(log, 1, Qt::BackgroundRole)
    // gives the colour of the second log row.
    QVariant cell(DlgDataGrid* grid, int row, int role = Qt::DisplayRole) const {
        return grid->model()->index(row, 0).data(role);
    }
    // Walks the sections in visual order and maps each one to its logical index, so the labels
    // come out in the order the user sees and hidden columns are left out.
    QStringList headerLabels(DlgDataGrid* grid) const {
        QStringList labels;
        const QHeaderView* header = grid->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                labels << grid->model()->headerData(logical, Qt::Horizontal).toString();
        }
        return labels;
    }

    LotSite site;
    ScriptedMessages boxes;
    QMdiArea area;
    QPointer<TfrmLoteCxUnit> window;
};

// Keeps the recorded boxes of one kind in their original order; used to count warnings and to
// assert that no error box was shown.
QList<ScriptedMessages::Box> boxesOf(const ScriptedMessages& boxes, MessageKind kind) {
    QList<ScriptedMessages::Box> found;
    for (const auto& box : boxes.boxes())
        if (box.kind == kind)
            found << box;
    return found;
}

} // namespace

class TestLotWindow : public QObject {
    Q_OBJECT

private:
    // Rebuilt by init for every test function and every data row, so each one starts from a fresh
    // database and window.
    std::unique_ptr<Screen> s;

private slots:
    // Keys are sent only after the area is active; otherwise they are lost offscreen.
    void init() {
        s = std::make_unique<Screen>();
        QVERIFY(QTest::qWaitForWindowActive(&s->area));
    }
    // Destroying the Screen removes the window, the MDI area, the scripted messages and the
    // database before the next row builds new ones.
    void cleanup() { s.reset(); }

    void screenAtStart() {
        // QTRY_COMPARE keeps retrying until it times out, so the focus may be given a little after
        // the window appears.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(s->edCodBar()));
        QCOMPARE(s->window->windowTitle(), QStringLiteral("Lote de Caixa Unitária"));
        QVERIFY(s->child<TMDButton>("btnImp")->isEnabled());
        QCOMPARE(s->child<TMDButton>("btnImp")->Action(), QStringLiteral("IMPRIMIR"));
        QCOMPARE(s->counter(), QString());
        QCOMPARE(s->edit("edNumLote")->text(), QString());
        // Only the barcode field is reached by Tab.
        for (QWidget* widget : s->window->findChildren<QWidget*>()) {
            // Masking with Qt::TabFocus matches TabFocus, StrongFocus and WheelFocus alike;
            // widgets that are not visible within the window are skipped.
            if (widget->isVisibleTo(s->window) && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
                QCOMPARE(widget->objectName(), QStringLiteral("edCodBar"));
        }
        // Visible header labels of the item grid and the log grid, in the order the user sees
        // them.
        QCOMPARE(s->headerLabels(s->grid("dbgLoteCxUnitItens")),
                 QStringList({"Código", "Produto", "Desc. Produto", "Padroniz.", "Desc. Padronização", "Desc. Marca",
                              "Tamanho"}));
        QCOMPARE(s->headerLabels(s->grid("dbgCodAtu")), QStringList({"Data", "Código", "Pedido", "Item"}));

        // A look at the layout at design size, when asked for.
        const QString snapshot = qEnvironmentVariable("QV_LOTWINDOW_SNAPSHOT");
        // Runs only when the variable names a file. It fills a lot with two known boxes, a second
        // read and an unknown code, so green, green, yellow and red log rows all show, then saves
        // the window and both dialogs next to that path.
        if (!snapshot.isEmpty()) {
            s->site.addBox(TestBox{1001});
            TestBox boot{1002};
            boot.prod = QStringLiteral("P2");
            boot.marca = QStringLiteral("M2");
            boot.tam = QStringLiteral("40");
            s->site.addBox(boot);
            s->startLot(QStringLiteral("Lote 1 - Linha A"));
            for (const char* code : {"1001", "1002", "1001", "77"})
                s->scan(QLatin1String(code));
            // Leaving the maximized state and resizing to 1185 × 525 gives the grab the same size
            // on every run.
            s->window->subWindow()->showNormal();
            s->window->resize(1185, 525);
            QVERIFY(s->window->grab().save(snapshot));
            // A stored lot, so that the search dialog has a result to show once its query is run.
            s->site.addLot(90, QStringLiteral("Guardado"), QDateTime(QDate(2024, 5, 2), QTime(8, 0)));
            // F6 opens the summary and F2 the search; each pass gets its own watcher and file
            // suffix.
            for (const auto& [key, suffix] : {std::pair{Qt::Key_F6, "-resumo.png"}, std::pair{Qt::Key_F2, "-pesquisa.png"}}) {
                // A lambda cannot capture a structured binding before C++20, hence the copy of
                // suffix made in the capture list.
                ModalWatcher watcher([&, suffix = suffix](QWidget* dialog) {
                    // Only the search dialog has btPesq, so its query is run before the grab; the
                    // summary is grabbed as it opens.
                    if (auto* search = dialog->findChild<QPushButton*>(QStringLiteral("btPesq")))
                        QTest::mouseClick(search, Qt::LeftButton);
                    dialog->grab().save(snapshot + QLatin1String(suffix));
                });
                s->click(s->edCodBar());
                QTest::keyClick(s->edCodBar(), key);
                // Offscreen the window is not made active again when the dialog closes, and the
                // next key would be lost.
                QVERIFY(s->reactivate());
            }
        }
    }

    void scanShowsResultInLog_data() {
        QTest::addColumn<bool>("lotOpen");
        QTest::addColumn<QStringList>("scans");
        QTest::addColumn<QColor>("colour");   // of the last log row
        QTest::addColumn<QString>("message"); // shown for the last log row
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("fieldAfter");

        // With an open lot the counter counts accepted boxes: a refused code and a second read of
        // 1001 both leave it at "1", and the field is cleared after every read.
        QTest::newRow("known box is accepted") << true << QStringList{"1001"} << Green << "" << "1" << "";
        QTest::newRow("unknown code is refused") << true << QStringList{"1001", "999"} << Red << NotFound << "1" << "";
        QTest::newRow("second read of a box") << true << QStringList{"1001", "1001"} << Yellow << AlreadyIn << "1" << "";
        // Without a lot nothing is logged and the counter stays empty. The code is left in the
        // field. The colour column is not read for this row.
        QTest::newRow("without a lot the code stays") << false << QStringList{"1001"} << QColor() << "" << "" << "1001";
    }
    void scanShowsResultInLog() {
        QFETCH(bool, lotOpen);
        QFETCH(QStringList, scans);
        QFETCH(QColor, colour);
        QFETCH(QString, message);
        QFETCH(QString, counter);
        QFETCH(QString, fieldAfter);
        // Only code 1001 is known to the database; "999" is the unknown code in the second row.
        s->site.addBox(TestBox{1001});
        DlgDataGrid* log = s->grid("dbgCodAtu");
        DlgDataGrid* items = s->grid("dbgLoteCxUnitItens");
        // The testers watch both models for the whole test and report through QtTest any signal or
        // data that breaks the QAbstractItemModel rules while rows are added.
        QAbstractItemModelTester logTester(log->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester itemsTester(items->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        if (lotOpen)
            s->startLot();

        for (const QString& code : scans)
            s->scan(code);

        QCOMPARE(s->edCodBar()->text(), fieldAfter);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(s->edCodBar()));
        QCOMPARE(s->counter(), counter);
        QCOMPARE(s->message(), message);
        // Without a lot the only visible result is one warning box, and the log stays empty.
        if (!lotOpen) {
            QCOMPARE(log->model()->rowCount(), 0);
            QCOMPARE(boxesOf(s->boxes, MessageKind::Warning).size(), 1);
            return;
        }
        // Each scan adds one log row, so the last index equals scans.size() - 1, which is 1 for
        // the two-scan rows. The background of that row carries the result, its text stays black
        // and it becomes the log's current row.
        const int last = log->model()->rowCount() - 1;
        QCOMPARE(last, scans.size() - 1);
        QCOMPARE(s->cell(log, last, Qt::BackgroundRole).value<QColor>(), colour);
        QCOMPARE(s->cell(log, last, Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
        QCOMPARE(log->currentIndex().row(), last);
        // The item grid holds only 1001 in every open-lot row, because refused codes and second
        // reads add no item.
        QCOMPARE(items->model()->rowCount(), 1);
        // Refusals are shown in the message field and the log, not in error boxes.
        QVERIFY(boxesOf(s->boxes, MessageKind::Error).isEmpty());
    }

    // Every key from F2 to F8 is tried from three focus places, each with a different modifier
    // held: 3 × 7 = 21 rows. The keys must act whichever widget has the focus and whatever
    // modifier is down.
    void functionKeys_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");

        const QList<QPair<QString, Qt::KeyboardModifiers>> targets{
            {QStringLiteral("edCodBar"), Qt::ControlModifier},
            {QStringLiteral("edDescricao"), Qt::ShiftModifier},
            {QStringLiteral("dbgLoteCxUnitItens"), Qt::AltModifier},
        };
        for (const auto& [target, modifiers] : targets) {
            for (int key = Qt::Key_F2; key <= Qt::Key_F8; ++key) {
                // The Qt::Key_F values are consecutive, so key - Qt::Key_F1 + 1 gives the key's
                // number; Qt::Key_F2 makes "F2 from edCodBar".
                const QByteArray name = QStringLiteral("F%1 from %2").arg(key - Qt::Key_F1 + 1).arg(target).toUtf8();
                QTest::newRow(name.constData()) << target << key << int(modifiers);
            }
        }
    }
    void functionKeys() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        s->site.addBox(TestBox{1001});
        s->startLot(QStringLiteral("Lote de teste"));
        s->scan(QStringLiteral("1001"));
        QCOMPARE(s->counter(), QStringLiteral("1"));
        // Number given to the lot when it was started; after F3 the new number must differ from
        // it, and after F4 it locates the saved row.
        const int lotBefore = s->window->lotData().LotNumber();
        // Forgets the boxes shown during setup, so the checks below see only what the key itself
        // caused.
        s->boxes.clear();

        QWidget* target = s->child<QWidget>(focus.toUtf8().constData());
        // A grid gets the focus from a click on a row, and the other widgets from a plain click.
        if (auto* grid = qobject_cast<DlgDataGrid*>(target))
            s->clickRow(grid, 0);
        else
            s->click(target);
        QCOMPARE(QApplication::focusWidget(), target);

        // No callback: any dialog the key opens only has its title noted and is then closed.
        ModalWatcher watcher;
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Delivers pending deferred deletes now, so a window closed by F8 is actually destroyed
        // and the QPointer reads null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        switch (key) {
        case Qt::Key_F2:
            QCOMPARE(watcher.titles, QStringList{QStringLiteral("Pesquisar")});
            break;
        case Qt::Key_F3: {
            const int lot = s->window->lotData().LotNumber();
            QCOMPARE_NE(lot, lotBefore);
            // F3 starts a new lot. Its number is shown padded with zeros to four digits, so lot 12
            // shows as "0012", and the counter goes back to "0".
            QCOMPARE(s->edit("edNumLote")->text(), QStringLiteral("%1").arg(lot, 4, 10, QLatin1Char('0')));
            QCOMPARE(s->counter(), QStringLiteral("0"));
            break;
        }
        case Qt::Key_F4:
            QCOMPARE(s->boxes.lastText(), SavedText);
            // F4 saves the lot: the description typed at the start must be in the lot's database
            // row.
            QCOMPARE(s->site.value(QStringLiteral("select DESCRICAO_CL from CODCXUNIT_LOTE where ID_CL = :ID"),
                                   {{QStringLiteral("ID"), lotBefore}})
                         .toString(),
                     QStringLiteral("Lote de teste"));
            break;
        case Qt::Key_F5:
            // Answered No: asked, nothing removed.
            QCOMPARE(s->boxes.lastText(), RemovalQuestion);
            QCOMPARE(s->counter(), QStringLiteral("1"));
            break;
        case Qt::Key_F6:
            QCOMPARE(watcher.titles, QStringList{QStringLiteral("Resumo Caixa Unitária")});
            break;
        case Qt::Key_F7:
            // No template is stored for the screen: the report manager says so and prints nothing.
            QVERIFY(watcher.titles.isEmpty());
            QCOMPARE(s->boxes.lastText(),
                     QStringLiteral("DMFastReport: Não existe nenhum relatório configurado para o formulário "
                                    "\"frmLoteCxUnit\"."));
            break;
        // Nothing else can be checked on a window that is gone.
        case Qt::Key_F8:
            QVERIFY(s->window.isNull());
            return;
        }
        QVERIFY(!s->window.isNull());
        QVERIFY(boxesOf(s->boxes, MessageKind::Error).isEmpty());
        // F2 and F6 are the only keys here whose dialogs the watcher handles; every other key must
        // open none.
        if (key != Qt::Key_F2 && key != Qt::Key_F6)
            QVERIFY(watcher.titles.isEmpty());
    }

    void removalWithYes() {
        s->site.addBox(TestBox{1001});
        s->site.addBox(TestBox{1002});
        s->startLot();
        s->scan(QStringLiteral("1001"));
        s->scan(QStringLiteral("1002"));
        DlgDataGrid* items = s->grid("dbgLoteCxUnitItens");
        DlgDataGrid* log = s->grid("dbgCodAtu");
        // The grid follows the dataset to the box just read ...
        QCOMPARE(items->currentIndex().row(), 1);
        // ... and the dataset follows a click, which picks the box to remove.
        s->clickRow(items, 0);
        s->click(s->edCodBar());
        // Scripts a Yes for the confirmation that F5 asks.
        s->boxes.answer(true);

        QTest::keyClick(s->edCodBar(), Qt::Key_F5);

        QCOMPARE(s->boxes.lastText(), RemovalQuestion);
        // Removing 1001 drops it from the items and also drops its log row, so 1002 is left as the
        // only entry in both grids. The counter goes from 2 to 1.
        QCOMPARE(s->counter(), QStringLiteral("1"));
        QCOMPARE(items->model()->rowCount(), 1);
        QCOMPARE(s->cell(items, 0).toString(), QStringLiteral("1002"));
        QCOMPARE(log->model()->rowCount(), 1);
        QCOMPARE(log->model()->index(0, 1).data().toString(), QStringLiteral("1002"));

        // The box removed can be read again.
        s->scan(QStringLiteral("1001"));
        // Read again after its removal, 1001 is taken as a new box: the counter rises to 2 and the
        // new log row at index 1 is green, not yellow.
        QCOMPARE(s->counter(), QStringLiteral("2"));
        QCOMPARE(s->cell(log, 1, Qt::BackgroundRole).value<QColor>(), Green);
    }

    // With an empty lot F5 asks no question and shows no box, and the counter stays at "0".
    void removalWithoutBoxesAsksNothing() {
        s->startLot();
        s->click(s->edCodBar());
        QTest::keyClick(s->edCodBar(), Qt::Key_F5);
        QVERIFY(s->boxes.boxes().isEmpty());
        QCOMPARE(s->counter(), QStringLiteral("0"));
    }

    void searchOpensLot_data() {
        QTest::addColumn<QString>("numberKeys");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QString>("lot");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("lotDescription");

        // The number field drops letters, so "x7a" becomes "7" and finds lot 7 with its two boxes.
        // A null day leaves both date filters empty.
        QTest::newRow("by number, letters dropped") << "x7a" << "" << QDate() << false << "0007" << "2" << "Lote da manhã";
        // The description finds lot 8, which holds one box; the row is taken by a double click
        // instead of btSelecLote.
        QTest::newRow("by description") << "" << "Lote da tarde" << QDate() << true << "0008" << "1" << "Lote da tarde";
        // The same day is both the start and the end of the range. Lot 8 is on the following day,
        // even though it is at the last second of that day, so only lot 7 is found.
        QTest::newRow("by day") << "" << "" << QDate(2024, 5, 2) << false << "0007" << "2" << "Lote da manhã";
    }
    void searchOpensLot() {
        QFETCH(QString, numberKeys);
        QFETCH(QString, description);
        QFETCH(QDate, day);
        QFETCH(bool, doubleClick);
        QFETCH(QString, lot);
        QFETCH(QString, counter);
        QFETCH(QString, lotDescription);
        s->site.addBox(TestBox{1001});
        s->site.addBox(TestBox{1002});
        // Lot 7 holds boxes 1001 and 1002, and lot 8 holds only 1001; the two lots are on
        // consecutive days.
        s->site.addLot(7, QStringLiteral("Lote da manhã"), QDateTime(QDate(2024, 5, 2), QTime(8, 0)), {1001, 1002});
        s->site.addLot(8, QStringLiteral("Lote da tarde"), QDateTime(QDate(2024, 5, 3), QTime(23, 59, 59)), {1001});

        QString typedNumber;
        // Stays -1 when no search dialog was handled, so that the count check then fails.
        int found = -1;
        ModalWatcher watcher([&](QWidget* dialog) {
            auto* number = dialog->findChild<TMDEdit*>(QStringLiteral("edNumLotePesq"));
            auto* grid = dialog->findChild<DlgDataGrid*>(QStringLiteral("dbgPesq"));
            // Typed key by key rather than set, so the field's own filtering of non-digits takes
            // effect; the result is saved for the check below.
            QTest::keyClicks(number, numberKeys);
            typedNumber = number->text();
            if (!description.isEmpty())
                dialog->findChild<QLineEdit*>(QStringLiteral("edDescPesq"))->setText(description);
            // Both ends of the range get the same day; in rows without a day they get a null date.
            dialog->findChild<DlgDateEdit*>(QStringLiteral("dtPesqIni"))->setValue(day);
            dialog->findChild<DlgDateEdit*>(QStringLiteral("dtPesqFim"))->setValue(day);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btPesq")), Qt::LeftButton);
            found = grid->model()->rowCount();
            const QPoint row = grid->visualRect(grid->model()->index(0, 1)).center();
            if (doubleClick) {
                // A real double click: press and release, then the double click.
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, row);
            }
            else
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btSelecLote")), Qt::LeftButton);
        });
        // No click first: the barcode field has the focus from the start of the test.
        QTest::keyClick(s->edCodBar(), Qt::Key_F2);
        QVERIFY(s->reactivate());

        QCOMPARE(watcher.titles, QStringList{QStringLiteral("Pesquisar")});
        // Expected text is the keys with every non-digit removed: "x7a" gives "7" and "" stays "".
        QCOMPARE(typedNumber, QString(numberKeys).remove(QRegularExpression(QStringLiteral("\\D"))));
        QCOMPARE(found, 1);
        QCOMPARE(s->edit("edNumLote")->text(), lot);
        QCOMPARE(s->edit("edDescricao")->text(), lotDescription);
        QCOMPARE(s->counter(), counter);
        // One item per box of the opened lot: 2 for lot 7 and 1 for lot 8.
        QCOMPARE(s->grid("dbgLoteCxUnitItens")->model()->rowCount(), counter.toInt());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(s->edCodBar()));
    }

    void searchStartsCleanAndFecharKeepsLot() {
        s->site.addLot(7, QStringLiteral("Lote da manhã"), QDateTime(QDate(2024, 5, 2), QTime(8, 0)));
        // A first search leaves filters and results behind.
        ModalWatcher first([](QWidget* dialog) {
            QTest::keyClicks(dialog->findChild<TMDEdit*>(QStringLiteral("edNumLotePesq")), QStringLiteral("7"));
            dialog->findChild<QLineEdit*>(QStringLiteral("edDescPesq"))->setText(QStringLiteral("Lote da manhã"));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btPesq")), Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btFecharPesq")), Qt::LeftButton);
        });
        // btFecharPesq closes the search without loading a lot, so the number field stays empty.
        QTest::keyClick(s->edCodBar(), Qt::Key_F2);
        QVERIFY(s->reactivate());
        QCOMPARE(s->edit("edNumLote")->text(), QString());

        QStringList filters;
        int rows = -1;
        bool openAfterEmptySelect = false;
        // The second opening records the filters and rows it starts with, then tries Selecionar on
        // an empty result.
        ModalWatcher second([&](QWidget* dialog) {
            filters << dialog->findChild<TMDEdit*>(QStringLiteral("edNumLotePesq"))->text()
                    << dialog->findChild<QLineEdit*>(QStringLiteral("edDescPesq"))->text()
                    << dialog->findChild<DlgDateEdit*>(QStringLiteral("dtPesqIni"))->value().toString()
                    << dialog->findChild<DlgDateEdit*>(QStringLiteral("dtPesqFim"))->value().toString();
            rows = dialog->findChild<DlgDataGrid*>(QStringLiteral("dbgPesq"))->model()->rowCount();
            QCOMPARE(QApplication::focusWidget(), dialog->findChild<TMDEdit*>(QStringLiteral("edNumLotePesq")));
            // Selecionar without results does nothing.
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btSelecLote")), Qt::LeftButton);
            openAfterEmptySelect = dialog->isVisible();
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btFecharPesq")), Qt::LeftButton);
        });
        // No reactivation is needed afterwards, since no key is sent after this dialog.
        QTest::keyClick(s->edCodBar(), Qt::Key_F2);

        // Neither the filters nor the rows of the first search are carried into the next opening.
        QCOMPARE(filters, QStringList({"", "", "", ""}));
        QCOMPARE(rows, 0);
        QVERIFY(openAfterEmptySelect);
        QCOMPARE(s->edit("edNumLote")->text(), QString());
        QCOMPARE(s->counter(), QString());
    }

    void summaryShowsSizes_data() {
        QTest::addColumn<QStringList>("sizes"); // one box of each, in scan order
        QTest::addColumn<QStringList>("cells"); // "size=count" in cell order
        QTest::addColumn<bool>("scrolls");

        // Three boxes over two sizes: one box of size 34 and two of size 35.
        QTest::newRow("three boxes, two sizes") << QStringList{"34", "35", "35"} << QStringList{"34=1", "35=2"} << false;
        QStringList many;
        QStringList manyCells;
        // Sizes 20 to 34 give fifteen cells of one box each, more than fit across the view.
        for (int size = 20; size < 35; ++size) {
            many << QString::number(size);
            manyCells << QStringLiteral("%1=1").arg(size);
        }
        QTest::newRow("fifteen sizes scroll sideways") << many << manyCells << true;
    }
    void summaryShowsSizes() {
        QFETCH(QStringList, sizes);
        QFETCH(QStringList, cells);
        QFETCH(bool, scrolls);
        for (int i = 0; i < sizes.size(); ++i) {
            // Codes 3000 upward, one per size; fifteen sizes give codes 3000 to 3014. The boxes
            // differ only in size.
            TestBox box{3000 + i};
            box.tam = sizes.at(i);
            s->site.addBox(box);
        }
        s->startLot();
        for (int i = 0; i < sizes.size(); ++i)
            s->scan(QString::number(3000 + i));

        // Shown twice: the summary is built again, not added to.
        for (int round = 0; round < 2; ++round) {
            QStringList shown;
            int groups = -1;
            bool scrollable = false;
            ModalWatcher watcher([&](QWidget* dialog) {
                // All the boxes differ only in size, so the summary must show a single group row.
                groups = dialog->findChild<DlgDataGrid*>(QStringLiteral("dbgResEtiq"))->model()->rowCount();
                auto* grade = dialog->findChild<DlgSizeCells*>(QStringLiteral("dbgResEtiqGrade"));
                for (int cell = 0; cell < grade->cellCount(); ++cell)
                    shown << grade->sizeText(cell) + QLatin1Char('=') + grade->countText(cell);
                // A scroll-bar maximum above zero means the cells are wider than the view.
                scrollable = grade->horizontalScrollBar()->maximum() > 0;
                // MDButton1 is pressed to leave the summary.
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("MDButton1")), Qt::LeftButton);
            });
            QTest::keyClick(s->edCodBar(), Qt::Key_F6);
            // The window must be active again before the next round's F6.
            QVERIFY(s->reactivate());
            QCOMPARE(watcher.titles, QStringList{QStringLiteral("Resumo Caixa Unitária")});
            QCOMPARE(groups, 1);
            QCOMPARE(shown, cells);
            QCOMPARE(scrollable, scrolls);
        }
    }

    void tabStaysInBarcodeField_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        // Tab and Shift+Tab in the barcode field, and Tab or Enter in the description, must all
        // leave the focus in the barcode field.
        QTest::newRow("Tab in the barcode field") << "edCodBar" << int(Qt::Key_Tab);
        QTest::newRow("Shift+Tab in the barcode field") << "edCodBar" << int(Qt::Key_Backtab);
        QTest::newRow("Tab in the description") << "edDescricao" << int(Qt::Key_Tab);
        QTest::newRow("Enter in the description") << "edDescricao" << int(Qt::Key_Return);
    }
    void tabStaysInBarcodeField() {
        QFETCH(QString, from);
        QFETCH(int, key);
        // A lot is opened first, with no description given.
        s->startLot();
        auto* start = s->child<QWidget>(from.toUtf8().constData());
        s->click(start);
        QCOMPARE(QApplication::focusWidget(), start);
        QTest::keyClick(start, Qt::Key(key));
        // Whatever the key or the field it starts from, the focus ends in the barcode field.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(s->edCodBar()));
    }
};

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(TestLotWindow)
#include "tst_lotwindow.moc"
