/*
 * Gives every child window a shared set of behaviours, whether it is hosted in a QMdiArea
 * sub-window (addToMdiArea) or in a stack QDialog (ShowModal). frame_ records the current host,
 * and both entry points throw if one is already set. An application-wide event filter sends host
 * events to filterFrameEvent and turns Enter in the window's own controls into moves between
 * fields. Minimising an MDI frame is replaced by a minimised bar stacked at the area's top-left,
 * which showFromBar later undoes. A support button sits on the host's title bar or in a row above
 * the dialog contents, and its visibility follows SupportMenu and the registry notifier.
 */
#include "kit/UFMdiChild.h"

#include "core/UGlobal.h"
#include "kit/FFormJanelaMinimizada.h"
#include "kit/Guard.h"
#include "kit/SupportMenu.h"
#include "kit/SupportMenuRegistry.h"
#include "utils/MessageBoxes.h"
#include "utils/QvError.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>
#include <exception>

namespace {

// Shown by FilialPreenchida when no branch edit holds a value.
const QString kBranchWarning = QStringLiteral("Obrigatório preenchimento do(s) campo(s) Filial.");

// A missing "tag" property converts to 0.
int tagOf(const QObject* object) {
    return object->property("tag").toInt();
}

bool isEnterKey(const QKeyEvent* key) {
    // Ctrl+Enter is a line feed, not a carriage return.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !key->modifiers().testFlag(Qt::ControlModifier);
}

// The in-place editor of a grid cell belongs to the grid: Enter there commits the cell.
const QAbstractItemView* owningGrid(const QWidget* widget) {
    // The walk stops at the window boundary, so a grid in an enclosing window does not count.
    for (const QWidget* w = widget; w != nullptr && !w->isWindow(); w = w->parentWidget())
        if (auto* view = qobject_cast<const QAbstractItemView*>(w))
            return view;
    return nullptr;
}

bool isDateOrSpinPart(const QWidget* widget) {
    // The line edit inside a QAbstractSpinBox, such as a date edit, has that box as its parent.
    return qobject_cast<const QAbstractSpinBox*>(widget->parentWidget()) != nullptr;
}

// A window may exist before the program's context can be built (the kit's own tests); nobody is
// logged in then, and a failing build must not escape from an event handler.
QString currentUserName() {
    try {
        return Sistema().UserName();
    } catch (const std::exception&) {
        return {};
    }
}

bool isComboPart(const QWidget* widget) {
    return qobject_cast<const QComboBox*>(widget->parentWidget()) != nullptr;
}

// Moves right to the next visible column in the same row and does nothing at the last one.
// Example: at column 2 of 5, with column 3 hidden in a QTableView, it lands on column 4; at column
// 4 it stays.
void moveToNextColumn(QAbstractItemView* grid) {
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid() || grid->model() == nullptr)
        return;
    const int columns = grid->model()->columnCount(current.parent());
    auto* table = qobject_cast<QTableView*>(grid);
    for (int column = current.column() + 1; column < columns; ++column) {
        if (table != nullptr && table->isColumnHidden(column))
            continue;
        grid->setCurrentIndex(grid->model()->index(current.row(), column, current.parent()));
        return;
    }
}

QIcon supportIcon() {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // A white ring keeps it visible on the coloured title bar of the active window.
    painter.setPen(QPen(Qt::white, 1.2));
    painter.setBrush(QColor(0x41, 0x83, 0xFB));
    painter.drawEllipse(QRectF(1, 1, 14, 14));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(QPointF(8, 7), QPointF(8, 12));
    painter.drawPoint(QPointF(8, 4.5));
    return QIcon(picture);
}

} // namespace

