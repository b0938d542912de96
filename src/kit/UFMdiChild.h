#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QCloseEvent;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolButton;
class SupportMenu;
class TfrmFormJanelaMinimizada;

// Markers kept in the integer "tag" property of windows and controls.
inline constexpr int kTagMinimisedBar = 99;   // a minimised-window bar
inline constexpr int kTagRestoring = 100;     // a child being restored from its bar
inline constexpr int kTagKeepsFocus = 88889;  // a control that keeps the focus on Enter

// A single-line edit that handles Enter itself (a barcode field, for one) carries this dynamic
// property set to true; the window then leaves Enter to it.
inline constexpr char kOwnEnterProperty[] = "qvOwnEnter";

// Branch edits (a later module) carry this dynamic property set to true, expose their value as
// the "text" property and accept the user's branches as the "authorisedBranches" property.
inline constexpr char kBranchEditProperty[] = "qvBranchEdit";
inline constexpr char kAuthorisedBranchesProperty[] = "authorisedBranches";

// What Enter does in a child window, decided from the focused control alone.
enum class EnterAction {
    PassOn,     // the control gets the key unchanged
    NextColumn, // grid: one column to the right, then the key goes on to the grid
    Swallow,    // consumed, the focus stays (tag 88889)
    FocusNext,  // consumed, the focus moves to the next tab stop
};
EnterAction enterActionFor(const QWidget* focused);

// Top-left corner of the minimised-window bar counted `index` (from 0) in the stack.
QPoint minimisedBarPosition(int index, int barHeight);

// Stacks the visible bars of the area from its top-left corner downwards, walking the
// sub-windows from the last to the first (the first minimised window stays on top).
void RestackMinimisedBars(QMdiArea* area);

// Base of every child window of the suite. The main window hosts it in a QMdiArea sub-window
// (addToMdiArea), or it shows itself modally inside a dialog (ShowModal).
//
// The owner is the widget's parent while it is not hosted, so the owner frees it like any child;
// hosting moves it into its sub-window or dialog. Descendants do their creation work in their
// own constructors and override FormShow/FormClose, calling the base version.
class TfMdiChild : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString CaminhoTela READ CaminhoTela WRITE setCaminhoTela)
    Q_PROPERTY(int tag READ tag WRITE setTag)

public:
    static constexpr int mrNone = 0;
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    TfMdiChild(QWidget* owner, const QString& caminhoTela);
    ~TfMdiChild() override;

    const QString& CaminhoTela() const { return caminhoTela_; }
    void setCaminhoTela(const QString& caminhoTela) { caminhoTela_ = caminhoTela; }
    bool ShownModal() const { return shownModal_; }
    bool HidingToBar() const { return hidingToBar_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    QWidget* owner() const { return owner_; }

    // Hosts the window in a new sub-window of the area (centred, with the support button in its
    // title bar) and returns the sub-window, not yet shown; the caller shows it (normal or
    // maximised). Closing the sub-window frees it and this window.
    QMdiSubWindow* addToMdiArea(QMdiArea* area);
    // The hosting sub-window; nullptr for a window shown modally or not hosted.
    QMdiSubWindow* subWindow() const;
    bool isMdiChild() const { return subWindow() != nullptr; }

    // Shows the window modally in a dialog without a minimise button and returns the modal
    // result (mrCancel when closed without one). The caller still owns the window afterwards.
    // The dialog's title bar belongs to the window manager: the support button sits in a thin
    // row at the top right of the dialog instead.
    virtual int ShowModal();
    int modalResult() const { return modalResult_; }
    // A result other than mrNone ends the modal show.
    void setModalResult(int result);

    // Runs in place of FormClose when the window closes (the main window uses it to end the
    // program when its working window closes).
    void setOnClose(std::function<void()> handler) { onClose_ = std::move(handler); }

    // False, after the warning, when the user has branches and no branch edit is filled.
    bool FilialPreenchida();

    // Hides the window behind a bar in the frame's top-left corner (the minimise command).
    void MinimiseToBar();
    TfrmFormJanelaMinimizada* minimisedBar() const;
    // Brings the window back from its bar without running FormShow (contents are kept).
    void showFromBar();
    void RestackMinimisedBars();

    // The support menu with its entries shown for the current user; cpbLogSisClick pops it up.
    // The support button is shown only while that menu has an entry to offer.
    QMenu* prepareSupportMenu();
    SupportMenu* supportMenu() const { return supportMenu_; }
    void cpbLogSisClick();
    // A window that is itself reached from the support menu may go without the button.
    void setSupportButtonHidden(bool hidden) { supportButtonHidden_ = hidden; }

protected:
    virtual void FormShow();
    // The event may be ignored to keep the window open.
    virtual void FormClose(QCloseEvent* event);
    void ClearEdits();
    void AssignAuthorisedBranches();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void runCloseHandler(QCloseEvent* event);
    bool handleEnter(QWidget* focused);
    bool filterFrameEvent(QEvent* event);
    QToolButton* makeSupportButton(QWidget* parent);
    void placeSupportButton();
    void updateSupportButton();
    void dropBar();
    void restoreWaitCursor();
    QMdiArea* frameArea() const;

    QString caminhoTela_;
    QPointer<QWidget> owner_;
    QPointer<QWidget> frame_; // the sub-window or the modal dialog
    QPointer<TfrmFormJanelaMinimizada> bar_;
    QPointer<QToolButton> cpbLogSis_;
    SupportMenu* supportMenu_ = nullptr;
    std::function<void()> onClose_;
    int tag_ = 0;
    int modalResult_ = mrNone;
    bool shownModal_ = false;
    bool supportButtonHidden_ = false;
    bool hidingToBar_ = false;
    bool suppressShowHandler_ = false;
    bool frameClosing_ = false;
    bool waitCursor_ = false;
};
