// The handler guard and the real message boxes.

#include "common/ScriptedMessages.h"
#include "kit/Guard.h"
#include "kit/WidgetMessageService.h"
#include "utils/QvError.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QtTest>

#include <stdexcept>

namespace {

// Answers the next message box with `answer` once it is up, after handing it to `inspect`.
void answerNextBox(QMessageBox::StandardButton answer, std::function<void(QMessageBox*)> inspect) {
    // The box's show call blocks in its own event loop, so the answer is scheduled beforehand and
    // fires inside that loop. If no QMessageBox is the active modal widget yet, the lambda
    // reschedules itself and tries again on the next pass.
    QTimer::singleShot(0, qApp, [answer, inspect] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            answerNextBox(answer, inspect);
            return;
        }
        inspect(box);
        // Clicking the standard button ends the box's exec, which lets the Show or Confirm call
        // return.
        box->button(answer)->click();
    });
}

} // namespace

class TstKitServices : public QObject {
    Q_OBJECT

private slots:
    void runGuarded_data();
    void runGuarded();
    void widgetBoxes_data();
    void widgetBoxes();
    void widgetConfirm_data();
    void widgetConfirm();
};

void TstKitServices::runGuarded_data() {
    QTest::addColumn<int>("failure");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QString>("shown");

    // `failure` selects the throw in runGuarded's switch: 0 none, 1 a QvError, 2 a
    // std::runtime_error, 3 a non-exception value. RunGuarded returns true only when the handler
    // finishes. Each failure produces one Error box captioned "Erro", carrying the error's own
    // text, what(), or a generic text.
    QTest::newRow("handler finishes") << 0 << true << "";
    QTest::newRow("suite error shows its text") << 1 << false << "Informe a Descrição do Lote.";
    QTest::newRow("standard exception shows what()") << 2 << false << "Conexão recusada";
    QTest::newRow("anything else") << 3 << false << "Erro desconhecido.";
}

void TstKitServices::runGuarded() {
    QFETCH(int, failure);
    QFETCH(bool, finished);
    QFETCH(QString, shown);

    ScriptedMessages msgs;
    const bool result = RunGuarded([failure] {
        switch (failure) {
        case 1:
            throw QvError("Informe a Descrição do Lote.");
        case 2:
            throw std::runtime_error("Conexão recusada");
        case 3:
            // Throwing an int exercises the catch-all branch, which has no text of its own to
            // show.
            throw 42;
        default:
            break;
        }
    });
    QCOMPARE(result, finished);
    if (shown.isEmpty()) {
        QVERIFY(msgs.boxes().isEmpty());
    } else {
        QCOMPARE(msgs.boxes().size(), 1);
        QCOMPARE(msgs.boxes().first().kind, MessageKind::Error);
        QCOMPARE(msgs.boxes().first().caption, QString("Erro"));
        QCOMPARE(msgs.lastText(), shown);
    }
}

void TstKitServices::widgetBoxes_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");

    QTest::newRow("information") << int(MessageKind::Info) << "Informação" << int(QMessageBox::Information);
    QTest::newRow("warning") << int(MessageKind::Warning) << "Alerta" << int(QMessageBox::Warning);
    QTest::newRow("error") << int(MessageKind::Error) << "Erro" << int(QMessageBox::Critical);
}

void TstKitServices::widgetBoxes() {
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(int, icon);

    // This replaces the scripted service with real QMessageBoxes, and answerNextBox dismisses
    // them. Resetting the service to null afterwards keeps these real boxes from reaching later
    // tests.
    InstallWidgetMessageService();
    // A bare CR separates lines in the suite's texts ("Erro ao abrir a tabela PARAM" CR message).
    const QString text = "Valor <b>inválido</b>\r& fora da faixa";
    QString title, shownText;
    int shownIcon = -1;
    Qt::TextFormat format = Qt::AutoText;
    // The answer must be scheduled before ShowInfo/ShowWarning/ShowError, because those calls
    // block until the box is closed.
    answerNextBox(QMessageBox::Ok, [&](QMessageBox* box) {
        title = box->windowTitle();
        shownText = box->text();
        shownIcon = box->icon();
        format = box->textFormat();
    });
    switch (MessageKind(kind)) {
    case MessageKind::Info:
        ShowInfo(text);
        break;
    case MessageKind::Warning:
        ShowWarning(text);
        break;
    default:
        ShowError(text);
        break;
    }
    SetMessageService(nullptr);

    QCOMPARE(title, caption);
    // The bare CR becomes "\n", and the markup stays literal because the box uses PlainText, so
    // "<b>" is shown as written.
    QCOMPARE(shownText, QString("Valor <b>inválido</b>\n& fora da faixa"));
    QCOMPARE(shownIcon, icon);
    QCOMPARE(format, Qt::PlainText);
}

void TstKitServices::widgetConfirm_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("expected");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
}

void TstKitServices::widgetConfirm() {
    QFETCH(int, answer);
    QFETCH(bool, expected);

    InstallWidgetMessageService();
    QString title;
    int shownIcon = -1;
    bool hasYesAndNo = false;
    QString yesText, noText;
    // Confirm should show a Question box titled "Confirmação" with exactly Yes and No, labelled
    // "&Sim" and "&Não". It returns true only for Yes.
    answerNextBox(QMessageBox::StandardButton(answer), [&](QMessageBox* box) {
        title = box->windowTitle();
        shownIcon = box->icon();
        hasYesAndNo = box->standardButtons() == (QMessageBox::Yes | QMessageBox::No);
        yesText = box->button(QMessageBox::Yes)->text();
        noText = box->button(QMessageBox::No)->text();
    });
    const bool result = Confirm("Confirma a Exclusão da Caixa Unitária Selecionada?");
    SetMessageService(nullptr);

    QCOMPARE(result, expected);
    QCOMPARE(title, QString("Confirmação"));
    QCOMPARE(shownIcon, int(QMessageBox::Question));
    QVERIFY(hasYesAndNo);
    QCOMPARE(yesText, QString("&Sim"));
    QCOMPARE(noText, QString("&Não"));
}

QTEST_MAIN(TstKitServices)
#include "tst_kit_services.moc"