// The order of checks matters. A grid moves to its next column, while an editor inside a grid
// passes the key on. Multi-line text, an open combo list and line edits carrying kOwnEnterProperty
// also keep Enter for themselves. Any other widget's tag chooses between swallowing the key and
// moving focus.
EnterAction enterActionFor(const QWidget* focused) {
    if (focused == nullptr)
        return EnterAction::PassOn;
    if (qobject_cast<const QAbstractItemView*>(focused) != nullptr)
        return EnterAction::NextColumn;
    if (owningGrid(focused) != nullptr)
        return EnterAction::PassOn;
    if (qobject_cast<const QPlainTextEdit*>(focused) != nullptr || qobject_cast<const QTextEdit*>(focused) != nullptr)
        return EnterAction::PassOn;
    if (auto* combo = qobject_cast<const QComboBox*>(focused); combo != nullptr && combo->view() != nullptr &&
                                                               combo->view()->isVisible())
        return EnterAction::PassOn;
    if (qobject_cast<const QLineEdit*>(focused) != nullptr && focused->property(kOwnEnterProperty).toBool())
        return EnterAction::PassOn;
    return tagOf(focused) == kTagKeepsFocus ? EnterAction::Swallow : EnterAction::FocusNext;
}

// Example: with a bar height of 20, indexes 0, 1 and 2 go to (1,1), (1,21) and (1,41).
QPoint minimisedBarPosition(int index, int barHeight) {
    return {1, index * barHeight + 1};
}

// Only sub-windows holding a bar tagged kTagMinimisedBar count, so a bar whose tag dropBar reset
// is skipped and the rest close the gap.
void RestackMinimisedBars(QMdiArea* area) {
    if (area == nullptr)
        return;
    const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::StackingOrder);
    int count = 0;
    // Stacking order lists the bottom-most first: the first bar made stays on top of the stack.
    for (QMdiSubWindow* window : windows) {
        auto* bar = qobject_cast<TfrmFormJanelaMinimizada*>(window->widget());
        if (bar == nullptr || bar->tag() != kTagMinimisedBar)
            continue;
        window->move(minimisedBarPosition(count, window->height()));
        ++count;
    }
}

// Qt::Window keeps the widget top-level, under its owner, until a host adopts it.
TfMdiChild::TfMdiChild(QWidget* owner, const QString& caminhoTela) : QWidget(owner, Qt::Window), owner_(owner) {
    caminhoTela_ = caminhoTela;
    // FormCreate: the hourglass stays until the window is first shown.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waitCursor_ = true;
    }
    shownModal_ = false;
    supportMenu_ = new SupportMenu(this);
    // The window sees Enter before its controls do. The same filter watches the sub-window or
    // dialog that hosts the window (close, minimise, keys the dialog would act on).
    QCoreApplication::instance()->installEventFilter(this);
}

// bar_ is a QPointer. When the bar sits in its own sub-window, deleting that frame also deletes
// the bar.
TfMdiChild::~TfMdiChild() {
    restoreWaitCursor();
    if (bar_ != nullptr) {
        if (QMdiSubWindow* barFrame = bar_->subWindow())
            delete barFrame;
        else
            delete bar_.data();
    }
}

void TfMdiChild::restoreWaitCursor() {
    if (waitCursor_) {
        waitCursor_ = false;
        QApplication::restoreOverrideCursor();
    }
}

TfrmFormJanelaMinimizada* TfMdiChild::minimisedBar() const {
    return bar_;
}

QMdiSubWindow* TfMdiChild::subWindow() const {
    return qobject_cast<QMdiSubWindow*>(frame_.data());
}

QMdiArea* TfMdiChild::frameArea() const {
    if (QMdiSubWindow* frame = subWindow())
        return frame->mdiArea();
    return nullptr;
}

