#pragma once

#include "net/HttpTypes.h"
#include "registry/HtmlText.h"
#include "registry/TConsulta.h"

#include <QImage>
#include <QString>

class HttpClient;
class TMDConsultaSintegra;

namespace qv::registry {

// The requests of one source: its base address, the Referer, and the choice whether an error
// is swallowed (as the registries' flows demand for some steps) or ends the operation.
class Session {
public:
    Session(HttpClient& http, QString base) : http_(http), base_(std::move(base)) {}

    QString url(const QString& path) const { return base_ + path; }
    Page get(const QString& path, const QString& refererPath = {});
    Page post(const QString& path, const HttpFormFields& fields, const QString& refererPath = {});
    // Errors swallowed (the page is then empty), except a cancel.
    Page getQuietly(const QString& path, const QString& refererPath = {});
    Page postQuietly(const QString& path, const HttpFormFields& fields, const QString& refererPath = {});
    // A picture of the site; throws when the answer is not one.
    QImage image(const QString& path);

private:
    void setReferer(const QString& refererPath);
    HttpClient& http_;
    QString base_;
};

// The value after a field's label: ExtrairEntre(page, start, <where the label is>, end), empty
// when the label is not on the page.
QString fieldAfter(const QString& page, const QString& label, const QString& start, const QString& end);

// Each source's query; they fill Resultado on success and return true, or add their error
// texts to Mensagens and return false.
bool consultarFederal(TMDConsultaSintegra& c, Session& s, const QString& cnpj, const QString& captcha);
bool consultarCpf(TMDConsultaSintegra& c, Session& s, const QString& cpf, const QString& captcha);
bool consultarBA(TMDConsultaSintegra& c, Session& s, const QString& cnpj);
bool consultarDF(TMDConsultaSintegra& c, Session& s, const QString& cnpj);
bool consultarGO(TMDConsultaSintegra& c, Session& s, const QString& cnpj);
bool consultarPR(TMDConsultaSintegra& c, Session& s, const QString& cnpj, const QString& captcha);
bool consultarSE(TMDConsultaSintegra& c, Session& s, const QString& cnpj);

QImage captchaFederal(Session& s);
QImage captchaCpf(TMDConsultaSintegra& c, Session& s);
QImage captchaPR(Session& s);

} // namespace qv::registry
