#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// A configuration of the generic search window: descriptor, SQL lines (SELECT first) with the
// parameters they use, caption, the names of the shared register datasets whose field settings
// the results take over, and the result columns that tell its rows apart.
struct FindConfiguration {
    QString caption;
    QString descriptor;
    QStringList sqlLines;
    QVariantMap sqlParams;
    QStringList registerDataSets;
    // Fields of the SELECT that together are unique in every row (the register's key). The
    // listing is ordered by them after the chosen column, so that tied values keep one order in
    // every statement that reads a page. Empty where the SELECT carries no such key: those
    // results are then read through their one open cursor only.
    QStringList keyFields;
    bool isValid() const { return !descriptor.isEmpty(); }
};

// What a lookup edit hands to a search window before showing it.
struct FindPresets {
    QString codTabela;      // edtCodTabela
    QString codigoProdutos; // edtCodigoProdutos
    QString pesquisarTodas; // edtPesquisarTodas
    QString tipoConsulta;   // edTipoConsulta
};

// Codes 0..39 as the suite numbers them; any other code gives an invalid configuration.
// branches: the user's branches (UserBranches); only whole numbers among them are used.
FindConfiguration ConfigurationByCode(int code, const QStringList& branches = {});

// Configurations that stand in for the suite's dedicated search windows. Where a built-in
// configuration lists the same register, the registry names that code instead.
enum FindStandIn {
    StandInCliente = 0,
    StandInRepresentante = 1,
    StandInPreposto = 2,
    StandInFornecedor = 3,
    StandInTransportadora = 4,
    StandInGerente = 6,
    StandInRepresPrepGerente = 100,
    StandInProduto,
    StandInMateriaPrima,
    StandInPadronizacao,
    StandInTabelas,
    StandInFornecedorSinc,
    StandInNcm,
    StandInAcerto,
    StandInAgenciaBancaria,
    StandInPrazoPagto,
    StandInPedVenda,
    StandInBanca,
    StandInTabelaPreco,
    StandInPedCompra,
    StandInMunicipioIbge,
    StandInProdCli,
    StandInLast = StandInProdCli
};

// A stand-in's configuration (codes below 100 are the built-in ones), with the presets the
// dedicated window would have honoured bound as parameters.
FindConfiguration StandInConfiguration(int standIn, const FindPresets& presets,
                                       const QStringList& branches = {});
