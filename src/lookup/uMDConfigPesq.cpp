#include "lookup/uMDConfigPesq.h"

#include "lookup/FindConfigurations.h"
#include "lookup/UFind.h"

#include <QApplication>

TMDConfigPesq::TMDConfigPesq(QObject* parent) : QObject(parent) {
    setObjectName("mdConfigPesquisa");
}

// Appends without looking for the kind, so a second row for the same kind is kept, but Find never
// returns it because Find stops at the first.
void TMDConfigPesq::Register(quint8 kind, const QString& windowClass, const QString& gridName,
                             const QString& keyField, SearchWindowFactory create, int standIn) {
    registrations_.append({kind, windowClass, gridName, keyField, std::move(create), standIn});
}

void TMDConfigPesq::setFactory(quint8 kind, const QString& windowClass, SearchWindowFactory create) {
    for (TFormPesquisa& r : registrations_) {
        if (r.kind == kind) {
            r.windowClass = windowClass;
            r.create = std::move(create);
            r.standIn = -1;
            return;
        }
    }
    // A kind with no row gets a new one with an empty grid name and key field.
    Register(kind, windowClass, {}, {}, std::move(create));
}

// Linear scan in registration order; a kind outside 0..255 can never equal a quint8, so it gives
// nullptr.
const TFormPesquisa* TMDConfigPesq::Find(int kind) const {
    for (const TFormPesquisa& r : registrations_) {
        if (r.kind == kind)
            return &r;
    }
    return nullptr;
}

namespace {

// One row of the static table, held as plain C strings so the table is a constant array; they
// become QStrings when registered.
struct Registration {
    int kind;
    const char* windowClass;
    const char* grid;
    const char* key;
    // For a dedicated window of the suite: the generic window's configuration opened in its place.
    int standIn;
};

constexpr int Generic = -1;

// DmGlobal's order. The dedicated windows are not part of this program; each opens the generic
// window with the configuration named beside it (see FindConfigurations.h), whose first
// columns hold the registered key field.
const Registration Registrations[] = {
    {0, "TfrmFind", "dbgProcura", "ID_MP", Generic},
    {3, "TfrmFind", "dbgProcura", "CFOP_CF", Generic},
    {4, "TfrmFind", "dbgProcura", "COD_CO", Generic},
    {5, "TfrmFind", "dbgProcura", "NOME_CI", Generic},
    {6, "TfrmFind", "dbgProcura", "COD_CC", Generic},
    {9, "TfrmFind", "dbgProcura", "COD_FC", Generic},
    {10, "TfrmFind", "dbgProcura", "DESC_TA", Generic},
    {13, "TfrmFind", "dbgProcura", "IDENTIFICADOR_CL", Generic},
    {15, "TfrmFind", "dbgProcura", "LOTE_PO", Generic},
    {16, "TfrmFind", "dbgProcura", "COD_OC", Generic},
    {22, "TfrmFind", "dbgProcura", "COD_SE", Generic},
    {27, "TfrmFind", "dbgProcura", "UF_UF", Generic},
    {28, "TfrmFind", "dbgProcura", "NOME_US", Generic},
    {31, "TfrmFind", "dbgProcura", "COD_TD", Generic},
    {32, "TfrmFind", "dbgProcura", "COD_TP", Generic},
    {33, "TfrmFind", "dbgProcura", "COD_FI", Generic},
    {34, "TfrmFind", "dbgProcura", "COD_PB", Generic},
    {38, "TfrmFind", "dbgProcura", "COD_IDENTIF_MA", Generic},
    {39, "TfrmFind", "dbgProcura", "ID_RE", Generic},
    {40, "TfrmFind", "dbgProcura", "ID_MI", Generic},
    {41, "TfrmFind", "dbgProcura", "ID_ME", Generic},
    {42, "TfrmFind", "dbgProcura", "COD_AJ", Generic},
    {43, "TfrmFind", "dbgProcura", "ID_PI", Generic},
    {44, "TfrmFind", "dbgProcura", "ID_MT", Generic},
    {46, "TfrmFind", "dbgProcura", "COD_PA", Generic},
    {47, "TfrmFind", "dbgProcura", "COD_OR", Generic},
    {48, "TfrmFind", "dbgProcura", "CODIGO_AE", Generic},
    {49, "TfrmFind", "dbgProcura", "ID_IN", Generic},
    {50, "TfrmFind", "dbgProcura", "ID_EP", Generic},
    {51, "TfrmFind", "dbgProcura", "ID_LP", Generic},
    {52, "TfrmFind", "dbgProcura", "ID_FF", Generic},
    {53, "TfrmFind", "dbgProcura", "COD_DE", Generic},
    {55, "TfrmFind", "dbgProcura", "COD_CC", Generic},
    {12, "TfrmPesquisaRepresentante", "dbgConsulta", "COD_RE", StandInGerente},
    {19, "TfrmPesquisaRepresentante", "dbgConsulta", "COD_RE", StandInPreposto},
    {21, "TfrmPesquisaRepresentante", "dbgConsulta", "COD_RE", StandInRepresentante},
    {37, "TfrmPesquisaRepresentante", "dbgConsulta", "COD_RE", StandInRepresPrepGerente},
    {11, "TfrmPesqFornec", "dbgConsulta", "CODIGO", StandInFornecedor},
    {26, "TfrmPesqFornec", "dbgConsulta", "CODIGO", StandInTransportadora},
    {54, "TfrmPesqFornec", "dbgConsulta", "CODIGO", StandInFornecedor},
    {20, "TfrmFindProd", "dbgProcura", "COD_PR", StandInProduto},
    {29, "TfrmFindProd", "dbgProcura", "PRODCLI_PR", StandInProdCli},
    {1, "TfrmAcertoComissaoPesq", "dbgAcerto", "ID_AC", StandInAcerto},
    {2, "TfrmPesquisaAgenciaBancaria", "dbgPesquisa", "ID_AB", StandInAgenciaBancaria},
    {7, "TfrmPrazoPagtoPesq", "dbgPrazoPagto", "COD_PP", StandInPrazoPagto},
    {8, "TfrmFindCliente", "dbgProcura", "COD_CL", StandInCliente},
    {14, "TfrmFindMP", "dbgProcura", "COD_MP", StandInMateriaPrima},
    {17, "TfrmPadronizPesq", "dbgPad", "CODIGO_PA", StandInPadronizacao},
    {18, "TfrmConsPedVenda", "dbgPed", "NUM_PV", StandInPedVenda},
    {23, "TfrmPesquisa", "dbgPesq", "COD_TA", StandInTabelas},
    {24, "TfrmFindBanca", "dbgProcura", "COD_BA", StandInBanca},
    {25, "TfrmTabPrecosPesq", "dbgTabPrecos", "COD_TP", StandInTabelaPreco},
    {30, "TfrmAltFornec", "dbgSincFornec", "FORNECEDOR_SF", StandInFornecedorSinc},
    {35, "TfrmFindPedCompra", "dbgProcura", "NUM_PC", StandInPedCompra},
    {36, "TfrmCadTabelaTIPI", "dbgTabTipi", "CODIGO_TT", StandInNcm},
    {45, "TfrmConMunicipiosIBGE", "dbgMunicipios", "CODIGO_MU", StandInMunicipioIbge},
};

} // namespace

