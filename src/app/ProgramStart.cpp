/*
 * Builds the start-up objects in a fixed order: the database dialog, the main window, the
 * configuration check, the data module, then the menu, TIPI and mail wiring. Any failure releases
 * both objects and returns an exit code. The destructor tears them down in reverse order and
 * closes the connections only if the system context exists.
 */
#include "app/ProgramStart.h"

#include "app/FPrincQuorvel.h"
#include "app/StartupCheck.h"
#include "app/SupportWindows.h"
#include "app/TipiWindows.h"
#include "core/DGlobal.h"
#include "core/ESistemaError.h"
#include "core/UGlobal.h"
#include "kit/uSelecionarBanco.h"
#include "utils/MessageBoxes.h"
#include "utils/QvError.h"
#ifdef QV_HAVE_MAIL_WINDOW
#include "mail/FEnviarEmailPadrao.h"
#include "reports/ReportEmail.h"
#endif

#include <exception>
#include <memory>

ProgramStart::ProgramStart() = default;

ProgramStart::~ProgramStart() {
    // Screens first (their statements belong to the connections), then the connections.
    dmGlobal_.reset();
    frmPrinc_.reset();
    // Only a context that was actually created is closed, so a failed start does not create one
    // just to close it.
    if (TSistema* sistema = SistemaIfCreated())
        sistema->CloseConnections();
}

std::optional<int> ProgramStart::run() {
    try {
        InstallDatabaseSelectionDialog();
        frmPrinc_ = std::make_unique<TfrmPrinc>();
        // A configuration that cannot work is explained now; the lot window never opens on it.
        if (const QString problems = StartupProblems(Sistema()); !problems.isEmpty())
            throw ESistemaError(problems);
        // Created only after the check passes, so it never opens against a configuration already
        // known to be unusable.
        dmGlobal_ = std::make_unique<TDmGlobal>(Sistema());
        RegisterSupportWindows();
        RegisterTipiWindows(*frmPrinc_);
#ifdef QV_HAVE_MAIL_WINDOW
        // A report's e-mail export opens the standard e-mail window (EMAIL_PADRAO = "S").
        SetStandardEmailSender([](const ReportEmailExport& message, QWidget* parent) {
            auto window = std::make_unique<TfrmEnviarEmailPadrao>(parent, Sistema());
            window->setSubject(message.subject);
            window->SetBodyHtml(message.body);
            window->setAttachment(message.pdfPath);
            window->ShowModal();
        });
#endif
        return std::nullopt;
    } catch (const EConnectionServerError& error) {
        ShowMessage(MessageKind::Error, QStringLiteral("Falha ao conectar."), error.text());
        dmGlobal_.reset();
        frmPrinc_.reset();
        return 0;
    } catch (const ECompanyChoiceCancelled&) {
        dmGlobal_.reset();
        frmPrinc_.reset();
        return 0;
    } catch (const QvError& error) {
        ShowError(error.text());
    } catch (const std::exception& error) {
        // what() gives narrow text, read in the local encoding.
        ShowError(QString::fromLocal8Bit(error.what()));
    }
    // The QvError and std::exception handlers both fall through to here and end with exit code 1.
    dmGlobal_.reset();
    frmPrinc_.reset();
    return 1;
}
