#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

// The windows the support menu of every child window opens. They belong to modules above the
// kit, so the kit only knows them through factories that the program registers at start-up.
enum class SupportWindow {
    ChangeLog,        // "Log de Alterações": program key, window name in upper case
    ScreenParameters, // "Parâmetros da Tela": window name in upper case
    InternalTask,     // "Criar Tarefa Redmine": CaminhoTela, "TfrmPrincipal"
    CreateTicket,     // "Ticket" > "Criar": CaminhoTela, "TfrmPrincipal", UserName, CompanyCode
    SearchTickets,    // "Ticket" > "Consultar": UserName, CompanyCode
};

// Creates the window for one entry. The owner is the child window whose menu was used; the
// arguments are those listed above, in that order. The window is shown modally and freed when
// it returns; a factory may throw (the user then sees the error and no window).
using SupportWindowFactory = std::function<std::unique_ptr<QWidget>(QWidget* owner, const QStringList& arguments)>;

// Emits changed() whenever a factory is registered or removed, so open windows can show or hide
// their support button.
class SupportMenuRegistryNotifier : public QObject {
    Q_OBJECT

signals:
    void changed();
};

class SupportMenuRegistry {
public:
    // An empty factory removes the entry's factory.
    static void registerFactory(SupportWindow entry, SupportWindowFactory factory);
    static bool isRegistered(SupportWindow entry);
    // nullptr when the entry has no factory.
    static std::unique_ptr<QWidget> create(SupportWindow entry, QWidget* owner, const QStringList& arguments);
    static void clear();
    static SupportMenuRegistryNotifier& notifier();
};
