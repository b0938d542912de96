#pragma once

#include "kit/UFMdiChild.h"

#include <Qt>

class DlgDataGrid;
class LotStation;
class PfPesq;
class PfResumoEtiq;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TLoteCxUnitData;
class TMDButton;
class TMDEdit;
class TSistema;

// The unit-box lot window: the program's one working window. It shows the open lot, takes
// the scanner's codes in the barcode field and maps F2..F8 to its buttons; the work itself is
// TLoteCxUnitData's.
class TfrmLoteCxUnit : public TfMdiChild {
    Q_OBJECT

public:
    // Works on the program's system context.
    TfrmLoteCxUnit(QWidget* owner, const QString& caminhoTela);
    // Works on the given system context (a test's, for one).
    TfrmLoteCxUnit(QWidget* owner, const QString& caminhoTela, TSistema& sistema);
    ~TfrmLoteCxUnit() override;

    TLoteCxUnitData& lotData() const { return *data_; }
    PfPesq* pfPesq() const { return pfPesq_; }
    PfResumoEtiq* pfResumoEtiq() const { return pfResumoEtiq_; }
    LotStation& station() const { return *station_; }

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Only the barcode field is a tab stop: Tab (and Enter in the description) lead back there.
    bool focusNextPrevChild(bool next) override;

private:
    void buildScreen();
    QWidget* buildTopBand();
    QWidget* buildBarcodeBand();
    QWidget* buildMiddle();
    QWidget* buildBottomBand();
    TMDButton* makeButton(const QString& caption, const QString& action, const char* name, QWidget* parent);
    void connectHandlers();

    void edCodBarKeyPress(int& key, Qt::KeyboardModifiers modifiers);
    // The road of one read: a command barcode, or a box code for the lot.
    void scanText(const QString& text);
    // F2..F8 press their buttons, whatever modifiers are held; true when the key was one of them.
    bool FormKeyDown(int key);
    QPushButton* buttonForKey(int key) const;
    void btnPesquisarClick();
    void btnNovoClick();
    void btnGravarClick();
    void btnExcluirClick();
    void btResumoClick();
    void btnImpClick();
    void btnFecharClick();

    void UpdateBoxCount();
    void showLot();
    void showScanMessage();
    void edDescricaoEdited(const QString& text);

    TLoteCxUnitData* data_ = nullptr;
    PfPesq* pfPesq_ = nullptr;
    PfResumoEtiq* pfResumoEtiq_ = nullptr;
    LotStation* station_ = nullptr;

    QLineEdit* edNumLote_ = nullptr;
    QLineEdit* edDataLote_ = nullptr;
    QLineEdit* edDescricao_ = nullptr;
    TMDButton* btnPesquisar_ = nullptr;
    TMDButton* btnNovo_ = nullptr;
    TMDButton* btnGravar_ = nullptr;
    TMDEdit* edCodBar_ = nullptr;
    TMDButton* btnExcluir_ = nullptr;
    DlgDataGrid* dbgLoteCxUnitItens_ = nullptr;
    DlgDataGrid* dbgCodAtu_ = nullptr;
    QPlainTextEdit* edMensagem_ = nullptr;
    TMDButton* btResumo_ = nullptr;
    TMDButton* btnImp_ = nullptr;
    QLineEdit* edTotCaixas_ = nullptr;
    TMDButton* btnFechar_ = nullptr;
};
