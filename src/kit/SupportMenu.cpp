/*
 * Builds the pop-up menu behind a child window's support button and opens the window behind each
 * entry. The constructor creates five entries (two of them inside a ticket submenu) and wires each
 * one to a slot. Each slot collects the arguments for its entry and calls open. open asks
 * SupportMenuRegistry for a factory-made widget and blocks while it is shown modally. The change
 * log and the screen parameters are tracked program-wide through static QPointers, so a second
 * request raises the copy already open. updateVisibility must run before popup, because popup
 * shows the menu only when some top-level entry is visible.
 */
#include "kit/SupportMenu.h"

#include "core/UGlobal.h"
#include "kit/Guard.h"
#include "kit/UFMdiChild.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The only user name for which supportEntriesVisible returns true; the comparison is exact and
// case-sensitive.
const QString kSupportUser = QStringLiteral("BRALTO");
// Passed to the change log factory as its first argument, ahead of the upper-case window name.
const QString kProgramKey = QStringLiteral("ZVK");
// Passed as the second argument to the internal task and create ticket factories.
const QString kMainFormClass = QStringLiteral("TfrmPrincipal");

// The version log and the screen parameters are open at most once in the whole program.
QPointer<QWidget>& openSingleWindow(SupportWindow entry) {
    // These function-local statics are shared by every SupportMenu instance. A QPointer turns null
    // when its widget is destroyed, which frees the slot for the next open.
    static QPointer<QWidget> changeLog;
    static QPointer<QWidget> screenParameters;
    // Any entry other than ChangeLog maps to screenParameters, so callers must test isSingleWindow
    // first, as open does.
    return entry == SupportWindow::ChangeLog ? changeLog : screenParameters;
}

bool isSingleWindow(SupportWindow entry) {
    return entry == SupportWindow::ChangeLog || entry == SupportWindow::ScreenParameters;
}

// Chooses how to block: a TfMdiChild uses its own ShowModal, a QDialog runs exec, and any other
// widget is wrapped in a temporary host dialog.
void showWindowModal(QWidget& window) {
    if (auto* child = qobject_cast<TfMdiChild*>(&window)) {
        child->ShowModal();
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(&window)) {
        dialog->exec();
        return;
    }
    // The host is parented to the top-level window of the widget's parent, so it stays over that
    // window; with no parent it has no owner.
    QDialog host(window.parentWidget() != nullptr ? window.parentWidget()->window() : nullptr);
    host.setWindowTitle(window.windowTitle());
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    // addWidget reparents the window into host. After exec the window is taken out and unparented,
    // so destroying host at scope end leaves it to the caller's unique_ptr.
    layout->addWidget(&window);
    host.exec();
    layout->removeWidget(&window);
    window.setParent(nullptr);
}

} // namespace

bool supportEntriesVisible(const QString& userName) {
    return userName == kSupportUser;
}

// Both this object and pmMenu_ are children of the window, so they are destroyed with it.
SupportMenu::SupportMenu(TfMdiChild* window) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("supportMenu"));
    pmMenu_ = new QMenu(window);
    pmMenu_->setObjectName(QStringLiteral("pmMenu"));

    Log1_ = pmMenu_->addAction(QStringLiteral("Log de Alterações"));
    Log1_->setObjectName(QStringLiteral("Log1"));
    mmParametro_ = pmMenu_->addAction(QStringLiteral("Parâmetros da Tela"));
    mmParametro_->setObjectName(QStringLiteral("mmParametro"));
    mmCriarRedmine_ = pmMenu_->addAction(QStringLiteral("Criar Tarefa Redmine"));
    mmCriarRedmine_->setObjectName(QStringLiteral("mmCriarRedmine"));
    // The submenu is owned by pmMenu_. mmTicket_ is the submenu's own action in pmMenu_, so hiding
    // it hides Criar1 and Consultar1 together.
    ticketMenu_ = new QMenu(QStringLiteral("Ticket"), pmMenu_);
    mmTicket_ = pmMenu_->addMenu(ticketMenu_);
    mmTicket_->setObjectName(QStringLiteral("mmTicket"));
    Criar1_ = ticketMenu_->addAction(QStringLiteral("Criar"));
    Criar1_->setObjectName(QStringLiteral("Criar1"));
    Consultar1_ = ticketMenu_->addAction(QStringLiteral("Consultar"));
    Consultar1_->setObjectName(QStringLiteral("Consultar1"));

    connect(Log1_, &QAction::triggered, this, &SupportMenu::Log1Click);
    connect(mmParametro_, &QAction::triggered, this, &SupportMenu::mmParametroClick);
    connect(mmCriarRedmine_, &QAction::triggered, this, &SupportMenu::mmCriarRedmineClick);
    connect(Criar1_, &QAction::triggered, this, &SupportMenu::Criar1Click);
    connect(Consultar1_, &QAction::triggered, this, &SupportMenu::Consultar1Click);
}

