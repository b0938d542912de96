// The kit's edit: barcode-reader mode and the marks screens put on it.

#include "common/ScriptedMessages.h"
#include "kit/DlgDateEdit.h"
#include "kit/uMDEdit.h"
#include "utils/QvError.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest>

namespace {

// Counts the Enter keys that reach a widget (the window behind an edit).
class EnterCounter : public QObject {
public:
    // Number of Return or Enter key presses delivered to the watched object.
    int enters = 0;

protected:
    // Always returns false, so the key still goes on to its target.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                ++enters;
        }
        return false;
    }
};

} // namespace

class TstKitEdit : public QObject {
    Q_OBJECT

private slots:
    void typingAndEnter_data();
    void typingAndEnter();
    void pasteRefusedInReaderMode_data();
    void pasteRefusedInReaderMode();
    void rightButtonInReaderMode_data();
    void rightButtonInReaderMode();
    void keyDownHandlerCanSwallow();
    void failingKeyDownHandler_data();
    void failingKeyDownHandler();
    void handlesEnterMark();
    void dateFieldTabOrder_data();
    void dateFieldTabOrder();
};

void TstKitEdit::typingAndEnter_data() {
    QTest::addColumn<bool>("reader");
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<QString>("seenAtEnter");
    QTest::addColumn<QString>("textAfterEnter");
    QTest::addColumn<int>("entersBehind");

    // In reader mode a fast burst is visible to the handler at Enter. The edit is then cleared,
    // and Enter does not reach the window.
    QTest::newRow("reader mode, scanner burst") << true << 0 << "7891234567890"
                                                << "" << 0;
    // In reader mode, slowly typed digits do not stay: the field is empty before Enter, and the
    // handler sees "".
    QTest::newRow("reader mode, typed by hand") << true << 50 << ""
                                                << "" << 0;
    // In normal mode the typed text stays after Enter, and Enter reaches the window once.
    QTest::newRow("normal mode, typed by hand") << false << 50 << "7891"
                                                << "7891" << 1;
}

void TstKitEdit::typingAndEnter() {
    QFETCH(bool, reader);
    QFETCH(int, pauseMs);
    QFETCH(QString, seenAtEnter);
    QFETCH(QString, textAfterEnter);
    QFETCH(int, entersBehind);

    QWidget window;
    EnterCounter counter;
    window.installEventFilter(&counter);
    TMDEdit edit(&window);
    edit.setLeitorCodBarras(reader);
    QStringList seen;
    // Records the field's text at the moment Return arrives at the handler.
    edit.setOnKeyDown([&](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return)
            seen << edit.text();
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Four digits when typed slowly, thirteen when sent as a burst.
    const QString typed = pauseMs > 0 ? QString("7891") : QString("7891234567890");
    if (pauseMs == 0) {
        // The whole burst arrives before the event loop runs again, as a scanner's does.
        QTest::keyClicks(&edit, typed);
    } else {
        for (const QChar ch : typed) {
            QTest::keyClicks(&edit, QString(ch));
            QTest::qWait(pauseMs);
        }
        // Waits until the text settles; in reader mode the slow keys end up cleared.
        QTRY_COMPARE(edit.text(), seenAtEnter);
    }
    QTest::keyClick(&edit, Qt::Key_Return);

    QCOMPARE(seen, QStringList{seenAtEnter});
    QCOMPARE(edit.text(), textAfterEnter);
    QCOMPARE(counter.enters, entersBehind);
}

void TstKitEdit::pasteRefusedInReaderMode_data() {
    QTest::addColumn<bool>("reader");
    QTest::addColumn<QString>("expected");
    QTest::newRow("reader mode") << true << "";
    QTest::newRow("normal mode") << false << "4711";
}

void TstKitEdit::pasteRefusedInReaderMode() {
    QFETCH(bool, reader);
    QFETCH(QString, expected);

    QGuiApplication::clipboard()->setText("4711");
    if (QGuiApplication::clipboard()->text() != "4711")
        QSKIP("no clipboard on this platform");
    TMDEdit edit;
    edit.setLeitorCodBarras(reader);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    // Ctrl+V must paste only in normal mode.
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit.text(), expected);
}

