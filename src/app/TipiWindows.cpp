#include "app/TipiWindows.h"

#include "app/FPrincQuorvel.h"
#include "kit/Guard.h"
#include "lookup/uMDConfigPesq.h"
#include "tipi/FCadTabelaTIPI.h"
#include "tipi/TipiSearchWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QShortcut>

void RegisterTipiWindows(TfrmPrinc& frame) {
    RegisterTabelaTipiSearchWindow(mdConfigPesquisa());
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), &frame);
    shortcut->setObjectName(QStringLiteral("scTabelaTIPI"));
    shortcut->setContext(Qt::ApplicationShortcut);
    auto open = std::make_shared<QPointer<TfrmCadTabelaTIPI>>();
    QObject::connect(shortcut, &QShortcut::activated, &frame, [&frame, open] {
        RunGuarded([&] {
            if (TfrmCadTabelaTIPI* window = open->data()) {
                frame.mdiArea()->setActiveSubWindow(window->subWindow());
                return;
            }
            auto* window = new TfrmCadTabelaTIPI(&frame);
            *open = window;
            // In front of the maximised lot window, at its own size: maximising it would restore
            // the lot window, whose showing takes the focus (and the front) back to the barcode.
            frame.mdiArea()->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
            window->addToMdiArea(frame.mdiArea())->show();
        });
    });
}
