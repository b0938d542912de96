#include "app/FPrincQuorvel.h"

#include "core/UGlobal.h"
#include "data/DataSetRoutines.h"
#include "kit/Guard.h"
#include "lot/FLoteCxUnit.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QShowEvent>

TfrmPrinc::TfrmPrinc(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmPrinc"));
    setWindowTitle(QStringLiteral("Bralto Vavi"));
    resize(830, 487);
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(mdiArea_);
    FormCreate();
}

TfrmPrinc::~TfrmPrinc() = default;

TfMdiChild* TfrmPrinc::lotWindow() const {
    return lotWindow_;
}

QString TfrmPrinc::programFileName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

void TfrmPrinc::FormCreate() {
    TSistema& sistema = Sistema();
    sistema.CreateConnections();
    sistema.ConfigureConnections();
    sistema.CreateDataModules();
    sistema.setMainForm(this);
}

void TfrmPrinc::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The frame opens its working window once; showing it again (after an iconify) must not.
    if (event->spontaneous() || formShown_)
        return;
    formShown_ = true;
    FormShow();
}

void TfrmPrinc::FormShow() {
    // Without a window manager (a kiosk station) maximising is a no-op: take the screen's
    // working area first, so the frame fills it either way.
    if (QScreen* shown = screen())
        setGeometry(shown->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    // A lot window that cannot be built (its database is unreachable, say) is reported and the
    // empty frame stays; closing it ends the program.
    RunGuarded([this] {
        auto* lot = new TfrmLoteCxUnit(this, programFileName());
        lotWindow_ = lot;
        lot->setOnClose([this] { OnLotWindowClose(); });
        lot->addToMdiArea(mdiArea_)->showMaximized();
    });
}

void TfrmPrinc::OnLotWindowClose() {
    if (TfMdiChild* lot = lotWindow_.data()) {
        DetachDataControls(lot);
        lotWindow_ = nullptr;
        // The close in progress still needs the window; it goes once control is back in the loop.
        if (QMdiSubWindow* frame = lot->subWindow())
            frame->deleteLater();
        else
            lot->deleteLater();
    }
    QCoreApplication::quit();
}