// Sizes the frame so its client area keeps the designed size. The decoration is the frame's hint
// minus the widget's hint. Example: designed 600x400, own hint 580x390 and frame hint 590x420 give
// a frame of 610x430.
QMdiSubWindow* TfMdiChild::addToMdiArea(QMdiArea* area) {
    if (frame_ != nullptr)
        throw QvError(QStringLiteral("A janela já está sendo exibida."));
    const QSize designed = size();
    const QSize ownHint = sizeHint().isValid() ? sizeHint() : QSize(0, 0);
    const Qt::WindowFlags flags = Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    QMdiSubWindow* frame = area->addSubWindow(this, flags);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowTitle(windowTitle());
    frame->setWindowIcon(windowIcon());
    frame->resize(designed + (frame->sizeHint() - ownHint));
    const QRect client = area->viewport()->rect();
    // The frame is centred in the viewport, and the clamp at 0 keeps its top-left corner inside
    // the area.
    frame->move(qMax(0, (client.width() - frame->width()) / 2), qMax(0, (client.height() - frame->height()) / 2));
    // Set before the button is made, because placeSupportButton and updateSupportButton return
    // early without a frame.
    frame_ = frame;
    makeSupportButton(frame);
    placeSupportButton();
    return frame;
}

// Called once per host; the button is a child of the host. Using button as the connection context
// cuts the notifier link when the host destroys it.
QToolButton* TfMdiChild::makeSupportButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("cpbLogSis"));
    button->setIcon(supportIcon());
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(QStringLiteral("Suporte"));
    connect(button, &QToolButton::clicked, this, &TfMdiChild::cpbLogSisClick);
    cpbLogSis_ = button;
    // Factories join the menu after windows may already be open.
    connect(&SupportMenuRegistry::notifier(), &SupportMenuRegistryNotifier::changed, button,
            [this] { updateSupportButton(); });
    return button;
}

// Builds a title-bar style option the way the frame would, to ask the style where the minimise
// button is. The button goes just left of it, with a 2-pixel gap, centred vertically. It falls
// back to the close button, then to a square at the right end of the title bar.
void TfMdiChild::placeSupportButton() {
    QMdiSubWindow* frame = subWindow();
    if (cpbLogSis_ == nullptr || frame == nullptr)
        return;
    QStyleOptionTitleBar option;
    option.initFrom(frame);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = frame->windowFlags();
    option.titleBarState = frame->windowState();
    option.text = frame->windowTitle();
    const int titleHeight = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, frame);
    const int border = frame->windowFlags().testFlag(Qt::FramelessWindowHint) ? 0 : 4;
    option.rect = QRect(border, border, frame->width() - 2 * border, titleHeight - border);
    QRect anchor = frame->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarMinButton, frame);
    if (!anchor.isValid())
        anchor = frame->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, frame);
    if (!anchor.isValid())
        anchor = QRect(option.rect.right() - titleHeight, option.rect.top() + 2, titleHeight - 4, titleHeight - 4);
    // Example: an anchor 18 pixels high gives an 18-pixel button with a 16-pixel icon, placed 20
    // pixels left of the anchor.
    const int side = qMax(12, anchor.height());
    cpbLogSis_->setIconSize(QSize(side - 2, side - 2));
    cpbLogSis_->setGeometry(anchor.left() - side - 2, anchor.center().y() - side / 2, side, side);
    updateSupportButton();
    cpbLogSis_->raise();
}

void TfMdiChild::updateSupportButton() {
    QWidget* frame = frame_.data();
    if (cpbLogSis_ == nullptr || frame == nullptr)
        return;
    // A button whose menu would pop up empty looks broken: clicking it does nothing.
    supportMenu_->updateVisibility(currentUserName());
    // A frameless host has no title bar for the button to sit on.
    cpbLogSis_->setVisible(!supportButtonHidden_ && !frame->windowFlags().testFlag(Qt::FramelessWindowHint) &&
                           supportMenu_->hasVisibleEntries());
}

