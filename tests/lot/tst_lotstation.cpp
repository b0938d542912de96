// The lot window with the shop-floor settings of [Estacao]: the journal's restore at start-up.
#include "lot/LotSite.h"

#include "common/ScriptedMessages.h"
#include "data/ClientDataSet.h"
#include "kit/DlgDataGrid.h"
#include "kit/uMDEdit.h"
#include "lot/BurstRepaintGate.h"
#include "lot/FLoteCxUnit.h"
#include "lot/LotJournal.h"
#include "lot/LoteCxUnitData.h"
#include "lot/LotStation.h"
#include "lot/LotSignals.h"
#include "lot/LotTexts.h"
#include "lot/ScannerInputFilter.h"
#include "lot/SizeMatrixPanel.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

#include <memory>

namespace {

const QString Scanner = QStringLiteral("Leitor=S\nLeitorIntervaloMs=30\nLeitorMinimo=4\nLeitorFimMs=80\n");
const QString Commands = QStringLiteral("Comandos=S\nPrefixoComando=QV*\n");

// Runs `inside` on the next modal dialog as soon as it is up, then closes it if still open.
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<void(QWidget*)> inside = {}) : inside_(std::move(inside)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible())
                return;
            timer_.stop();
            seen = true;
            if (inside_)
                inside_(modal);
            if (modal->isVisible())
                modal->close();
        });
        timer_.start();
    }
    bool seen = false;

private:
    std::function<void(QWidget*)> inside_;
    QTimer timer_;
};

// A station whose Parametros.ini carries the given [Estacao] lines; the window opens on demand.
struct Station {
    explicit Station(const QString& estacao) {
        site.folder.writeStandard(site.db.connectionString(), QStringLiteral("\n[Estacao]\n") + estacao);
        for (qint64 code = 1001; code <= 1010; ++code)
            site.addBox(code);
    }
    QString journalPath() const { return site.folder.filePath(QStringLiteral("estacao/lote.jnl")); }

    void open() {
        area = std::make_unique<QMdiArea>();
        area->resize(1200, 620);
        window = new TfrmLoteCxUnit(area.get(), QStringLiteral("Quorvel"), *site.sistema);
        window->addToMdiArea(area.get())->showMaximized();
        area->show();
        area->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(area.get()));
    }
    void close() {
        area.reset();
        QVERIFY(window.isNull());
    }
    template <typename T>
    T* child(const char* name) const {
        return window->findChild<T*>(QLatin1String(name));
    }
    void scan(const QString& text) {
        auto* field = child<TMDEdit>("edCodBar");
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    TLoteCxUnitData& data() const { return window->lotData(); }
    QString lastLog(const char* field) const {
        ClientDataSet& log = *data().cdsCodAtu();
        return log.isEmpty() ? QString() : log.rowAt(log.recordCount() - 1).value(log.fieldIndex(field)).toString();
    }

    // Keys into whatever has the focus, `gapMs` apart on the filter's clock.
    void type(const QString& text, int gapMs, bool enter) {
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        for (QChar c : text) {
            now += gapMs;
            QTest::keyClick(target, c.toLatin1());
        }
        if (enter) {
            now += gapMs;
            QTest::keyClick(target, Qt::Key_Return);
        }
    }
    void useFakeClock() {
        QVERIFY(window->station().scannerFilter());
        window->station().scannerFilter()->setClock([this] { return now; });
    }
    qint64 now = 1000;

    LotSite site;
    ScriptedMessages boxes;
    std::unique_ptr<QMdiArea> area;
    QPointer<TfrmLoteCxUnit> window;
};

} // namespace

