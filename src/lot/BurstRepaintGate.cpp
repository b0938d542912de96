/*
 * Holds the repainting of chosen widgets during fast bursts of keys on one widget. It repaints
 * them when the keys pause, when the key widget hides or loses focus, or when a burst runs past
 * the hold limit.
 */
#include "lot/BurstRepaintGate.h"

#include <QEvent>
#include <QWidget>

BurstRepaintGate::BurstRepaintGate(QWidget* keySource, const QList<QWidget*>& held, int gapMs, int maxHoldMs,
                                   QObject* parent)
    : QObject(parent), gapMs_(gapMs), maxHoldMs_(maxHoldMs) {
    setObjectName(QStringLiteral("BurstRepaintGate"));
    for (QWidget* widget : held) {
        if (widget)
            held_ << widget;
    }
    elapsed_.start();
    clock_ = [this] { return elapsed_.elapsed(); };
    pause_.setSingleShot(true);
    connect(&pause_, &QTimer::timeout, this, &BurstRepaintGate::release);
    keySource->installEventFilter(this);
}

bool BurstRepaintGate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress)
        keyArrived();
    else if (event->type() == QEvent::Hide || event->type() == QEvent::FocusOut)
        release(); // a dialog or another window comes up: it must see the field as it is
    // The base filter returns false, so each key still reaches the watched widget.
    return QObject::eventFilter(watched, event);
}

void BurstRepaintGate::keyArrived() {
    const qint64 now = clock_();
    // The first key is never fast. With gapMs 30, keys at 100 and 120 ms are fast; a key at 200 ms
    // after them is not, and it leaves any hold to the pause timer.
    const bool fast = lastKeyMs_ >= 0 && now - lastKeyMs_ < gapMs_;
    lastKeyMs_ = now;
    if (!fast)
        return;
    // A run longer than maxHoldMs is released and held again at once, so it paints at least that
    // often.
    if (holding_ && now - heldSinceMs_ >= maxHoldMs_)
        release();
    if (!holding_) {
        holding_ = true;
        heldSinceMs_ = now;
        for (const QPointer<QWidget>& widget : std::as_const(held_)) {
            if (widget)
                widget->setUpdatesEnabled(false);
        }
    }
    // Each fast key pushes the release back by gapMs.
    pause_.start(gapMs_);
}

void BurstRepaintGate::release() {
    pause_.stop();
    if (!holding_)
        return;
    holding_ = false;
    for (const QPointer<QWidget>& widget : std::as_const(held_)) {
        if (!widget)
            continue;
        widget->setUpdatesEnabled(true);
        // At once: the next key may come before a deferred paint would, and hold it again.
        widget->repaint();
    }
}
