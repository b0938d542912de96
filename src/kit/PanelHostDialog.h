#pragma once

#include "kit/FormEvents.h"

#include <QDialog>

// The hidden dialog window a TMDPanelForm shows its panel in. It runs the window events the
// panel form handed over (with itself as the sender) and the key events set on it directly.
class PanelHostDialog : public QDialog {
    Q_OBJECT

public:
    PanelHostDialog();
    ~PanelHostDialog() override;

    void setEvents(const FormEvents& events) { events_ = events; }
    const FormEvents& events() const { return events_; }

    // With KeyPreview the key events run before the focused control sees the key.
    bool KeyPreview() const { return keyPreview_; }
    void setKeyPreview(bool preview);
    void setOnKeyDown(FormEvents::KeyEvent handler) { onKeyDown_ = std::move(handler); }
    void setOnKeyPress(FormEvents::KeyPressEvent handler) { onKeyPress_ = std::move(handler); }
    void setOnKeyUp(FormEvents::KeyEvent handler) { onKeyUp_ = std::move(handler); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void notify(const FormEvents::NotifyEvent& handler);
    // Runs the key handlers for `event`; true when they swallowed it.
    bool runKeyHandlers(QKeyEvent* event);
    void updatePreviewFilter();

    FormEvents events_;
    FormEvents::KeyEvent onKeyDown_;
    FormEvents::KeyPressEvent onKeyPress_;
    FormEvents::KeyEvent onKeyUp_;
    bool keyPreview_ = false;
    bool filtering_ = false;
};
