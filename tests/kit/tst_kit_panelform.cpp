// Panel forms: a dialog designed as a panel on its screen and shown modally in a host dialog.

#include "common/ScriptedMessages.h"
#include "kit/PanelHostDialog.h"
#include "kit/uMDDesignPanel.h"
#include "kit/uPanelForm.h"
#include "utils/QvError.h"

#include <QLineEdit>
#include <QPointer>
#include <QtTest>

namespace {

// Runs `step` once the dialog's modal loop is running.
void whenShown(TMDPanelForm& form, std::function<void()> step) {
    // The zero-delay timer fires only once events are processed, which happens inside the modal
    // loop that ShowModal starts, so `step` sees the dialog already shown. Using the host dialog
    // as the context object drops the call if that dialog is destroyed first.
    QTimer::singleShot(0, form.HostForm(), std::move(step));
}

} // namespace

// Each test builds a bare QWidget as the screen, a TMDDesignPanel child and a TMDPanelForm bound
// to it with setPanel, then drives the modal dialog from OnShow through whenShown. Closing the
// host dialog from the deferred step is what lets ShowModal return.
class TstKitPanelForm : public QObject {
    Q_OBJECT

private slots:
    void sizing_data();
    void sizing();
    void onShowEveryTimeContentsKept();
    void panelNeverVisibleOnItsScreen();
    void panelNamedAfterItsForm();
    void closeQueryCanRefuse();
    void failingHandlerLeavesDialogUsable();
    void keyPreview_data();
    void keyPreview();
    void configAppliedToDialog_data();
    void configAppliedToDialog();
    void freedWithItsPanel();
    void freedWithItsScreen();
};

// Worked rows: a panel sized 491x292 beats FormWidth/FormHeight of 300x200. A panel with width 0
// falls back to the form's own 300x200.
void TstKitPanelForm::sizing_data() {
    QTest::addColumn<QSize>("panelSize");
    QTest::addColumn<QSize>("formSize");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("the panel's design size wins") << QSize(491, 292) << QSize(300, 200) << QSize(491, 292);
    QTest::newRow("panel without width: FormWidth x FormHeight")
        << QSize(0, 292) << QSize(300, 200) << QSize(300, 200);
}

void TstKitPanelForm::sizing() {
    QFETCH(QSize, panelSize);
    QFETCH(QSize, formSize);
    QFETCH(QSize, expected);

    QWidget screen;
    auto* panel = new TMDDesignPanel(&screen);
    panel->resize(panelSize);
    TMDPanelForm form(&screen, "pfPesq");
    form.setFormWidth(formSize.width());
    form.setFormHeight(formSize.height());
    form.FormConfig().BorderStyle = TFormConfig::bsSingle;
    form.setPanel(panel);

    QSize shownSize;
    QSize panelShownSize;
    // The sender is captured by value because the deferred step runs after this handler has
    // returned. The sizes are read only then, after the dialog has been laid out and shown.
    form.Events().OnShow = [&](QObject* sender) {
        whenShown(form, [&, sender] {
            shownSize = static_cast<QWidget*>(sender)->size();
            panelShownSize = panel->size();
            form.HostForm()->close();
        });
    };
    // ShowModal blocks until the deferred step closes the dialog, so both sizes are filled in by
    // the time the comparisons run.
    form.ShowModal();
    QCOMPARE(shownSize, expected);
    QCOMPARE(panelShownSize, expected); // the panel fills the dialog
}

void TstKitPanelForm::onShowEveryTimeContentsKept() {
    QWidget screen;
    auto* panel = new TMDDesignPanel(&screen);
    panel->resize(491, 292);
    auto* edNumLotePesq = new QLineEdit(panel);
    TMDPanelForm pfPesq(&screen, "pfPesq");
    pfPesq.setPanel(panel);

    QList<QObject*> senders;
    QStringList textsAtShow;
    pfPesq.Events().OnShow = [&](QObject* sender) {
        senders << sender;
        textsAtShow << edNumLotePesq->text();
        // This is taken as a copy because `senders` keeps growing. On the first show its size is
        // 1, and on the second it is 2.
        const bool first = senders.size() == 1;
        whenShown(pfPesq, [&, first] {
            if (first) {
                QTest::keyClicks(edNumLotePesq, "17");
                pfPesq.HostForm()->close();
            } else {
                pfPesq.HostForm()->accept(); // as a "Selecionar" button would end it
            }
        });
    };

    // Closing without accept ends the first run as Rejected. Accept in the second run gives
    // Accepted.
    QCOMPARE(pfPesq.ShowModal(), int(QDialog::Rejected));
    QCOMPARE(pfPesq.ShowModal(), int(QDialog::Accepted));

    QObject* dialog = pfPesq.HostForm();
    // Both shows report the same object, so the host dialog is reused across ShowModal calls
    // rather than rebuilt.
    QCOMPARE(senders, (QList<QObject*>{dialog, dialog}));
    // The text is empty at the first show and "17" at the second, so nothing clears the panel's
    // controls between shows.
    QCOMPARE(textsAtShow, (QStringList{"", "17"}));
    QCOMPARE(edNumLotePesq->text(), QString("17"));
}

