#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>

class QMdiArea;
class TfMdiChild;

// The program's frame: an MDI area that holds the lot window. Constructing it makes the
// first use of the system context (Parametros.ini, possibly the connection server) and
// prepares the connections, so it throws what that start-up throws.
class TfrmPrinc : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmPrinc(QWidget* parent = nullptr);
    ~TfrmPrinc() override;

    QMdiArea* mdiArea() const { return mdiArea_; }
    // The lot window, until it closes.
    TfMdiChild* lotWindow() const;

    // The screen path the lot window receives: the executable's file name.
    static QString programFileName();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void OnLotWindowClose();

    QMdiArea* mdiArea_ = nullptr;
    QPointer<TfMdiChild> lotWindow_;
    bool formShown_ = false;
};
