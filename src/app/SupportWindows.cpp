#include "app/SupportWindows.h"

#include "access/FLogAtuAplic.h"
#include "access/UDmIbAcesso.h"
#include "kit/SupportMenuRegistry.h"
#include "params/FParametrosFomulario.h"
#include "params/UParametroSistema.h"
#include "tracker/FCadRedmine.h"
#include "tracker/FPesqRedmine.h"
#include "tracker/FRedmineInterno.h"
#ifdef QV_HAVE_REGISTRY_WINDOW
#include "registry/uAtualizarCadClienteSintegra.h"
#endif

void RegisterSupportWindows() {
    // The context reads the user's branches and groups through the access module.
    RegisterAccessModule();
    // The change log writes "alterado" for secret parameters changed through any dataset.
    RegisterParameterSecrets();
    // Each window joins the menu with one registerFactory call as its module becomes part of
    // the program; an entry without a factory stays hidden. Windows of this program:
    //   SupportWindow::ChangeLog        -> TfrmLogAtuAplic(owner, "ZVK", window name)
    //   SupportWindow::ScreenParameters -> TfrmParametrosFormulario(owner, window name)
    //   SupportWindow::InternalTask     -> TfrmRedmineInterno(owner, CaminhoTela, "TfrmPrincipal")
    //   SupportWindow::CreateTicket     -> TfrmCadRedmine(owner, CaminhoTela, "TfrmPrincipal", user, company)
    //   SupportWindow::SearchTickets    -> TfrmPesqRedmine(owner, user, company)
    RegisterVersionLogWindow();
    RegisterScreenParametersWindow();
    RegisterInternalTaskWindow();
    RegisterCreateTicketWindow();
    RegisterSearchTicketsWindow();
#ifdef QV_HAVE_REGISTRY_WINDOW
    // The search windows' "&Atualizar" for suppliers and customers.
    RegisterRegistryUpdateWindow();
#endif
}