void TstKitPanelForm::panelNeverVisibleOnItsScreen() {
    QWidget screen;
    screen.resize(800, 600);
    auto* panel = new TMDDesignPanel(&screen);
    panel->resize(200, 100);
    new QLineEdit(panel);
    TMDPanelForm form(&screen, "pfResumoEtiq");
    form.setPanel(panel);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));

    // After setPanel the panel lives inside the host dialog, so showing the screen does not show
    // it, even though it was created as the screen's child.
    QVERIFY(!panel->isVisible());
    QCOMPARE(panel->window(), static_cast<QWidget*>(form.HostForm()));
    QVERIFY(!screen.isAncestorOf(panel));

    bool visibleInDialog = false;
    form.Events().OnShow = [&](QObject*) {
        whenShown(form, [&] {
            visibleInDialog = panel->isVisible();
            form.HostForm()->close();
        });
    };
    // The panel is visible only while the modal loop runs. Both it and the dialog are hidden again
    // once ShowModal returns.
    form.ShowModal();
    QVERIFY(visibleInDialog);
    QVERIFY(!panel->isVisible());
    QVERIFY(!form.HostForm()->isVisible());
}

void TstKitPanelForm::panelNamedAfterItsForm() {
    QWidget screen;
    auto* panel = new TMDDesignPanel(&screen);
    TMDPanelForm form(&screen, "pfPesq");
    form.setPanel(panel);
    // The panel's name is the form's name plus "_Panel", and it follows a later rename of the
    // form.
    QCOMPARE(panel->objectName(), QString("pfPesq_Panel"));
    form.setObjectName("pfResumoEtiq");
    QCOMPARE(panel->objectName(), QString("pfResumoEtiq_Panel"));
}

void TstKitPanelForm::closeQueryCanRefuse() {
    QWidget screen;
    auto* panel = new TMDDesignPanel(&screen);
    panel->resize(100, 50);
    TMDPanelForm form(&screen, "pf");
    form.setPanel(panel);

    int queries = 0;
    bool stillOpenAfterFirstClose = false;
    // The first query gives queries = 1, and 1 > 1 is false, so that close is refused. The second
    // query gives 2 > 1, so that close goes through.
    form.Events().OnCloseQuery = [&](QObject*, bool& canClose) { canClose = ++queries > 1; };
    form.Events().OnShow = [&](QObject*) {
        whenShown(form, [&] {
            form.HostForm()->close();
            // This is read between the two closes, so it shows whether the refused close really
            // left the dialog up.
            stillOpenAfterFirstClose = form.HostForm()->isVisible();
            form.HostForm()->close();
        });
    };
    form.ShowModal();
    QVERIFY(stillOpenAfterFirstClose);
    QCOMPARE(queries, 2);
}

void TstKitPanelForm::failingHandlerLeavesDialogUsable() {
    // ScriptedMessages records the boxes instead of showing them, so the test reads the shown text
    // back through lastText.
    ScriptedMessages msgs;
    QWidget screen;
    auto* panel = new TMDDesignPanel(&screen);
    panel->resize(100, 50);
    TMDPanelForm form(&screen, "pf");
    form.setPanel(panel);

    form.Events().OnShow = [&](QObject*) {
        // The close is scheduled before the throw so that the modal loop still ends. The exception
        // must be caught and shown as a message rather than escaping ShowModal.
        whenShown(form, [&] { form.HostForm()->close(); });
        throw QvError("Falha ao preparar a pesquisa");
    };
    form.ShowModal();
    QCOMPARE(msgs.lastText(), QString("Falha ao preparar a pesquisa"));
    QVERIFY(!form.HostForm()->isVisible());
}

void TstKitPanelForm::keyPreview_data() {
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("handlerSawKey");

    // With KeyPreview the dialog's OnKeyDown runs first and zeroes the key, so the edit stays
    // empty. Without it the edit gets "x" and the handler never sees the key with the dialog as
    // sender.
    QTest::newRow("with KeyPreview the dialog sees the key first") << true << "" << true;
    QTest::newRow("without KeyPreview the field takes it") << false << "x" << false;
}

