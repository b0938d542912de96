#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <Qt>
#include <functional>

class QKeyEvent;
class QWidget;

// Keeps a scanner's codes out of the wrong control. Scanners type a code a few milliseconds per
// character and end it with Enter; people type far slower. Installed on the application, it
// watches the keys meant for the lot window's own controls (or for a message box open over it)
// while the barcode field does not have the focus; keys for any other dialog (a file dialog, a
// search, the e-mail window) are left alone: a fast run of at least `minLength` characters ended by Enter
// is a scan and goes to `scan` instead of the control; a fast run that stops without Enter is
// dropped and reported to `incomplete`, never half-scanned; anything slower is typing and
// reaches its control unchanged (held back at most `keyGapMs` to tell the two apart). A scan
// read while a message box is open waits until it is closed. When a dialog closes, the window is
// activated again and the barcode field gets the focus, also without a window manager.
class ScannerInputFilter : public QObject {
    Q_OBJECT

public:
    struct Thresholds {
        int keyGapMs = 35;  // at most this between two keys of a scan
        int minLength = 4;  // characters before a fast run counts as a scan
        int endMs = 120;    // a scan with no Enter after this long is dropped
    };

    ScannerInputFilter(QWidget* window, QWidget* barcodeField, const Thresholds& thresholds,
                       QObject* parent = nullptr);
    ~ScannerInputFilter() override;

    void setScanHandler(std::function<void(const QString&)> scan) { scan_ = std::move(scan); }
    void setIncompleteHandler(std::function<void(const QString&)> incomplete) { incomplete_ = std::move(incomplete); }
    // Milliseconds of a monotonic clock; tests give their own to type at chosen speeds.
    void setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Held {
        QPointer<QObject> target;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };

    bool inScope(QWidget* widget) const;
    bool lotWindowActive() const;
    bool handleKey(QObject* target, QKeyEvent* key);
    void idle();
    void replayAsTyping();
    void dropIncomplete();
    void deliver(const QString& code);
    void runQueued();
    void refocus();

    QPointer<QWidget> window_;
    QPointer<QWidget> field_;
    Thresholds thresholds_;
    std::function<void(const QString&)> scan_;
    std::function<void(const QString&)> incomplete_;
    std::function<qint64()> clock_;
    QElapsedTimer elapsed_;
    QList<Held> held_;
    qint64 lastKeyMs_ = 0;
    bool replaying_ = false;
    QTimer idleTimer_;
    QTimer queueTimer_;
    QStringList queued_;
};