// Blocks until the host dialog closes and returns the modal result, or mrCancel when none was set.
// The window sits below a support-button row in a stack QDialog. It is taken out afterwards and
// returned to its owner as a top-level widget, so the host's destruction does not delete it.
int TfMdiChild::ShowModal() {
    if (frame_ != nullptr)
        throw QvError(QStringLiteral("Não é possível exibir de forma modal uma janela já visível."));
    QWidget* parentWindow = owner_ != nullptr ? owner_->window() : nullptr;
    QDialog host(parentWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    host.setObjectName(objectName() + QStringLiteral("Host"));
    host.setWindowTitle(windowTitle());
    host.setWindowIcon(windowIcon());
    // The dialog caption follows the window's title while it is shown.
    connect(this, &QWidget::windowTitleChanged, &host, &QWidget::setWindowTitle);
    const QSize designed = size();
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* supportRow = new QHBoxLayout;
    supportRow->setContentsMargins(0, 0, 2, 0);
    supportRow->addStretch(1);
    QToolButton* support = makeSupportButton(&host);
    support->setIconSize(QSize(14, 14));
    supportRow->addWidget(support);
    layout->addLayout(supportRow);
    layout->addWidget(this, 1);

    shownModal_ = true;
    modalResult_ = mrNone;
    // frame_ points at a stack object, so it must be cleared as soon as exec returns.
    frame_ = &host;
    updateSupportButton();
    // Extra height is added for the support row only when its button is visible.
    host.resize(designed + QSize(0, support->isVisibleTo(&host) ? support->sizeHint().height() : 0));
    setVisible(true);
    host.exec();

    frame_ = nullptr;
    // Reset here because closing the host sets frameClosing_ in filterFrameEvent.
    frameClosing_ = false;
    layout->removeWidget(this);
    setParent(owner_, Qt::Window);
    if (modalResult_ == mrNone)
        modalResult_ = mrCancel;
    return modalResult_;
}

// In a modal host, any result other than mrNone closes the dialog and ends exec in ShowModal; in
// an MDI frame the result is only stored.
void TfMdiChild::setModalResult(int result) {
    modalResult_ = result;
    if (result != mrNone && shownModal_ && frame_ != nullptr && qobject_cast<QDialog*>(frame_.data()) != nullptr)
        frame_->close();
}

// Returns true when the user has no branch list, or when some branch edit has non-empty trimmed
// text other than "0". For example, " 0 " counts as empty. Otherwise it warns and returns false.
bool TfMdiChild::FilialPreenchida() {
    if (Sistema().UserBranches().isEmpty())
        return true;
    for (const QWidget* edit : findChildren<QWidget*>()) {
        if (!edit->property(kBranchEditProperty).toBool())
            continue;
        const QString text = edit->property("text").toString().trimmed();
        if (!text.isEmpty() && text != QStringLiteral("0"))
            return true;
    }
    ShowWarning(kBranchWarning);
    return false;
}

// Runs on non-spontaneous shows. MDI windows start with empty edits, while modal ones keep any
// values set before ShowModal.
void TfMdiChild::FormShow() {
    restoreWaitCursor();
    if (isMdiChild())
        ClearEdits();
    AssignAuthorisedBranches();
    RestackMinimisedBars();
}

void TfMdiChild::ClearEdits() {
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // The text parts of date edits, spin boxes and combo boxes are theirs to manage.
            if (!isDateOrSpinPart(edit) && !isComboPart(edit))
                edit->clear();
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
            memo->clear();
        } else if (auto* richMemo = qobject_cast<QTextEdit*>(widget)) {
            richMemo->clear();
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // Only the shown text goes; the list of items stays.
            combo->setCurrentIndex(-1);
            if (combo->isEditable())
                combo->clearEditText();
        } else if (widget->property(kBranchEditProperty).toBool()) {
            widget->setProperty("text", QString());
        }
    }
}

