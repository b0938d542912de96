#pragma once

#include "lookup/FindConfigurations.h"
#include "lookup/FindSearch.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QAbstractItemView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class FindResultModel;
class SqlConnection;

// What a lookup edit needs from any search window: the result grid (by its registered name),
// the current row's fields and a double-click handler it can take over while it drives the window.
class TSearchWindow : public QDialog {
    Q_OBJECT

public:
    using Handler = std::function<void()>;
    using QDialog::QDialog;

    virtual QAbstractItemView* gridNamed(const QString& name) const = 0;
    virtual bool hasRows() const = 0;
    virtual QString currentValue(const QString& field) const = 0; // current row; "" when none
    // Installs the grid's double-click handler and returns the one it replaces.
    virtual Handler swapDoubleClick(Handler handler) = 0;
    // The window's preset edits (edtCodPesquisa, edtCodTabela...), or nullptr.
    QLineEdit* presetEdit(const QString& name) const;
};

// The suite's generic search window: lists a configured query, filters it by one column and
// returns the chosen row.
class TfrmFind : public TSearchWindow {
    Q_OBJECT

public:
    explicit TfrmFind(QWidget* owner = nullptr, SqlConnection* connection = nullptr);
    ~TfrmFind() override;

    void setConnection(SqlConnection* connection) { connection_ = connection; }
    void setBranches(const QStringList& branches) { branches_ = branches; }
    void SetSearchConfiguration(const QStringList& texts);
    void SetRegisterDataSets(const QStringList& names) { registerDataSets_ = names; }
    // The configuration's key fields (FindConfiguration::keyFields); a new configuration drops them.
    void SetKeyFields(const QStringList& fields) { keyFields_ = fields; }
    const QStringList& keyFields() const { return keyFields_; }
    // Opens the configuration of a dedicated window this one stands in for (FindStandIn) on show.
    void setStandIn(int standIn) { standIn_ = standIn; }
    void setGridName(const QString& name);
    void ConfigureByCode();

    int InitialColumn = -1;
    bool SearchOnShow = false;
    int ResultCode = -1;
    QString ResultText;
    QString ResultDescription;

    // The search of the Procurar button; false when a refused value stopped it.
    bool btnProcuraClick();
    void edtProcuraChange(const QString& text);
    void locateNow();
    qlonglong totalRows() const { return total_; }
    const QList<FindColumn>& columns() const { return columns_; }
    const QStringList& configuration() const { return configuration_; }
    FindResultModel* results() const { return model_; }

    QAbstractItemView* gridNamed(const QString& name) const override;
    bool hasRows() const override;
    QString currentValue(const QString& field) const override;
    Handler swapDoubleClick(Handler handler) override;

    void done(int result) override;

    // The registry update window for the chosen supplier or customer ("&Atualizar"): set by the
    // program when that window is built in. Without it the button stays hidden.
    using RegistryUpdateOpener = std::function<void(QWidget* parent, const QString& kind, int code,
                                                    const QString& uf, const QString& cnpj)>;
    static void SetRegistryUpdateOpener(RegistryUpdateOpener opener);
    // "&Atualizar": opens it for the current row (CODIGO, UF, CNPJ_FO of a supplier; COD_CL,
    // UF_CL, CGC_CL of a customer).
    void btAtualizarClick();
    // "Fornecedor" for supplier searches (a descriptor naming "Fornecedor", or a query on
    // FORNECEDOR selecting the three fields), "Cliente" for a customer search selecting its
    // three, empty otherwise (and always without an opener).
    QString registryUpdateKind() const;

    QLineEdit* edtProcura = nullptr;
    QComboBox* cboProcura = nullptr;
    QCheckBox* cbProcura = nullptr;
    QPushButton* btnProcura = nullptr;
    QTableView* dbgProcura = nullptr;
    QLineEdit* edtTotReg = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btAtualizar = nullptr;
    QLineEdit* edtCodPesquisa = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    bool search(int orderColumn);
    void dbgProcuraTitleClick(int section);
    void applyDisplayWidths();

    SqlConnection* connection_ = nullptr;
    QStringList branches_;
    QStringList configuration_;
    QVariantMap sqlParams_;
    QStringList registerDataSets_;
    QStringList keyFields_;
    QList<FindColumn> columns_;
    FindResultModel* model_ = nullptr;
    QTimer* locateTimer_ = nullptr;
    Handler doubleClick_;
    int standIn_ = -1;
    qlonglong total_ = 0;
};

// The total as the window shows it ("#,###,##0" with the workstation's separator).
QString FormatFindTotal(qlonglong count);