void TstKitEdit::rightButtonInReaderMode_data() {
    QTest::addColumn<bool>("reader");
    QTest::addColumn<QStringList>("boxes");
    // A right click in reader mode must raise exactly one error box; normal mode raises none.
    QTest::newRow("reader mode") << true << QStringList{"Opção inválida!"};
    QTest::newRow("normal mode") << false << QStringList{};
}

void TstKitEdit::rightButtonInReaderMode() {
    QFETCH(bool, reader);
    QFETCH(QStringList, boxes);

    // Collects the message boxes raised while it lives, read back below.
    ScriptedMessages msgs;
    TMDEdit edit;
    edit.setLeitorCodBarras(reader);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QTest::mouseClick(&edit, Qt::RightButton);
    // In normal mode the edit's own context menu may have popped up (it does not block).
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();

    QStringList texts;
    for (const auto& box : msgs.boxes()) {
        texts << box.text;
        QCOMPARE(box.kind, MessageKind::Error);
    }
    QCOMPARE(texts, boxes);
}

void TstKitEdit::keyDownHandlerCanSwallow() {
    TMDEdit edit;
    edit.setLeitorCodBarras(true);
    edit.setOnKeyDown([](int& key, Qt::KeyboardModifiers) {
        // Setting key to 0 swallows the key, so 'a' never reaches the text.
        if (key == Qt::Key_A)
            key = 0;
    });
    // The edit is never shown; the keys are delivered to it directly.
    QTest::keyClicks(&edit, "1a2");
    QCOMPARE(edit.text(), QString("12"));
}

void TstKitEdit::failingKeyDownHandler_data() {
    QTest::addColumn<bool>("reader");
    QTest::newRow("reader mode") << true;
    QTest::newRow("normal mode") << false;
}

void TstKitEdit::failingKeyDownHandler() {
    QFETCH(bool, reader);

    ScriptedMessages msgs;
    QWidget window;
    EnterCounter counter;
    window.installEventFilter(&counter);
    TMDEdit edit(&window);
    edit.setLeitorCodBarras(reader);
    edit.setOnKeyDown([](int& key, Qt::KeyboardModifiers) {
        // The handler throws on Return to simulate a failure while handling the scan.
        if (key == Qt::Key_Return)
            throw QvError("Falha de conexão com o banco de dados");
    });
    QTest::keyClicks(&edit, "123");
    QTest::keyClick(&edit, Qt::Key_Return);

    // The scan stops with the error; the code stays in the field and Enter goes nowhere else.
    QCOMPARE(msgs.lastText(), QString("Falha de conexão com o banco de dados"));
    QCOMPARE(edit.text(), QString("123"));
    QCOMPARE(counter.enters, 0);
}

void TstKitEdit::handlesEnterMark() {
    // The base child window reads this property by name to leave Enter to the edit.
    TMDEdit edit;
    // Before setHandlesEnter is called, the property reads as false.
    QVERIFY(!edit.property("qvOwnEnter").toBool());
    edit.setHandlesEnter(true);
    QCOMPARE(edit.property("qvOwnEnter"), QVariant(true));
    edit.setHandlesEnter(false);
    QVERIFY(!edit.property("qvOwnEnter").toBool());
}

// Tab from the field before the date reaches the field after it: an empty date is left at
// once, a filled one after its day, month and year.
void TstKitEdit::dateFieldTabOrder_data() {
    QTest::addColumn<bool>("filled");
    QTest::addColumn<int>("tabsInside");
    QTest::newRow("empty") << false << 0;
    QTest::newRow("filled: day, month, year") << true << 2;
}

void TstKitEdit::dateFieldTabOrder() {
    QFETCH(bool, filled);
    QFETCH(int, tabsInside);
    QWidget form;
    auto* before = new QLineEdit(&form);
    auto* date = new DlgDateEdit(&form);
    auto* after = new QLineEdit(&form);
    QWidget::setTabOrder(before, date);
    QWidget::setTabOrder(date, after);
    // A filled date has day, month and year sections; each needs its own Tab, hence the two Tabs
    // inside.
    if (filled)
        date->setValue(QDate(2024, 3, 15));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(date->hasFocus());
    for (int i = 0; i < tabsInside; ++i) {
        // The key goes to whichever widget holds focus, which may be a part inside the date field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(date->hasFocus());
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(after->hasFocus());
}

QTEST_MAIN(TstKitEdit)
#include "tst_kit_edit.moc"