void TstKitPanelForm::keyPreview() {
    QFETCH(bool, preview);
    QFETCH(QString, typed);
    QFETCH(bool, handlerSawKey);

    QWidget screen;
    auto* panel = new TMDDesignPanel(&screen);
    panel->resize(200, 100);
    auto* edit = new QLineEdit(panel);
    TMDPanelForm form(&screen, "pf");
    form.setPanel(panel);
    form.setKeyPreview(preview);
    bool sawKey = false;
    form.HostForm()->setOnKeyDown([&](QObject* sender, int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_X && sender == form.HostForm()) {
            sawKey = true;
            // Setting the key to 0 consumes it, which is why the edit receives nothing in the
            // preview row.
            key = 0;
        }
    });
    form.Events().OnShow = [&](QObject*) {
        whenShown(form, [&] {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_X);
            form.HostForm()->close();
        });
    };
    form.ShowModal();
    QCOMPARE(edit->text(), typed);
    QCOMPARE(sawKey, handlerSawKey);
}

void TstKitPanelForm::configAppliedToDialog_data() {
    QTest::addColumn<bool>("lotSearch");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("fixedSize");
    QTest::addColumn<bool>("minMaxButtons");

    // Defaults give the caption "MDPanelForm", a resizable dialog and min/max buttons. The search
    // setup keeps only the system menu and uses a single border, giving a fixed size (minimum
    // equals maximum) and no min/max buttons. The close button is present in both rows.
    QTest::newRow("defaults") << false << "MDPanelForm" << false << true;
    QTest::newRow("lot search dialog") << true << "Pesquisar" << true << false;
}

void TstKitPanelForm::configAppliedToDialog() {
    QFETCH(bool, lotSearch);
    QFETCH(QString, title);
    QFETCH(bool, fixedSize);
    QFETCH(bool, minMaxButtons);

    QWidget screen;
    auto* panel = new TMDDesignPanel(&screen);
    panel->resize(491, 292);
    TMDPanelForm form(&screen, "pfPesq");
    form.setPanel(panel);
    if (lotSearch) {
        form.FormConfig().Caption = "Pesquisar";
        form.FormConfig().BorderIcons = TFormConfig::biSystemMenu;
        form.FormConfig().Position = TFormConfig::poScreenCenter;
        form.FormConfig().BorderStyle = TFormConfig::bsSingle;
    }
    // The FormConfig changes reach the dialog only through this call, and here that happens
    // without showing it.
    form.ApplyFormConfig();

    QWidget* dialog = form.HostForm();
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(dialog->minimumSize() == dialog->maximumSize(), fixedSize);
    QCOMPARE(dialog->windowFlags().testFlag(Qt::WindowMinimizeButtonHint), minMaxButtons);
    QCOMPARE(dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint), minMaxButtons);
    QVERIFY(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // The dialog takes the panel's 491x292 in both rows.
    QCOMPARE(dialog->size(), QSize(491, 292));
}

void TstKitPanelForm::freedWithItsPanel() {
    QWidget screen;
    auto* panel = new TMDDesignPanel(&screen);
    QPointer<TMDPanelForm> form = new TMDPanelForm(&screen, "pf");
    form->setPanel(panel);
    QPointer<QDialog> dialog = form->HostForm();
    // Deleting the panel must take the form and its host dialog with it. QTRY_VERIFY allows that
    // deletion to be deferred to the event loop.
    delete panel;
    QTRY_VERIFY(form.isNull());
    QVERIFY(dialog.isNull());
}

void TstKitPanelForm::freedWithItsScreen() {
    auto* screen = new QWidget;
    auto* panel = new TMDDesignPanel(screen);
    auto* edit = new QLineEdit(panel);
    QPointer<TMDPanelForm> form = new TMDPanelForm(screen, "pf");
    form->setPanel(panel);
    QPointer<QDialog> dialog = form->HostForm();
    QPointer<QLineEdit> control = edit;

    // The form is the screen's child and goes at once, along with the dialog and the edit inside
    // the panel, even though the panel sits in the dialog rather than on the screen. No wait is
    // used, so all of this must be synchronous.
    delete screen;
    QVERIFY(form.isNull());
    QVERIFY(dialog.isNull());
    QVERIFY(control.isNull());
}

QTEST_MAIN(TstKitPanelForm)
#include "tst_kit_panelform.moc"
