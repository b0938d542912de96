#pragma once

#include "access/VersionLog.h"
#include "data/ClientDataSet.h"
#include "kit/UFMdiChild.h"

class DataSetModel;
class QLineEdit;
class QTableView;
class QTextBrowser;
class TMDButton;

// The version log window: the released versions from the maker's service, red where
// above the running program's release, with a description pane and a description filter.
class TfrmLogAtuAplic : public TfMdiChild {
    Q_OBJECT

public:
    // Loads the list at once (LoadVersionLog); a failure throws and no window is shown. The
    // service address is Parametros.ini [WebServices] LogVersoes; the release number is the
    // running program's (FileReleaseNumber).
    TfrmLogAtuAplic(QWidget* owner, const QString& programKey, const QString& formName);
    // For tests and callers that know better: an explicit service address and release number.
    TfrmLogAtuAplic(QWidget* owner, const QString& programKey, const QString& formName, const QString& serviceBaseUrl,
                    int releaseNumber, const QString& extraCaFile = {});
    ~TfrmLogAtuAplic() override;

    void LoadVersionLog(const QString& programKey, const QString& formName);
    void btFiltrarClick();
    void ShowDescription();
    // Sorts cdsLog by the column's field (a click on its title).
    void sortByColumn(int column);

    ClientDataSet& cdsLog() { return cdsLog_; }
    DataSetModel* model() const { return model_; }
    QTableView* dbgLog() const { return dbgLog_; }
    QTextBrowser* descriptionPane() const { return htmlPane_; }
    QLineEdit* edDescAtu() const { return edDescAtu_; }
    int releaseNumber() const { return releaseNumber_; }

private:
    void build();
    void selectCurrentRow();

    QString serviceBaseUrl_;
    QString extraCaFile_;
    int releaseNumber_ = 0;
    ClientDataSet cdsLog_;
    DataSetModel* model_ = nullptr;
    QTableView* dbgLog_ = nullptr;
    QTextBrowser* htmlPane_ = nullptr;
    QLineEdit* edDescAtu_ = nullptr;
    TMDButton* btFiltrar_ = nullptr;
    TMDButton* btFechar_ = nullptr;
};

// Registers the window in the support menu (SupportWindow::ChangeLog, "Log de Alterações").
void RegisterVersionLogWindow();