// Skips the Sistema() call when the window has no branch edit.
void TfMdiChild::AssignAuthorisedBranches() {
    const QList<QWidget*> edits = findChildren<QWidget*>();
    bool any = false;
    for (const QWidget* widget : edits)
        any = any || widget->property(kBranchEditProperty).toBool();
    if (!any)
        return;
    const QStringList branches = Sistema().UserBranches();
    for (QWidget* widget : edits)
        if (widget->property(kBranchEditProperty).toBool())
            widget->setProperty(kAuthorisedBranchesProperty, branches);
}

void TfMdiChild::RestackMinimisedBars() {
    QMdiArea* area = frameArea();
    // A window shown modally restacks the frame its owner lives in.
    if (area == nullptr && owner_ != nullptr)
        area = owner_->window()->findChild<QMdiArea*>();
    ::RestackMinimisedBars(area);
}

// The default close handler removes the bar and closes up the stack.
void TfMdiChild::FormClose(QCloseEvent* event) {
    Q_UNUSED(event);
    dropBar();
    RestackMinimisedBars();
}

void TfMdiChild::dropBar() {
    if (bar_ == nullptr)
        return;
    // The tag is reset first because deleteLater leaves the bar in the area's list until the event
    // loop runs, and restacking must skip it.
    bar_->setTag(0);
    if (QMdiSubWindow* barFrame = bar_->subWindow())
        barFrame->deleteLater();
    else
        bar_->deleteLater();
    bar_ = nullptr;
}

// The event is accepted by default. A handler in onClose_ replaces FormClose entirely and runs
// from a local copy of the function.
void TfMdiChild::runCloseHandler(QCloseEvent* event) {
    event->accept();
    if (onClose_) {
        const std::function<void()> handler = onClose_;
        RunGuarded(handler);
        return;
    }
    RunGuarded([&] { FormClose(event); });
}

void TfMdiChild::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows, and shows made by the bar code, do not run FormShow.
    if (event->spontaneous() || suppressShowHandler_)
        return;
    RunGuarded([this] { FormShow(); });
}

// While hosted, a close on the window is redirected: this event is ignored and the frame closes
// instead. The frame's Close event then runs the handler in filterFrameEvent and sets
// frameClosing_, which marks the handler as already run.
void TfMdiChild::closeEvent(QCloseEvent* event) {
    if (frame_ != nullptr) {
        if (frameClosing_) {
            // The frame is closing and has already run the close handler.
            frameClosing_ = false;
            event->accept();
            return;
        }
        // The window's own close command closes its frame, which runs the handler once.
        event->ignore();
        frame_->close();
        return;
    }
    runCloseHandler(event);
}

// The filter sees events for every object. Host events go to filterFrameEvent, and key presses on
// the focused widget inside this window are checked for Enter.
bool TfMdiChild::eventFilter(QObject* watched, QEvent* event) {
    if (watched == frame_.data() && frame_ != nullptr)
        return filterFrameEvent(event) || QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // Only the focus widget inside this window qualifies, so each open window handles just its
        // own controls.
        if (widget == QApplication::focusWidget() && isAncestorOf(widget) && isEnterKey(static_cast<QKeyEvent*>(event)))
            return handleEnter(widget);
    }
    return QWidget::eventFilter(watched, event);
}

// Returning true consumes the key. For NextColumn the current cell has already moved and the key
// still reaches the grid.
bool TfMdiChild::handleEnter(QWidget* focused) {
    switch (enterActionFor(focused)) {
    case EnterAction::PassOn:
        return false;
    case EnterAction::NextColumn:
        moveToNextColumn(static_cast<QAbstractItemView*>(focused));
        return false;
    case EnterAction::Swallow:
        return true;
    case EnterAction::FocusNext:
        focusNextChild();
        return true;
    }
    return false;
}

