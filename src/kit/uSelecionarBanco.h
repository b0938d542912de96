#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

// The company choice at start-up, when the connection server offers several main databases:
// a picture, "Selecione uma empresa", the list of databases (choice only) and two buttons.
// exec() returns 1 for "Entrar" (Enter) and 2 for "Cancelar" (Esc, or closing the window).
class TfrmSelecionarBanco : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSelecionarBanco(QWidget* parent = nullptr);

    QComboBox* cbSelecionarEmpresa() const { return cbSelecionarEmpresa_; }
    QPushButton* btnEntrar() const { return btnEntrar_; }
    QPushButton* btnCancelar() const { return btnCancelar_; }

    void reject() override;

    // The descriptions in order, `selected` preselected; returns the result and the entry chosen.
    static int Choose(const QStringList& descriptions, int& selected);

private:
    QLabel* imgLogo_ = nullptr;
    QComboBox* cbSelecionarEmpresa_ = nullptr;
    QPushButton* btnEntrar_ = nullptr;
    QPushButton* btnCancelar_ = nullptr;
};

// Makes the connection server's company choice show this window; done once at start-up.
void InstallDatabaseSelectionDialog();
