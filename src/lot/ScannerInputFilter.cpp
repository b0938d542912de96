#include "lot/ScannerInputFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QWidget>

namespace {

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

bool isTyped(const QKeyEvent* key) {
    const Qt::KeyboardModifiers chords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return key->text().size() == 1 && key->text().at(0).isPrint() && !(key->modifiers() & chords);
}

} // namespace

ScannerInputFilter::ScannerInputFilter(QWidget* window, QWidget* barcodeField, const Thresholds& thresholds,
                                       QObject* parent)
    : QObject(parent), window_(window), field_(barcodeField), thresholds_(thresholds) {
    setObjectName(QStringLiteral("ScannerInputFilter"));
    elapsed_.start();
    clock_ = [this] { return elapsed_.elapsed(); };
    idleTimer_.setSingleShot(true);
    connect(&idleTimer_, &QTimer::timeout, this, &ScannerInputFilter::idle);
    queueTimer_.setInterval(20);
    connect(&queueTimer_, &QTimer::timeout, this, &ScannerInputFilter::runQueued);
    qApp->installEventFilter(this);
}

ScannerInputFilter::~ScannerInputFilter() {
    if (qApp)
        qApp->removeEventFilter(this);
}

// False while another child window of the frame is the active one: its keys and its dialogs
// are its own, and the barcode field must not take the front back from it.
bool ScannerInputFilter::lotWindowActive() const {
    for (QWidget* w = window_ ? window_->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w))
            return !frame->mdiArea() || !frame->mdiArea()->activeSubWindow() || frame->mdiArea()->activeSubWindow() == frame;
    }
    return true;
}

bool ScannerInputFilter::inScope(QWidget* widget) const {
    if (!window_ || !window_->isVisible() || !lotWindowActive())
        return false;
    // Over a dialog with text of its own (a file name, a search, a message to send) the keys
    // are the operator's, whatever their speed: only a message box, where nobody types, reads
    // a scan for the lot.
    if (QWidget* modal = QApplication::activeModalWidget())
        return qobject_cast<QMessageBox*>(modal) != nullptr && (modal == widget || modal->isAncestorOf(widget));
    QWidget* top = window_->window();
    return widget == top || top->isAncestorOf(widget);
}

bool ScannerInputFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Hide && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // A dialog going away: wherever the window system puts the focus (nowhere, on a kiosk
        // without a window manager), the next scan must land in the barcode field.
        if (widget->isWindow() && widget->isModal() && widget != window_)
            QTimer::singleShot(0, this, &ScannerInputFilter::refocus);
        return false;
    }
    if (type != QEvent::KeyPress || replaying_ || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // A key travels up from the focused control; it is looked at once, where it starts.
    QWidget* focus = QApplication::focusWidget();
    if (focus ? widget != focus : !widget->isWindow())
        return false;
    if (!inScope(widget))
        return false;
    if (widget == field_ && held_.isEmpty() && !QApplication::activeModalWidget())
        return false; // the field takes scans itself
    return handleKey(watched, static_cast<QKeyEvent*>(event));
}

bool ScannerInputFilter::handleKey(QObject* target, QKeyEvent* key) {
    const qint64 now = clock_();
    const bool fast = !held_.isEmpty() && now - lastKeyMs_ <= thresholds_.keyGapMs;
    if (isEnter(key->key())) {
        if (fast && held_.size() >= thresholds_.minLength) {
            QString code;
            for (const Held& held : std::as_const(held_))
                code += held.text;
            held_.clear();
            idleTimer_.stop();
            deliver(code);
            return true;
        }
        replayAsTyping();
        return false;
    }
    if (!isTyped(key)) {
        // A function key or a navigation key ends whatever was held; F-keys keep working.
        if (held_.size() >= thresholds_.minLength)
            dropIncomplete();
        else
            replayAsTyping();
        return false;
    }
    if (!held_.isEmpty() && !fast) {
        if (held_.size() >= thresholds_.minLength)
            dropIncomplete();
        else
            replayAsTyping();
    }
    held_.append({target, key->key(), key->modifiers(), key->text()});
    lastKeyMs_ = now;
    idleTimer_.start(held_.size() >= thresholds_.minLength ? thresholds_.endMs : thresholds_.keyGapMs + 1);
    return true;
}

void ScannerInputFilter::idle() {
    if (held_.size() >= thresholds_.minLength)
        dropIncomplete();
    else
        replayAsTyping();
}

void ScannerInputFilter::replayAsTyping() {
    idleTimer_.stop();
    const QList<Held> held = std::exchange(held_, {});
    replaying_ = true;
    for (const Held& key : held) {
        if (!key.target)
            continue;
        QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.text);
        QCoreApplication::sendEvent(key.target, &press);
        QKeyEvent release(QEvent::KeyRelease, key.key, key.modifiers, key.text);
        QCoreApplication::sendEvent(key.target, &release);
    }
    replaying_ = false;
}

void ScannerInputFilter::dropIncomplete() {
    idleTimer_.stop();
    QString code;
    for (const Held& held : std::as_const(held_))
        code += held.text;
    held_.clear();
    if (incomplete_)
        incomplete_(code);
}

void ScannerInputFilter::deliver(const QString& code) {
    // Over an open dialog the code waits: scanning now could change the lot under a question
    // about it (the removal's, say).
    if (QApplication::activeModalWidget()) {
        queued_ << code;
        queueTimer_.start();
        return;
    }
    if (scan_)
        scan_(code);
}

void ScannerInputFilter::runQueued() {
    if (QApplication::activeModalWidget())
        return;
    queueTimer_.stop();
    refocus();
    const QStringList codes = std::exchange(queued_, {});
    for (const QString& code : codes) {
        if (scan_)
            scan_(code);
    }
}

void ScannerInputFilter::refocus() {
    if (!window_ || !field_ || !window_->isVisible() || QApplication::activeModalWidget() || !lotWindowActive())
        return;
    window_->window()->activateWindow();
    field_->setFocus(Qt::OtherFocusReason);
}
