// The lot window with the shop-floor settings of [Estacao]: the journal's restore at start-up.
#include "lot/LotSite.h"

#include "common/ScriptedMessages.h"
#include "data/ClientDataSet.h"
#include "kit/uMDEdit.h"
#include "lot/FLoteCxUnit.h"
#include "lot/LotJournal.h"
#include "lot/LoteCxUnitData.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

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

    // Without the section nothing is journaled and nothing is asked.
    void noSectionNoJournal() {
        Station s(QString{});
        s.site.folder.writeStandard(s.site.db.connectionString());
        s.open();
        s.child<QPushButton>("btnNovo")->click();
        s.scan(QStringLiteral("1001"));
        QCOMPARE(s.data().BoxCount(), 1);
        QVERIFY(s.data().journal() == nullptr);
        QVERIFY(!QFile::exists(s.journalPath()));
        s.close();
        s.open();
        QTest::qWait(20);
        QVERIFY(s.boxes.boxes().isEmpty());
    }
};

QTEST_MAIN(TestLotStation)
#include "tst_lotstation.moc"