class TestLotStation : public QObject {
    Q_OBJECT

private slots:
    // A window that went down with unsaved boxes offers them at the next start: Yes brings the
    // lot back, No puts the journal aside and starts with no lot.
    void restoreOfferedAtStart_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("restore") << true;
        QTest::newRow("decline") << false;
    }
    void restoreOfferedAtStart() {
        QFETCH(bool, yes);
        Station s(QStringLiteral("Diario=S\n"));
        s.open();
        s.child<QPushButton>("btnNovo")->click();
        const int lot = s.data().LotNumber();
        s.scan(QStringLiteral("1001"));
        s.scan(QStringLiteral("1002"));
        s.scan(QStringLiteral("9999")); // refused: not journaled, not restored
        s.close();

        s.boxes.clear();
        s.boxes.answer(yes);
        s.open();
        QTRY_VERIFY(!s.boxes.boxes().isEmpty());
        const ScriptedMessages::Box question = s.boxes.boxes().first();
        QCOMPARE(question.kind, MessageKind::Question);
        QVERIFY2(question.text.contains(QStringLiteral("lote %1: 2 caixa(s)").arg(lot, 4, 10, QLatin1Char('0'))),
                 qPrintable(question.text));
        if (yes) {
            QTRY_COMPARE(s.data().BoxCount(), 2);
            QCOMPARE(s.data().LotNumber(), lot);
            QCOMPARE(s.child<QLineEdit>("edTotCaixas")->text(), QStringLiteral("2"));
            QCOMPARE(s.boxes.lastText(), QStringLiteral("Lote %1 restaurado: 2 caixa(s).").arg(lot, 4, 10, QLatin1Char('0')));
        } else {
            QTest::qWait(20);
            QVERIFY(!s.data().IsLotOpen());
            QVERIFY(QFile::exists(s.journalPath() + QStringLiteral(".descartado")));
            QVERIFY(!LotJournal::Read(s.journalPath()).hasUnsavedWork());
        }
        QVERIFY(s.child<TMDEdit>("edCodBar")->hasFocus());
    }

    // Scanner input aimed at another control: a fast run ended by Enter is a scan, slow keys are
    // typing, a fast run without Enter is dropped with a refusal in the log.
    void scannerBursts_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("logStatus");
        QTest::newRow("scanner into the description") << "edDescricao" << "1001" << 3 << true << 1 << "" << "A";
        QTest::newRow("scanner into the item grid") << "dbgLoteCxUnitItens" << "1002" << 3 << true << 1 << "" << "A";
        QTest::newRow("slow typing into the description") << "edDescricao" << "1003" << 150 << false << 0 << "1003" << "";
        QTest::newRow("slow typing, then Enter") << "edDescricao" << "Lote" << 150 << true << 0 << "Lote" << "";
        QTest::newRow("short fast run is typing") << "edDescricao" << "12" << 3 << false << 0 << "12" << "";
        QTest::newRow("burst without Enter") << "edDescricao" << "1004" << 3 << false << 0 << "" << "E";
    }
    void scannerBursts() {
        QFETCH(QString, focus);
        QFETCH(QString, text);
        QFETCH(int, gapMs);
        QFETCH(bool, enter);
        QFETCH(int, boxes);
        QFETCH(QString, description);
        QFETCH(QString, logStatus);
        Station s(Scanner);
        s.open();
        s.useFakeClock();
        s.child<QPushButton>("btnNovo")->click();
        auto* target = s.child<QWidget>(focus.toLatin1().constData());
        QTest::mouseClick(target, Qt::LeftButton);
        target->setFocus();
        QCOMPARE(QApplication::focusWidget(), target);

        s.type(text, gapMs, enter);

        // What is held back to tell typing from a scan is let go once the keys stop.
        QTest::qWait(150);
        QCOMPARE(s.data().BoxCount(), boxes);
        QCOMPARE(s.child<QLineEdit>("edDescricao")->text(), description);
        QCOMPARE(s.lastLog("STATUS"), logStatus);
        if (logStatus == QLatin1String("E"))
            QCOMPARE(s.lastLog("MSG"), QStringLiteral("Leitura incompleta (sem Enter): descartada."));
        QVERIFY(s.boxes.boxes().isEmpty());
    }

    // A scan read while a message box is open goes neither into the box nor into the lot under
    // it; it is read once the box closes, and the barcode field has the focus again. A dialog
    // with text of its own keeps every key, fast or slow: they are the operator's.
    void burstWhileADialogIsOpen_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("typed"); // what the dialog's focused edit holds ("" without one)
        QTest::addColumn<int>("boxesAfter");
        QTest::newRow("message box: read after it") << "message" << "" << 1;
        QTest::newRow("lot search: its own field") << "search" << "1005" << 0;
        QTest::newRow("file dialog: the file name") << "file" << "1005" << 0;
    }
    void burstWhileADialogIsOpen() {
        QFETCH(QString, dialog);
        QFETCH(QString, typed);
        QFETCH(int, boxesAfter);
        Station s(Scanner);
        s.open();
        s.useFakeClock();
        s.child<QPushButton>("btnNovo")->click();
        QString typedInDialog = QStringLiteral("-");
        int boxesInDialog = -1;
        ModalWatcher watcher([&](QWidget* modal) {
            // Keys go where the focus is: into the dialog once it has taken it.
            QTRY_VERIFY(modal->isAncestorOf(QApplication::focusWidget()));
            s.type(QStringLiteral("1005"), 2, false);
            auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            typedInDialog = edit ? edit->text() : QString();
            s.now += 2;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            boxesInDialog = s.data().BoxCount();
        });
        s.child<QWidget>("edCodBar")->setFocus();
        if (dialog == QLatin1String("search")) {
            QTest::keyClick(s.child<QWidget>("edCodBar"), Qt::Key_F2);
        } else if (dialog == QLatin1String("file")) {
            QFileDialog files(s.window, QStringLiteral("Exportar grade"));
            files.setOption(QFileDialog::DontUseNativeDialog);
            files.exec();
        } else {
            QMessageBox box(QMessageBox::Information, QStringLiteral("Informação"), QStringLiteral("Lote gravado"),
                            QMessageBox::Ok, s.window);
            box.exec();
        }
        QVERIFY(watcher.seen);
        QCOMPARE(typedInDialog, typed);
        QCOMPARE(boxesInDialog, 0);
        QTRY_VERIFY(s.child<QWidget>("edCodBar")->hasFocus());
        QTest::qWait(150); // a held code would be let go by now
        QCOMPARE(s.data().BoxCount(), boxesAfter);
        QCOMPARE(s.lastLog("COD_BARRAS"), boxesAfter ? QStringLiteral("1005") : QString());
    }

    // Whatever had the focus before a dialog, the barcode field has it after.
    void focusBackAfterADialog() {
        Station s(Scanner);
        s.open();
        s.child<QPushButton>("btnNovo")->click();
        s.scan(QStringLiteral("1001"));
        auto* description = s.child<QLineEdit>("edDescricao");
        QTest::mouseClick(description, Qt::LeftButton);
        QVERIFY(description->hasFocus());
        ModalWatcher watcher;
        QTest::keyClick(description, Qt::Key_F6);
        QVERIFY(watcher.seen);
        QTRY_VERIFY(s.child<QWidget>("edCodBar")->hasFocus());
    }

    // Another child window of the frame in front: a dialog over it gives the focus back to it,
    // not to the barcode field, and a fast run typed into it is its own text, not a scan.
    void otherChildWindowKeepsItsFocus() {
        Station s(Scanner);
        s.open();
        s.useFakeClock();
        s.child<QPushButton>("btnNovo")->click();
        s.area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
        auto* other = new QWidget;
        auto* field = new QLineEdit(other);
        s.area->addSubWindow(other)->show();
        s.area->setActiveSubWindow(other->parentWidget() ? qobject_cast<QMdiSubWindow*>(other->parentWidget()) : nullptr);
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        ModalWatcher watcher;
        QMessageBox box(QMessageBox::Information, QStringLiteral("Informação"), QStringLiteral("x"), QMessageBox::Ok, other);
        box.exec();
        QVERIFY(watcher.seen);
        QTest::qWait(50);
        QVERIFY(!s.child<QWidget>("edCodBar")->hasFocus());
        QCOMPARE(s.area->activeSubWindow()->widget(), other);
        s.area->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.area.get()));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        s.type(QStringLiteral("1001"), 2, true);
        QTest::qWait(150);
        QCOMPARE(field->text(), QStringLiteral("1001"));
        QCOMPARE(s.data().BoxCount(), 0);
    }

    // Command barcodes act as their keys; removing the last box needs the command twice in a row.
    void commandBarcodes() {
        Station s(Commands);
        s.site.setParam(QStringLiteral("VALIDAR_DESCRICAO_LOTE"), QStringLiteral("N"));
        s.open();
        s.scan(QStringLiteral("qv*novo"));
        QVERIFY(s.data().IsLotOpen());
        for (const char* code : {"1001", "1002"})
            s.scan(QLatin1String(code));
        s.scan(QStringLiteral("QV*EXCLUIR"));
        QCOMPARE(s.data().BoxCount(), 2);
        QCOMPARE(s.lastLog("MSG"), QStringLiteral("Leia EXCLUIR de novo para excluir a caixa 1002."));
        s.scan(QStringLiteral("1003"));
        s.scan(QStringLiteral("QV*EXCLUIR")); // something read in between: asks again
        QCOMPARE(s.data().BoxCount(), 3);
        s.scan(QStringLiteral("QV*EXCLUIR"));
        QCOMPARE(s.data().BoxCount(), 2);
        QVERIFY(!s.data().ContainsBox(1003));
        QCOMPARE(s.lastLog("MSG"), QStringLiteral("Caixa 1003 excluída do lote."));
        s.scan(QStringLiteral("QV*XYZ"));
        QCOMPARE(s.lastLog("STATUS"), QStringLiteral("E"));
        QCOMPARE(s.lastLog("MSG"), QStringLiteral("Comando desconhecido."));
        s.scan(QStringLiteral("QV*GRAVAR"));
        QCOMPARE(s.boxes.lastText(), QStringLiteral("Lote gravado com Sucesso"));
        QCOMPARE(s.site.value("select count(*) from CODCXUNIT_LOTE_ITENS").toInt(), 2);
        QVERIFY(s.child<QLineEdit>("edCodBar")->text().isEmpty());
        s.scan(QStringLiteral("QV*FECHAR"));
        QTRY_VERIFY(s.window.isNull() || !s.window->isVisible());
    }

    // Without the setting a command barcode is only a code that is not a number.
    void commandsOff() {
        Station s(QStringLiteral("Diario=N\n"));
        s.open();
        s.child<QPushButton>("btnNovo")->click();
        s.scan(QStringLiteral("QV*NOVO"));
        QCOMPARE(s.lastLog("STATUS"), QStringLiteral("E"));
        QCOMPARE(s.lastLog("MSG"), QStringLiteral("Código de Barras Inválido"));
    }

    // The banner under the barcode field shows the last outcome in its colour, large; the tone
    // is skipped without harm where there is no audio device.
    void banner_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("accepted") << "1001" << "ACEITA  1001" << QColor(128, 255, 128);
        QTest::newRow("unknown") << "9999" << "9999  Código de Caixa Unitária não localizado." << QColor(255, 128, 128);
        QTest::newRow("already in the lot") << "1002" << "1002  Código de Caixa Unitária Já foi Atualizado"
                                            << QColor(255, 255, 0);
    }
    void banner() {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        Station s(QStringLiteral("Faixa=S\nSons=S\nVolume=30\n"));
        s.open();
        auto* banner = s.child<QLabel>("lbFaixa");
        QVERIFY(banner);
        s.child<QPushButton>("btnNovo")->click();
        s.scan(QStringLiteral("1002"));
        s.scan(code);
        QCOMPARE(banner->text(), text);
        QCOMPARE(banner->palette().color(QPalette::Window), colour);
        QVERIFY(banner->font().pixelSize() >= 40);
        QVERIFY(banner->width() >= s.window->width() - 20); // the whole width
        QVERIFY(s.child<QWidget>("edCodBar")->hasFocus());
    }

    // A scanner's run paints the grids as the rows come and holds the field, banner, counter and
    // message until the keys pause: then the screen is what a full repaint of the final state
    // shows, every grid on its last row. A key typed by hand is never held.
    void burstEndsOnTheExactScreen() {
        Station s(QStringLiteral("Faixa=S\nGrade=S\n"));
        for (qint64 code = 1011; code <= 1060; ++code)
            s.site.addBox(code);
        s.open();
        auto* gate = s.child<BurstRepaintGate>("BurstRepaintGate");
        QVERIFY(gate);
        s.child<QPushButton>("btnNovo")->click();
        auto* counter = s.child<QLineEdit>("edTotCaixas");
        for (qint64 code = 1001; code <= 1060; ++code) {
            s.scan(QString::number(code));
            if (code % 7 == 0)
                QCoreApplication::processEvents(); // the grids paint between some of the codes
        }
        s.scan(QStringLiteral("1005")); // ends on a refusal: another colour on the banner
        QVERIFY(gate->holding());
        QVERIFY(!counter->updatesEnabled());
        QTRY_VERIFY(!gate->holding());
        QCoreApplication::processEvents();

        QCOMPARE(counter->text(), QStringLiteral("60"));
        QCOMPARE(s.child<QLabel>("lbFaixa")->text(),
                 QStringLiteral("1005  Código de Caixa Unitária Já foi Atualizado"));
        // What the window system holds against the same widgets painted afresh.
        const QImage screen = s.area->screen()->grabWindow(s.area->winId()).toImage();
        auto same = [&](QWidget* widget) {
            const QRect rect(widget->mapTo(s.area.get(), QPoint(0, 0)), widget->size());
            return screen.copy(rect).convertToFormat(QImage::Format_RGB32) ==
                   s.area->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
        };
        for (const char* name : {"dbgLoteCxUnitItens", "dbgCodAtu"}) {
            auto* grid = s.child<DlgDataGrid>(name);
            const QModelIndex last = grid->model()->index(grid->model()->rowCount() - 1, 0);
            QVERIFY2(grid->viewport()->rect().contains(grid->visualRect(last).adjusted(0, 0, -1, -1)), name);
            QVERIFY2(same(grid->viewport()), name);
        }
        for (const char* name : {"lbFaixa", "edTotCaixas", "edMensagem", "dbgGradeLote"})
            QVERIFY2(same(s.child<QWidget>(name)), name);

        s.now += 1000000; // well after any key of the run above
        gate->setClock([&] { return s.now; });
        for (int key = 0; key < 3; ++key) {
            s.now += 200;
            QTest::keyClick(s.child<TMDEdit>("edCodBar"), '1');
            QVERIFY(!gate->holding());
        }
    }

    // The collector's file through the window: the boxes in the lot, the summary in a box.
    void collectorImport() {
        Station s(QStringLiteral("Coletor=S\n"));
        s.open();
        QVERIFY(s.child<QPushButton>("btnColetor"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("coletor.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1001\n1002\n1001\n9999\n");
        file.close();
        s.window->station().ImportCollectorFile(path);
        QCOMPARE(s.boxes.lastText(), LotTexts::NoLotOpen());
        s.child<QPushButton>("btnNovo")->click();
        s.window->station().ImportCollectorFile(path);
        QCOMPARE(s.data().BoxCount(), 2);
        QCOMPARE(s.child<QLineEdit>("edTotCaixas")->text(), QStringLiteral("2"));
        QCOMPARE(s.boxes.lastText(), QStringLiteral("4 de 4 código(s) lido(s): 2 aceito(s).\nRecusados: 2 (1 já no "
                                                    "lote, 1 não localizados)."));
    }

    // The matrix beside the box grid follows each box and exports what it shows.
    void sizePanel() {
        Station s(QStringLiteral("Grade=S\n"));
        s.open();
        auto* panel = s.child<SizeMatrixPanel>("dbgGradeLote");
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        s.child<QPushButton>("btnNovo")->click();
        s.scan(QStringLiteral("1001"));
        s.scan(QStringLiteral("1002"));
        QCOMPARE(panel->model()->rowCount(), 2); // one group and the totals
        QCOMPARE(panel->model()->index(0, panel->model()->columnCount() - 1).data().toString(), QStringLiteral("2"));
        QTemporaryDir dir;
        QVERIFY(panel->ExportTo(dir.filePath(QStringLiteral("grade.csv"))));
        QFile csv(dir.filePath(QStringLiteral("grade.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QVERIFY(csv.readAll().contains("P1 / V1 / M1;2;2"));
        QVERIFY(!panel->ExportTo(dir.filePath(QStringLiteral("nao/existe/grade.csv"))));
        QCOMPARE(s.boxes.boxes().last().kind, MessageKind::Error);
    }

    // A long product name is elided so every size and the totals show without scrolling.
    void sizePanelShowsEverySize() {
        Station s(QStringLiteral("Grade=S\n"));
        for (int size = 33; size <= 44; ++size) {
            TestBox box(2000 + size);
            box.marca = QStringLiteral("MARCA DE UM CLIENTE COM NOME MUITO COMPRIDO %1").arg(size % 2);
            box.tam = QString::number(size);
            s.site.addBox(box);
        }
        s.open();
        auto* panel = s.child<SizeMatrixPanel>("dbgGradeLote");
        s.child<QPushButton>("btnNovo")->click();
        for (int size = 33; size <= 44; ++size)
            s.scan(QString::number(2000 + size));
        QCOMPARE(panel->model()->columnCount(), 14); // product, 12 sizes, total
        const int last = panel->model()->columnCount() - 1;
        QTRY_VERIFY2(panel->columnViewportPosition(last) + panel->columnWidth(last) <= panel->viewport()->width(),
                     qPrintable(QStringLiteral("panel %1 px, product column %2 px")
                                    .arg(panel->viewport()->width())
                                    .arg(panel->columnWidth(0))));
        QCOMPARE(panel->horizontalScrollBar()->maximum(), 0);
        QVERIFY(panel->columnWidth(0) >= SizeMatrixPanel::kMinimumProductWidth);
    }

    // Without the section nothing is journaled and nothing is asked.
    void noSectionNoJournal() {
        Station s(QString{});
        s.site.folder.writeStandard(s.site.db.connectionString());
        s.open();
        s.child<QPushButton>("btnNovo")->click();
        s.scan(QStringLiteral("1001"));
        QCOMPARE(s.data().BoxCount(), 1);
        QVERIFY(s.data().journal() == nullptr);
        QVERIFY(s.child<SizeMatrixPanel>("dbgGradeLote") == nullptr);
        QVERIFY(s.child<QLabel>("lbFaixa") == nullptr);
        QVERIFY(s.child<QPushButton>("btnColetor") == nullptr);
        QVERIFY(s.window->station().scannerFilter() == nullptr);
        QVERIFY(!QFile::exists(s.journalPath()));
        s.close();
        s.open();
        QTest::qWait(20);
        QVERIFY(s.boxes.boxes().isEmpty());
    }
};

QTEST_MAIN(TestLotStation)
#include "tst_lotstation.moc"
