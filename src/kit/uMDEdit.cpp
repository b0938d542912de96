#include "kit/uMDEdit.h"

#include "kit/Guard.h"
#include "utils/MessageBoxes.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVariant>

namespace {

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TMDEdit::TMDEdit(QWidget* parent) : QLineEdit(parent) {}

TMDEdit::~TMDEdit() = default;

void TMDEdit::setLeitorCodBarras(bool on) {
    if (on == LeitorCodBarras())
        return;
    if (on) {
        timer_ = std::make_unique<QTimer>();
        timer_->setInterval(10);
        timer_->setTimerType(Qt::PreciseTimer);
        connect(timer_.get(), &QTimer::timeout, this, &TMDEdit::timerTick);
        keyCount_ = 0;
    } else {
        timer_.reset();
    }
}

void TMDEdit::setHandlesEnter(bool handles) {
    setProperty(OwnEnterProperty, handles);
}

bool TMDEdit::handlesEnter() const {
    return property(OwnEnterProperty).toBool();
}

void TMDEdit::timerTick() {
    if (keyCount_ == 1) {
        keyCount_ = 2;
        return;
    }
    timer_->stop();
    clear();
}

bool TMDEdit::event(QEvent* event) {
    // In reader mode F10 and Ctrl belong to the edit: no window shortcut may take them first.
    if (LeitorCodBarras() && event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F10 || key == Qt::Key_Control) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TMDEdit::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    // A failing handler ends the key there, as if it had never been pressed: the error is shown
    // and the field keeps its text (a scan that failed can be seen and repeated).
    if (onKeyDown_ && !RunGuarded([&] { onKeyDown_(key, event->modifiers()); })) {
        event->accept();
        return;
    }

    if (LeitorCodBarras()) {
        if (key == Qt::Key_Control || key == Qt::Key_F10)
            key = 0;
        keyCount_ = 1;
        timer_->start();
        if (isEnter(key)) {
            timer_->stop();
            clear();
            key = 0;
        }
        // No pasting: a scanner never pastes, a person pasting is not a scan.
        if (key != 0 && event->matches(QKeySequence::Paste))
            key = 0;
    }

    if (key == 0) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TMDEdit::mousePressEvent(QMouseEvent* event) {
    if (LeitorCodBarras() && event->button() == Qt::RightButton) {
        event->accept();
        ShowError(QStringLiteral("Opção inválida!"));
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void TMDEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the selection on Linux desktops; refused like Ctrl+V.
    if (LeitorCodBarras() && event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TMDEdit::contextMenuEvent(QContextMenuEvent* event) {
    // The menu would offer Paste; the right button already answered with an error.
    if (LeitorCodBarras()) {
        event->accept();
        return;
    }
    QLineEdit::contextMenuEvent(event);
}
