#pragma once

#include <QObject>

class DlgDataGrid;
class DlgDateEdit;
class QLineEdit;
class TLoteCxUnitData;
class TMDButton;
class TMDDesignPanel;
class TMDEdit;
class TMDPanelForm;

// The lot search of the lot screen (F2): filters by number, description and dates, the lots
// found, and "Selecionar" to open one of them. Shown modally through its panel form; it starts
// clean at every opening.
class PfPesq : public QObject {
    Q_OBJECT

public:
    static constexpr int DesignWidth = 491;
    static constexpr int DesignHeight = 292;

    // The screen owns it; the panel with the controls lives in the panel form's dialog.
    PfPesq(TLoteCxUnitData& data, QWidget* screen);
    ~PfPesq() override;

    int ShowModal();
    TMDPanelForm* panelForm() const { return pfPesq_; }

signals:
    // A lot was opened from the list (the dialog closes right after).
    void lotSelected();

private:
    void buildPanel(QWidget* screen);
    void pfPesqShow();
    void btPesqClick();
    void btSelecLoteClick();
    void btFecharPesqClick();

    TLoteCxUnitData& data_;
    TMDPanelForm* pfPesq_ = nullptr;
    TMDDesignPanel* panel_ = nullptr;
    TMDEdit* edNumLotePesq_ = nullptr;
    QLineEdit* edDescPesq_ = nullptr;
    DlgDateEdit* dtPesqIni_ = nullptr;
    DlgDateEdit* dtPesqFim_ = nullptr;
    TMDButton* btPesq_ = nullptr;
    DlgDataGrid* dbgPesq_ = nullptr;
    TMDButton* btSelecLote_ = nullptr;
    TMDButton* btFecharPesq_ = nullptr;
};
