#pragma once

#include <QLineEdit>

#include <functional>
#include <memory>

class QTimer;

// Single-line edit of the kit. Alignment is QLineEdit's own (left by default).
//
// Barcode-reader mode (LeitorCodBarras): only the fast burst of a scanner survives. Every key
// restarts a 10 ms timer; when the timer ticks twice without a key in between the text is
// emptied, so anything typed by hand disappears. Enter ends a burst: the key-down handler sees
// the full text, then the field is emptied and the Enter is swallowed. Pasting and the context
// menu are refused.
class TMDEdit : public QLineEdit {
    Q_OBJECT

public:
    // The edit's key-down handler. Runs first for every key press, in both modes. Setting `key`
    // to 0 swallows the key (nothing else sees it). A handler that throws has its error shown and
    // swallows the key too.
    using KeyDownHandler = std::function<void(int& key, Qt::KeyboardModifiers modifiers)>;

    // Name of the dynamic property that tells the base child window's Enter rule (Enter moves to
    // the next field) to leave this edit alone.
    static constexpr const char* OwnEnterProperty = "qvOwnEnter";

    explicit TMDEdit(QWidget* parent = nullptr);
    ~TMDEdit() override;

    bool LeitorCodBarras() const { return timer_ != nullptr; }
    void setLeitorCodBarras(bool on);

    void setOnKeyDown(KeyDownHandler handler) { onKeyDown_ = std::move(handler); }

    // Marks that the screen handles Enter in this edit itself.
    void setHandlesEnter(bool handles);
    bool handlesEnter() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void timerTick();

    KeyDownHandler onKeyDown_;
    std::unique_ptr<QTimer> timer_;
    int keyCount_ = 0;
};
