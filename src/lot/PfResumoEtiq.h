#pragma once

#include <QObject>

class DlgDataGrid;
class DlgSizeCells;
class TLoteCxUnitData;
class TMDButton;
class TMDDesignPanel;
class TMDPanelForm;

// The box summary of the lot screen (F6): the groups of product, variant and brand above, the
// count per size of the selected group below. It shows what the last BuildSummary left in
// cdsResEtiq / cdsResEtiqGrade.
class PfResumoEtiq : public QObject {
    Q_OBJECT

public:
    static constexpr int DesignWidth = 750;
    static constexpr int DesignHeight = 344;

    PfResumoEtiq(TLoteCxUnitData& data, QWidget* screen);
    ~PfResumoEtiq() override;

    int ShowModal();
    TMDPanelForm* panelForm() const { return pfResumoEtiq_; }

private:
    void buildPanel(QWidget* screen);
    void MDButton1Click();

    TLoteCxUnitData& data_;
    TMDPanelForm* pfResumoEtiq_ = nullptr;
    TMDDesignPanel* panel_ = nullptr;
    DlgDataGrid* dbgResEtiq_ = nullptr;
    DlgSizeCells* dbgResEtiqGrade_ = nullptr;
    TMDButton* MDButton1_ = nullptr;
};
