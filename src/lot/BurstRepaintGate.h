#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QWidget;

// A scanner types a code a few milliseconds per key; repainting the barcode field for every
// key, and the banner, message and counter for every code, costs more than the scan itself
// while nobody can read them at that pace. The gate watches the keys reaching `keySource`:
// once two come less than `gapMs` apart it holds the painting of the `held` widgets, and paints
// them as they are when the keys pause for `gapMs` (during a long run, at the latest every
// `maxHoldMs`). What they hold is always current; only the painting waits. Keys typed by hand
// (slower) and a code read on its own are painted at once or within `gapMs`.
class BurstRepaintGate : public QObject {
    Q_OBJECT

public:
    BurstRepaintGate(QWidget* keySource, const QList<QWidget*>& held, int gapMs, int maxHoldMs,
                     QObject* parent = nullptr);

    bool holding() const { return holding_; }
    // Paints every held widget now and holds nothing until the next fast key.
    void release();
    // Milliseconds of a monotonic clock; tests give their own to type at chosen speeds.
    void setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keyArrived();

    QList<QPointer<QWidget>> held_;
    int gapMs_;
    int maxHoldMs_;
    std::function<qint64()> clock_;
    QElapsedTimer elapsed_;
    qint64 lastKeyMs_ = -1;
    qint64 heldSinceMs_ = 0;
    bool holding_ = false;
    QTimer pause_;
};
