#include "kit/PanelHostDialog.h"

#include "kit/Guard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

PanelHostDialog::PanelHostDialog() : QDialog(nullptr) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

PanelHostDialog::~PanelHostDialog() {
    if (filtering_)
        qApp->removeEventFilter(this);
}

void PanelHostDialog::notify(const FormEvents::NotifyEvent& handler) {
    if (handler)
        RunGuarded([&] { handler(this); });
}

void PanelHostDialog::setKeyPreview(bool preview) {
    keyPreview_ = preview;
    updatePreviewFilter();
}

void PanelHostDialog::updatePreviewFilter() {
    // Watching the whole application is only needed while the dialog is on screen.
    const bool wanted = keyPreview_ && isVisible();
    if (wanted == filtering_)
        return;
    if (wanted)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    filtering_ = wanted;
}

bool PanelHostDialog::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        notify(events_.OnActivate);
    else if (event->type() == QEvent::WindowDeactivate)
        notify(events_.OnDeactivate);
    return QDialog::event(event);
}

void PanelHostDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        notify(events_.OnShow);
    updatePreviewFilter();
}

void PanelHostDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        notify(events_.OnHide);
    updatePreviewFilter();
}

void PanelHostDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    notify(events_.OnResize);
}

void PanelHostDialog::closeEvent(QCloseEvent* event) {
    // A handler that fails keeps the window open, as a refused close does.
    bool canClose = true;
    if (events_.OnCloseQuery && !RunGuarded([&] { events_.OnCloseQuery(this, canClose); }))
        canClose = false;
    if (!canClose) {
        event->ignore();
        return;
    }
    auto action = FormEvents::CloseAction::Hide;
    if (events_.OnClose && !RunGuarded([&] { events_.OnClose(this, action); }))
        action = FormEvents::CloseAction::None;
    switch (action) {
    case FormEvents::CloseAction::None:
        event->ignore();
        return;
    case FormEvents::CloseAction::Minimize:
        event->ignore();
        showMinimized();
        return;
    case FormEvents::CloseAction::Hide:
    case FormEvents::CloseAction::Free: // the dialog is kept for the next showing: hiding is all
        QDialog::closeEvent(event);
        return;
    }
}

bool PanelHostDialog::runKeyHandlers(QKeyEvent* event) {
    // A handler that fails swallows the key: its error has been shown, the key goes no further.
    int key = event->key();
    if (event->type() == QEvent::KeyRelease)
        return onKeyUp_ && (!RunGuarded([&] { onKeyUp_(this, key, event->modifiers()); }) || key == 0);
    if (onKeyDown_ && (!RunGuarded([&] { onKeyDown_(this, key, event->modifiers()); }) || key == 0))
        return true;
    if (onKeyPress_ && !event->text().isEmpty()) {
        QChar ch = event->text().at(0);
        if (!RunGuarded([&] { onKeyPress_(this, ch); }) || ch.isNull())
            return true;
    }
    return false;
}

bool PanelHostDialog::eventFilter(QObject* watched, QEvent* event) {
    if (filtering_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        // A key event reaches the filter once per widget it propagates through; act on the first.
        QWidget* target = focusWidget() ? focusWidget() : this;
        if (watched == target && (target == this || isAncestorOf(target)))
            return runKeyHandlers(static_cast<QKeyEvent*>(event));
    }
    return QDialog::eventFilter(watched, event);
}

void PanelHostDialog::keyPressEvent(QKeyEvent* event) {
    if (!keyPreview_ && runKeyHandlers(event)) {
        event->accept();
        return;
    }
    // Escape does not close the suite's dialogs: they close through their own buttons or the
    // title bar, where the close handlers can refuse.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PanelHostDialog::keyReleaseEvent(QKeyEvent* event) {
    if (!keyPreview_ && runKeyHandlers(event)) {
        event->accept();
        return;
    }
    QDialog::keyReleaseEvent(event);
}