void RegisterSearchWindows(TMDConfigPesq& registry) {
    for (const Registration& r : Registrations) {
        // Converted once per row and captured by value, so each factory keeps its own grid name
        // after the loop moves on.
        const QString grid = QString::fromLatin1(r.grid);
        const int standIn = r.standIn;
        SearchWindowFactory create = [grid, standIn](QWidget* owner) -> TSearchWindow* {
            auto* window = new TfrmFind(owner);
            window->setGridName(grid);
            if (standIn != Generic)
                window->setStandIn(standIn);
            return window;
        };
        // Kinds in the table run from 0 to 55, so narrowing them to quint8 keeps every value.
        registry.Register(quint8(r.kind), QString::fromLatin1(r.windowClass), grid,
                          QString::fromLatin1(r.key), std::move(create), standIn);
    }
}

TMDConfigPesq& mdConfigPesquisa() {
    // As a function-local static, the lambda runs on the first call only; the object has no parent
    // and is never deleted, so the references handed out stay valid.
    static TMDConfigPesq* registry = [] {
        auto* r = new TMDConfigPesq;
        RegisterSearchWindows(*r);
        return r;
    }();
    return *registry;
}

// The cases are exactly the kinds the table registers as Generic; every dedicated kind falls to
// the default and gets an empty code.
QString GenericSearchCode(int kind) {
    switch (kind) {
    case 0:
        return "14";
    case 3:
        return "17";
    case 4:
        return "15";
    case 5:
        return "11";
    case 6:
        return "7";
    case 9:
        return "16";
    case 10:
        return "18";
    case 13:
        return "10";
    case 15:
        return "8";
    case 16:
        return "22";
    case 22:
        return "9";
    case 27:
        return "12";
    case 28:
        return "13";
    case 31:
        return "19";
    case 32:
        return "37";
    case 33:
        return "20";
    case 34:
        return "21";
    case 38:
        return "23";
    case 39:
        return "24";
    case 40:
        return "25";
    case 41:
        return "26";
    case 42:
        return "27";
    case 43:
        return "28";
    case 44:
        return "29";
    case 46:
        return "31";
    case 47:
        return "32";
    case 48:
        return "30";
    case 49:
        return "33";
    case 50:
        return "34";
    case 51:
        return "35";
    case 52:
        return "36";
    case 53:
        return "38";
    // The data-aware edit was never given this code and opened an empty window; it gets it too.
    case 55:
        return "39";
    default:
        return {};
    }
}
