#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QWidget;
class TSearchWindow;

// The search kinds, numbered from 0 in the suite's order (the numbers are stored by screens).
enum TMDTabelaPesquisa : int {
    tpAcaoManut,
    tpAcerto,
    tpAgenciaBancaria,
    tpCfop,
    tpContas,
    tpCidades,
    tpContaContabil,
    tpCondicaoPagamento,
    tpCliente,
    tpFacas,
    tpFormas,
    tpFornecedor,
    tpGerente,
    tpIdentificador,
    tpMateriaPrima,
    tpLote,
    tpOcorrBanco,
    tpPadronizacao,
    tpPedVenda,
    tpPreposto,
    tpProduto,
    tpRepresentante,
    tpSetor,
    tpTabelas,
    tpTerceirizado,
    tpTabelaPreco,
    tpTransportadora,
    tpUF,
    tpUsuario,
    tpProdCli,
    tpFornecedorSinc,
    tpTipoDoctoFiscal,
    tpTipoTituloCred,
    tpFilial,
    tpPedVendaBloqueio,
    tpPedCompra,
    tpNCM,
    tpRepresPrepGerente,
    tpIdentifAtivo,
    tpIPCRegiao,
    tpIPCMicroregiao,
    tpIPCMesoregiao,
    tpCodAjusteC197,
    tpPictograma,
    tpMotoristas,
    tpMunicipioIBGE,
    tpPais,
    tpOrigemPed,
    tpAtivEconContPrev,
    tpIntegracao,
    tpEquipamentoProducao,
    tpParametroFaturLote,
    tpFilialSerieFat,
    tpDefeitos,
    tpFornecTransp,
    tpContaContabAnalitica
};
constexpr int TabelaPesquisaCount = tpContaContabAnalitica + 1;

// Creates the search window of a registration, owned by `owner`.
using SearchWindowFactory = std::function<TSearchWindow*(QWidget* owner)>;

// One registration: kind, window class, the window's result grid and the key field read from it.
struct TFormPesquisa {
    quint8 kind = 0;
    QString windowClass;
    QString gridName;
    QString keyField;
    SearchWindowFactory create;
    // The generic window's configuration that stands in for a dedicated window the suite has
    // but this program does not carry (-1 when windowClass is the generic window itself).
    int standIn = -1;
};

// The registry of search windows: registrations in the order they were made.
class TMDConfigPesq : public QObject {
    Q_OBJECT

public:
    explicit TMDConfigPesq(QObject* parent = nullptr);

    void Register(quint8 kind, const QString& windowClass, const QString& gridName, const QString& keyField,
                  SearchWindowFactory create = {}, int standIn = -1);
    // Gives the kind's registration another window (a module above this one brings its own
    // window for a kind the generic window stood in for); appends one when the kind has none.
    void setFactory(quint8 kind, const QString& windowClass, SearchWindowFactory create);
    // The first registration of the kind, or nullptr.
    const TFormPesquisa* Find(int kind) const;
    const QList<TFormPesquisa>& registrations() const { return registrations_; }

private:
    QList<TFormPesquisa> registrations_;
};

// Every registration DmGlobal makes, in its order; every kind 0..55 once.
void RegisterSearchWindows(TMDConfigPesq& registry);

// The program's registry (the global data module's mdConfigPesquisa), filled on first use and
// kept for the life of the process.
TMDConfigPesq& mdConfigPesquisa();

// The generic window's search code a lookup edit hands over for the kind ("" for none), the
// same for the plain and the data-aware edit.
QString GenericSearchCode(int kind);
