#pragma once

#include <QObject>
#include <functional>

class QLineEdit;
class TMDButton;
class TMDDesignPanel;
class TMDPanelForm;

// The "Novo NCM" dialog of the TIPI window: the section's code, the four digits that complete
// it, the description and the tax unit. "OK" hands them to the accept function, which answers
// whether the item was stored (the dialog then closes).
class PfNovoNcm : public QObject {
    Q_OBJECT

public:
    using Accept = std::function<bool(const QString& code, const QString& description, const QString& unit)>;
    PfNovoNcm(QWidget* screen, Accept accept);
    ~PfNovoNcm() override;

    // Empties "Novo NCM" and "Descrição" and shows the dialog modally for the section.
    int Execute(const QString& sectionCode);

    TMDPanelForm* panelForm() const { return pfNovoNcm_; }
    QLineEdit* edSecao() const { return edSecao_; }
    QLineEdit* edNovoNcm() const { return edNovoNcm_; }
    QLineEdit* edDescricao() const { return edDescricao_; }
    QLineEdit* edUnTrib() const { return edUnTrib_; }
    TMDButton* btnOk() const { return btnOk_; }
    TMDButton* btnFechar() const { return btnFechar_; }

    void btnOkClick();

private:
    TMDDesignPanel* panel_;
    TMDPanelForm* pfNovoNcm_;
    Accept accept_;
    QLineEdit* edSecao_;
    QLineEdit* edNovoNcm_;
    QLineEdit* edDescricao_;
    QLineEdit* edUnTrib_;
    TMDButton* btnOk_;
    TMDButton* btnFechar_;
};