SupportMenu::~SupportMenu() = default;

// Every entry needs a registered factory. The user check gates only parameters, internal task and
// the ticket submenu, while Log1 depends on registration alone. Example: the support user with
// only SearchTickets registered sees the ticket submenu holding just Consultar1.
void SupportMenu::updateVisibility(const QString& userName) {
    const bool support = supportEntriesVisible(userName);
    Log1_->setVisible(SupportMenuRegistry::isRegistered(SupportWindow::ChangeLog));
    mmParametro_->setVisible(support && SupportMenuRegistry::isRegistered(SupportWindow::ScreenParameters));
    mmCriarRedmine_->setVisible(support && SupportMenuRegistry::isRegistered(SupportWindow::InternalTask));
    Criar1_->setVisible(SupportMenuRegistry::isRegistered(SupportWindow::CreateTicket));
    Consultar1_->setVisible(SupportMenuRegistry::isRegistered(SupportWindow::SearchTickets));
    // Reads the visibility set on the two lines above, so it must stay after them.
    mmTicket_->setVisible(support && (Criar1_->isVisible() || Consultar1_->isVisible()));
}

bool SupportMenu::hasVisibleEntries() const {
    // Only top-level actions are checked; the ticket entries count through mmTicket_.
    for (const QAction* action : pmMenu_->actions())
        if (action->isVisible())
            return true;
    return false;
}

// When nothing is visible the menu is not shown at all.
void SupportMenu::popup(const QPoint& globalPosition) {
    if (hasVisibleEntries())
        pmMenu_->popup(globalPosition);
}

QString SupportMenu::windowName() const {
    // For example, an objectName of "frmClientes" becomes "FRMCLIENTES".
    return window_->objectName().toUpper();
}

void SupportMenu::Log1Click() {
    open(SupportWindow::ChangeLog, {kProgramKey, windowName()});
}

void SupportMenu::mmParametroClick() {
    open(SupportWindow::ScreenParameters, {windowName()});
}

void SupportMenu::mmCriarRedmineClick() {
    open(SupportWindow::InternalTask, {window_->CaminhoTela(), kMainFormClass});
}

// The Sistema() calls run inside RunGuarded, so a failure while building the arguments is reported
// instead of escaping the slot.
void SupportMenu::Criar1Click() {
    RunGuarded([this] {
        open(SupportWindow::CreateTicket,
             {window_->CaminhoTela(), kMainFormClass, Sistema().UserName(), Sistema().CompanyCode()});
    });
}

void SupportMenu::Consultar1Click() {
    RunGuarded([this] { open(SupportWindow::SearchTickets, {Sistema().UserName(), Sistema().CompanyCode()}); });
}

// Runs inside RunGuarded, so a throwing factory ends with the error shown and no window.
void SupportMenu::open(SupportWindow entry, const QStringList& arguments) {
    RunGuarded([&] {
        QPointer<QWidget>* single = isSingleWindow(entry) ? &openSingleWindow(entry) : nullptr;
        // The pointer is non-null only while the earlier window still exists, which is during its
        // showWindowModal call.
        if (single != nullptr && !single->isNull()) {
            // Already on screen (modal): bring it forward rather than showing it modally twice.
            (*single)->window()->raise();
            (*single)->window()->activateWindow();
            return;
        }
        std::unique_ptr<QWidget> opened = SupportMenuRegistry::create(entry, window_, arguments);
        if (!opened)
            return;
        // Recorded before showing, because the modal loop runs until the window closes; once the
        // lambda ends, opened frees the widget and the QPointer turns null.
        if (single != nullptr)
            *single = opened.get();
        showWindowModal(*opened);
    });
}
