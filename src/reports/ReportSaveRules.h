#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class TReportStore;
class TSistema;

// Storing a designed template (the rules of the report designer's save): an ordinary template
// is overwritten in place; a standard one is never overwritten, so saving it, like "Criar Novo
// Relatório", asks for a description unique among the screen's templates and stores a new
// template with the next COD_REPORTS and a copy of the sort orders. Each save is one transaction:
// a failure stores nothing and is thrown.
class TReportSaver {
public:
    enum class Option { Save, CreateNew, Cancel }; // "Salvar Relatório", "Criar Novo Relatório", "Cancelar"
    // Asks for the new template's description (prefilled); empty = cancelled.
    using AskDescription = std::function<QString(const QString& current)>;

    struct Request {
        Option option = Option::Save;
        int code = 0;                  // the template being designed (a row of cdsRepForm)
        QString formName;              // FORMULARIO_RP of a new template
        QByteArray file;               // the designed template
        QString mainOrder;             // ORDEM_RP
        bool perDataSetOrders = false; // the template sorts per dataset (kind "TD"): cdsRepOrd is stored too
        AskDescription askDescription;
    };

    TReportSaver(TReportStore& store, TSistema& sistema) : store_(store), sistema_(sistema) {}

    // True when the template was stored.
    bool Save(const Request& request);
    // Whether a description is already used by one of the screen's templates (cdsRepForm).
    bool DescriptionTaken(const QString& description) const;
    // CODIGO_RP of the template stored last.
    int StoredCode() const { return storedCode_; }

private:
    void overwrite(const Request& request);
    void createNew(const Request& request, const QString& description);
    QString askUniqueDescription(const Request& request, const QString& current);

    TReportStore& store_;
    TSistema& sistema_;
    int storedCode_ = 0;
};
