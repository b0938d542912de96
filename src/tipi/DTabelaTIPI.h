#pragma once

#include "data/ClientDataSet.h"
#include "download/UMDDownloadList.h"
#include "tipi/NcmListBuilder.h"

#include <QObject>
#include <QString>

class Provider;
class SqlConnection;
class SqlQuery;

// What an import did with the lines of the two files.
struct TipiImportReport {
    int inserted = 0;        // new codes from LISTA_NCM.csv
    int listUnreadable = 0;  // lines of LISTA_NCM.csv that are not lines of that file
    int unitsUpdated = 0;    // lines of ncm_un_trib.csv that found their code
    int unitsUnreadable = 0;
    // "3 linhas de LISTA_NCM.csv …"; empty when every line could be read.
    QString unreadableText() const;
};

// The data module of the TIPI/NCM table: sections and items of TABELA_TIPI, their maintenance
// and the refresh from the publisher's files. Progress goes out through the progress signals
// (the window shows it on its bottom bar); messages through the message-box service.
class TdmTabelaTIPI : public QObject {
    Q_OBJECT

public:
    explicit TdmTabelaTIPI(SqlConnection* connection, QObject* parent = nullptr);
    ~TdmTabelaTIPI() override;

    SqlConnection* connection() const { return connection_; }
    ClientDataSet& cdsSecoes() { return cdsSecoes_; }
    ClientDataSet& cdsItens() { return cdsItens_; }
    TMDDownloadList& dwTabelaTipi() { return *dwTabelaTipi_; }

    // Where the files land: <program folder>/tabela_tipi unless set.
    QString Folder() const;
    void setFolder(const QString& folder) { folder_ = folder; }
    // The maker's download folder (ending "/") and the product API's base address.
    void setDownloadUrl(const QString& url);
    void setApiBaseUrl(const QString& url) { apiBaseUrl_ = url; }
    void setApiCredentials(const tipi::ApiNcmCredentials& credentials) { apiCredentials_ = credentials; }
    // Addresses from Parametros.ini [WebServices] (Downloads, ApiProdutos) and the API key and
    // secret from PARAM API_NCM / Credenciais.ini, of the running program's context.
    void ConfigureFromSistema();

    // Filters on the description: the rows whose upper-case DESC_TT contains the text (taken
    // literally: "%" and "_" are no wildcards). Empty: no filter.
    void SetSectionFilter(const QString& text);
    void SetItemFilter(const QString& text);
    const QString& SectionFilter() const { return sectionFilter_; }
    const QString& ItemFilter() const { return itemFilter_; }

    void OpenSections();
    // The items of a section; switches the item filter off.
    void OpenItems(const QString& sectionCode);
    const QString& OpenSection() const { return openSection_; }

    bool InsertItem(const QString& code, const QString& description, const QString& unit);
    void DeleteItem();
    // Writes pending changes of the items (an edited Aliq. RET) at once.
    void ApplyItems();

    // The download run: fetches the four files and imports those that arrived, then reopens the
    // sections. False when a run is going on or no download address is configured (said).
    bool StartDownloadRun();
    bool DownloadRunning() const { return runActive_; }

    // Each in one transaction of its own; the run imports both files in one.
    TipiImportReport ImportNcmList();
    TipiImportReport UpdateTaxUnits();
    // Both files, present in the folder, in one transaction: all or nothing.
    TipiImportReport ImportFiles(bool list, bool taxUnits);

    // Builds LISTA_NCM.csv in the folder from the product API and says where it went.
    void BuildNcmListFile();

signals:
    void progressStarted(const QString& text, int maximum);
    void progressPosition(int position);
    void progressClosed();
    // After the run's import (or its failure): the window restores its buttons.
    void downloadRunFinished(bool ok);

private:
    void configureItemsProvider();
    void openFiltered(SqlQuery& query, ClientDataSet& dataSet, const QString& base, const QString& filter,
                      const QString& order);
    void importList(TipiImportReport& report);
    void importTaxUnits(TipiImportReport& report);
    void itemDone(const TMDDownloadItem& item, const DownloadOutcome& outcome);
    void downloadComplete();
    void finishRun(bool ok);

    SqlConnection* connection_;
    SqlQuery* sqlSecoes_;
    Provider* dspSecoes_;
    ClientDataSet cdsSecoes_;
    SqlQuery* sqlItens_;
    Provider* dspItens_;
    ClientDataSet cdsItens_;
    TMDDownloadList* dwTabelaTipi_;
    QString folder_;
    QString apiBaseUrl_;
    tipi::ApiNcmCredentials apiCredentials_;
    QString sectionFilter_;
    QString itemFilter_;
    QString openSection_;
    bool runActive_ = false;
    int runStep_ = 0;
};

// "%" + the text in upper case with "\", "%" and "_" escaped by "\" + "%", for LIKE … ESCAPE '\'.
QString TipiLikePattern(const QString& text);