bool TfMdiChild::filterFrameEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::Close: {
        auto* close = static_cast<QCloseEvent*>(event);
        runCloseHandler(close);
        // For a rejected close, returning true keeps the frame open.
        if (!close->isAccepted())
            return true;
        frameClosing_ = true;
        return false;
    }
    case QEvent::WindowStateChange: {
        QMdiSubWindow* frame = subWindow();
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Only a real transition of an MDI frame into the minimised state qualifies; override
        // events and modal hosts are ignored.
        if (frame != nullptr && !change->isOverride() && !shownModal_ &&
            !change->oldState().testFlag(Qt::WindowMinimized) && frame->windowState().testFlag(Qt::WindowMinimized)) {
            // Never iconised: the state goes back silently and a bar stands for the window.
            // The command shows the window again once the state is set, so the bar comes
            // when it is done.
            frame->overrideWindowState(change->oldState() & ~Qt::WindowActive);
            QMetaObject::invokeMethod(this, &TfMdiChild::MinimiseToBar, Qt::QueuedConnection);
            return true;
        }
        // Other state changes move the title-bar buttons, so the support button is placed again.
        placeSupportButton();
        return false;
    }
    case QEvent::Resize:
    case QEvent::WindowTitleChange:
    case QEvent::StyleChange:
        placeSupportButton();
        return false;
    case QEvent::KeyPress: {
        // Keys the dialog would act on by itself: Escape would close it behind the window's
        // back and Enter would press a default button.
        if (qobject_cast<QDialog*>(frame_.data()) == nullptr)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        // These keys are consumed before the dialog handles them; all other keys pass on.
        return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    default:
        return false;
    }
}

// Queued from filterFrameEvent. A modal host, or no frame, falls back to a normal minimise, and
// only one bar is made per window.
void TfMdiChild::MinimiseToBar() {
    QMdiSubWindow* frame = subWindow();
    if (frame == nullptr || shownModal_) {
        if (frame != nullptr)
            frame->showMinimized();
        return;
    }
    if (bar_ != nullptr)
        return;
    QMdiArea* area = frame->mdiArea();
    auto* bar = new TfrmFormJanelaMinimizada(this);
    bar->SetLegend(windowTitle());
    bar->setChild(this, frame->geometry());
    QMdiSubWindow* barFrame = area->addSubWindow(bar, Qt::SubWindow | Qt::FramelessWindowHint);
    barFrame->setAttribute(Qt::WA_DeleteOnClose);
    barFrame->resize(bar->size());
    bar_ = bar;
    barFrame->show();
    RestackMinimisedBars();
    // The flags stay set only while hide runs, so the show handler is skipped during it.
    hidingToBar_ = true;
    suppressShowHandler_ = true;
    frame->hide();
    suppressShowHandler_ = false;
    hidingToBar_ = false;
    // The visibility change: the window leaves the stack of shown children.
    if (tag_ == kTagRestoring)
        tag_ = 0;
    RestackMinimisedBars();
}

// Shows the frame again and forgets the bar; the bar widget itself is not deleted here.
void TfMdiChild::showFromBar() {
    QMdiSubWindow* frame = subWindow();
    if (frame == nullptr)
        return;
    // kTagRestoring marks the window while frame->show runs; afterwards it is cleared unless the
    // window is modal.
    tag_ = kTagRestoring;
    suppressShowHandler_ = true;
    frame->show();
    suppressShowHandler_ = false;
    if (tag_ == kTagRestoring && !shownModal_)
        tag_ = 0;
    bar_ = nullptr;
    RestackMinimisedBars();
    if (QMdiArea* area = frame->mdiArea())
        area->setActiveSubWindow(frame);
}

// Refreshes the entries for the current user before handing out the menu.
QMenu* TfMdiChild::prepareSupportMenu() {
    supportMenu_->updateVisibility(Sistema().UserName());
    return supportMenu_->pmMenu();
}

// Opens at the mouse position; popup does nothing when no entry is visible.
void TfMdiChild::cpbLogSisClick() {
    RunGuarded([this] {
        prepareSupportMenu();
        supportMenu_->popup(QCursor::pos());
    });
}
