#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

class ClientDataSet;
class Provider;
class SqlConnection;
class SqlQuery;

// The report manager's statements and datasets over REPORTS and REPORTS_ORDENACAO: the
// templates of one screen (cdsRepForm), one template's content (sqlReport), one template row
// for writing (cdsRepUpd), the next template number (sqlNovoCod) and one template's sort
// orders (cdsRepOrd, with the in-memory ORDEM_ORIG). Its queries are bound to a connection by
// the owner (BindDataModule).
class TReportStore : public QObject {
    Q_OBJECT

public:
    struct Content {
        QByteArray file;     // ARQUIVO_RP
        QString order;       // ORDEM_RP
        QString description; // DESCRICAO_RP
    };

    explicit TReportStore(QObject* parent = nullptr);
    ~TReportStore() override;

    ClientDataSet* cdsRepForm() const { return cdsRepForm_; }
    ClientDataSet* cdsRepUpd() const { return cdsRepUpd_; }
    ClientDataSet* cdsRepOrd() const { return cdsRepOrd_; }
    Provider* dspRepUpd() const { return dspRepUpd_; }
    Provider* dspRepOrd() const { return dspRepOrd_; }
    SqlConnection& connection() const;

    // The templates stored for a screen, by description; the number of rows.
    int OpenTemplates(const QString& formName);
    // One template's content by code, or by file name (folder dropped) when the code is 0 or
    // less; nothing when no row matches.
    std::optional<Content> LoadContent(int code, const QString& fileName = {});
    // The template's sort orders into cdsRepOrd (ORDEM_ORIG empty).
    void OpenOrders(int code);
    // The template row for writing (none for code 0: an empty dataset to append to).
    void OpenForUpdate(int code);
    // Next value of generator COD_REPORTS.
    int NextCode();

    // cdsRepFormPADRAO_RPGetText: "1 - Sim", "0 - Não", anything else empty.
    static QString PadraoText(const QVariant& value);

private:
    SqlQuery* sqlRepForm_ = nullptr;
    Provider* dspRepForm_ = nullptr;
    ClientDataSet* cdsRepForm_ = nullptr;
    SqlQuery* sqlReport_ = nullptr;
    SqlQuery* sqlRepUpd_ = nullptr;
    Provider* dspRepUpd_ = nullptr;
    ClientDataSet* cdsRepUpd_ = nullptr;
    SqlQuery* sqlNovoCod_ = nullptr;
    SqlQuery* sqlRepOrd_ = nullptr;
    Provider* dspRepOrd_ = nullptr;
    ClientDataSet* cdsRepOrd_ = nullptr;
};
