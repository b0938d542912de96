#include "app/SupportWindows.h"

#include "kit/SupportMenuRegistry.h"

void RegisterSupportWindows() {
    // Each window joins the menu with one registerFactory call as its module becomes part of
    // the program; an entry without a factory stays hidden. Windows of this program:
    //   SupportWindow::ChangeLog        -> TfrmLogAtuAplic(owner, "ZVK", window name)
    //   SupportWindow::ScreenParameters -> TfrmParametrosFormulario(owner, window name)
    //   SupportWindow::InternalTask     -> TfrmRedmineInterno(owner, CaminhoTela, "TfrmPrincipal")
    //   SupportWindow::CreateTicket     -> TfrmCadRedmine(owner, CaminhoTela, "TfrmPrincipal", user, company)
    //   SupportWindow::SearchTickets    -> TfrmPesqRedmine(owner, user, company)
}
