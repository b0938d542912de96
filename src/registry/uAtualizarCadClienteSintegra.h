#pragma once

#include "registry/RegistryRecord.h"
#include "registry/RegistrySites.h"
#include "registry/uMDConsultaSintegra.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class RegistryWorker;
class SqlConnection;
class TSistema;

// What the window needs from the program: the connection, the registry addresses, the proxy
// (parameter group WEBSERVICES_ZVK) and whether this company keeps the tax regime.
struct RegistryWindowSetup {
    SqlConnection* connection = nullptr;
    RegistrySites sites;
    QString proxyServer;
    int proxyPort = 0;
    QString proxyUser;
    QString proxyPassword;
    bool regimeMaintained = false;

    // From the system context: PARAM group WEBSERVICES_ZVK and, for the regime, the company
    // codes listed in Parametros.ini [Registros] EmpresasRegime (comma-separated; none when
    // absent).
    static RegistryWindowSetup fromSistema(TSistema& sistema);
};

// Sets a customer's or supplier's stored data beside what the registry (the federal CNPJ card
// or the state's Sintegra) says, lets the user copy values over and saves them.
//
//   TfrmAtualizarCadClienteSintegra w(setup, parent);
//   w.SetKind("Fornecedor"); w.SelectUF(uf); w.SetCnpj(cnpj); w.LoadRecord(code); w.exec();
class TfrmAtualizarCadClienteSintegra : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAtualizarCadClienteSintegra(RegistryWindowSetup setup, QWidget* parent = nullptr);
    ~TfrmAtualizarCadClienteSintegra() override;

    void SetKind(const QString& kind);
    void SelectUF(const QString& uf);
    void SetCnpj(const QString& cnpj);
    bool LoadRecord(int code);

    // The window for one record, as the search windows open it (Open: modally).
    static std::unique_ptr<TfrmAtualizarCadClienteSintegra> Prepare(const RegistryWindowSetup& setup,
                                                                    const QString& kind, int code, const QString& uf,
                                                                    const QString& cnpj, QWidget* parent);
    static void Open(const RegistryWindowSetup& setup, const QString& kind, int code, const QString& uf,
                     const QString& cnpj, QWidget* parent);

    // The actions, as the keys and buttons run them.
    void CarregarCaptcha();
    void Pesquisar();
    void Gravar();

    bool busy() const { return worker_ != nullptr; }
    bool differences() const { return differences_; }
    TMDConsultaSintegra& component() { return consulta_; }
    const RegistryRecord* record() const { return record_.get(); }
    RegistryValues editValues() const;

    // The controls, for the tests.
    QComboBox* cbUF = nullptr;
    QLineEdit* edCaptcha = nullptr;
    QLabel* imgCaptcha = nullptr;
    QLabel* lbAtualizarImagem = nullptr;
    QLabel* lbCnpj = nullptr;
    QLineEdit* edNome = nullptr;
    QLineEdit* edIE = nullptr;
    QLineEdit* edRua = nullptr;
    QLineEdit* edNumero = nullptr;
    QLineEdit* edCompl = nullptr;
    QLineEdit* edBairro = nullptr;
    QLineEdit* edCEP = nullptr;
    QLineEdit* edCidade = nullptr;
    QLineEdit* edUF = nullptr;
    QLineEdit* edFone = nullptr;
    QLineEdit* edEmail = nullptr;
    QComboBox* cbRegime = nullptr;  // where the regime is maintained
    QLineEdit* edRegime = nullptr;  // elsewhere: a plain box
    QLineEdit* edStatus = nullptr;
    QPushButton* btPesquisar = nullptr;
    QPushButton* btGravar = nullptr;
    QPushButton* btFechar = nullptr;
    QWidget* overlay = nullptr;
    QLabel* lbOverlay = nullptr;

    // "30140071" -> "30140-071"; any other text unchanged.
    static QString FormatCep(const QString& cep);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Pair;
    void buildScreen();
    QWidget* buildCurrentColumn();
    QWidget* buildRegistryColumn();
    void startWorker(const QString& text, std::function<void()> job, std::function<void(bool, const QString&)> done);
    void showOverlay(const QString& text);
    void hideOverlay();
    void captchaDone(bool ok, const QString& error);
    void queryDone(bool ok, const QString& error, bool found);
    void showCurrent();
    void compareAll();
    void compareOne(const Pair& pair);
    void stopWorker();
    QString caption() const { return QStringLiteral("Atualizar ") + kind_; }

    RegistryWindowSetup setup_;
    TMDConsultaSintegra consulta_;
    std::unique_ptr<RegistryRecord> record_;
    QString kind_;
    QString cnpj_;
    QString captchaUf_; // the UF of the last captcha load
    bool captchaLoaded_ = false;
    bool differences_ = false;
    RegistryWorker* worker_ = nullptr;
    std::vector<Pair> pairs_;
    std::vector<QLabel*> currentValues_;
    QLabel* currentRegime_ = nullptr;
};

// Lets the generic search window's "&Atualizar" open this window for the chosen supplier or
// customer, with the program's settings.
void RegisterRegistryUpdateWindow();
