#include "app/ProgramStart.h"

#include "app/FPrincQuorvel.h"
#include "app/SupportWindows.h"
#include "core/DGlobal.h"
#include "core/UGlobal.h"
#include "utils/MessageBoxes.h"
#include "utils/QvError.h"

#include <exception>

ProgramStart::ProgramStart() = default;

ProgramStart::~ProgramStart() {
    // Screens first (their statements belong to the connections), then the connections.
    dmGlobal_.reset();
    frmPrinc_.reset();
    if (TSistema* sistema = SistemaIfCreated())
        sistema->CloseConnections();
}

std::optional<int> ProgramStart::run() {
    try {
        frmPrinc_ = std::make_unique<TfrmPrinc>();
        dmGlobal_ = std::make_unique<TDmGlobal>(Sistema());
        RegisterSupportWindows();
        return std::nullopt;
    } catch (const EConnectionServerError& error) {
        ShowMessage(MessageKind::Error, QStringLiteral("Falha ao conectar."), error.text());
        dmGlobal_.reset();
        frmPrinc_.reset();
        return 0;
    } catch (const QvError& error) {
        ShowError(error.text());
    } catch (const std::exception& error) {
        ShowError(QString::fromLocal8Bit(error.what()));
    }
    dmGlobal_.reset();
    frmPrinc_.reset();
    return 1;
}
