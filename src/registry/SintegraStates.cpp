// The state Sintegra sites: each sends its requests, then reads the fields by their labels, or
// collects the site's error texts.
#include "registry/SintegraSession.h"
#include "registry/uMDConsultaSintegra.h"
#include "utils/CpfCnpj.h"

#include <QRegularExpression>

namespace qv::registry {

namespace {

// Every text between the markers, in page order, URL-decoded and trimmed; empty ones dropped.
QStringList allBetween(const QString& page, const QString& start, const QString& end) {
    QStringList out;
    qsizetype from = 0;
    while (true) {
        const qsizetype s = page.indexOf(start, from);
        if (s < 0)
            break;
        // A start marker with no end marker after it ends the scan; the texts found before it are
        // kept.
        const qsizetype e = page.indexOf(end, s + start.size());
        if (e < 0)
            break;
        const QString text = urlDecoded(page.mid(s + start.size(), e - s - start.size())).trimmed();
        if (!text.isEmpty())
            out << text;
        // The search resumes past the end marker, so the same pair is not matched again and pairs
        // never overlap.
        from = e + end.size();
    }
    return out;
}

// A blank text adds no message, including the empty result of an extraction that found nothing.
void addError(TMDConsultaSintegra& c, const QString& text) {
    const QString t = urlDecoded(text).trimmed();
    if (!t.isEmpty())
        c.Mensagens << t;
}

} // namespace

// --- BA ------------------------------------------------------------------------------------------

bool consultarBA(TMDConsultaSintegra& c, Session& s, const QString& cnpj) {
    // The site answers the form with a redirect (a relative target under /Sintegra/); the
    // client follows it, so the page here is the target's.
    const Page page = s.postQuietly("/Sintegra/Result.asp", {{"txt_CNPJ", cnpj},
                                                             {"txt_IE", ""},
                                                             {"EstadoSelecionado", "da Bahia"},
                                                             {"SiglaEstadoSelecionado", "BA"}});
    // postQuietly swallowed an error and left the page empty, so the query fails without adding a
    // message.
    if (page.empty())
        return false;
    // Without the company form the answer is an error page. Its red FONT texts become the
    // messages, each re-read as UTF-8 where its bytes allow.
    if (!page.text.contains(QStringLiteral("<form name=\"frm_EmpresaSocios\" method=\"post\">"))) {
        for (const QString& e : allBetween(page.text, "<FONT COLOR=\"#FF0000\">", "</FONT>"))
            c.Mensagens << utf8Value(e, page);
        return false;
    }
    // Fields are read from the entity-decoded text, so labels the page writes with entities match
    // the plain labels below.
    const QString text = DecodificarHtml(page.text);
    const QString verdana = QStringLiteral("<FONT face=\"Verdana\" size=\"1\">");
    // By default the value starts after the Verdana FONT tag and ends at "&nbsp" without a
    // semicolon. That marker survives decoding, because &nbsp; is not among the decoded entities.
    auto v = [&](const QString& label, const QString& start = {}, const QString& end = QStringLiteral("&nbsp")) {
        return fieldAfter(text, label, start.isEmpty() ? verdana : start, end);
    };
    // u re-reads a value whose bytes are UTF-8 under another declared charset. CEP and
    // DataInscricao are taken without it.
    auto u = [&](const QString& value) { return utf8Value(value, page); };
    TConsulta& r = c.Resultado;
    r.clear();
    r.CEP = v("CEP:");
    r.Municipio = u(v("Município:"));
    r.UF = u(v("<font size=\"1\" face=\"Verdana\">UF:"));
    // Bairro's value follows the text "end if %-->" rather than the Verdana tag.
    r.Bairro = u(v("Bairro:", "end if %-->"));
    r.Logradouro = u(v("Logradouro:"));
    r.Numero = u(v("Número:"));
    r.Complemento = u(v("Complemento:"));
    r.Telefone = u(v("Telefone:", "<font face=\"Verdana\" size=\"1\">"));
    // Here the end marker includes the semicolon.
    r.DataInscricao = v("da Inscrição Estadual:", {}, "&nbsp;");
    r.RazaoSocial = u(v("Razão"));
    r.InscricaoEstadual = u(v("Inscrição Estadual:"));
    r.Situacao = u(v("Situação Cadastral Atual"));
    r.Email = u(v("Eletrônico:"));
    return true;
}

// --- DF ------------------------------------------------------------------------------------------

bool consultarDF(TMDConsultaSintegra& c, Session& s, const QString& cnpj) {
    const QString first = QStringLiteral("/area.cfm?id_area=110");
    // The answer to this page is discarded. Its path is sent as the Referer of the query that
    // follows.
    s.get(first);
    Page page = s.post("/aplicacoes/sintegra/consulta.cfm",
                       {{"sefp", "1"}, {"estado", "DF"}, {"identificador", "2"}, {"argumento", cnpj}}, first);
    // A selection form means the site listed matches instead of one company. The id of the first
    // clickable row is posted to fetch that company's details.
    if (page.text.contains(QStringLiteral("<form name=\"formSintegra\" id=\"formSintegra\""))) {
        const QString id = fieldAfter(page.text, "<td align=\"center\" style=\"cursor:pointer;\">", "id=\"", "\"");
        page = s.post("/aplicacoes/sintegra/detalhamento.cfm", {{"cCFDF", id}});
    }
    const QString text = DecodificarHtml(page.text);
    // Without the IDENTIFICAÇÃO heading, the first bold text of the content table is taken as the
    // error.
    if (!text.contains(QStringLiteral("<b>IDENTIFICAÇÃO</b>"))) {
        addError(c, fieldAfter(text, "<table class=\"conteudoarea\">", "<b>", "</b>"));
        return false;
    }
    const QString td = QStringLiteral("<td>");
    const QString td3 = QStringLiteral("<td colspan=\"3\">");
    // The td values span one column and the td3 values three; all of them end at </td>.
    auto v = [&](const QString& label, const QString& start) { return fieldAfter(text, label, start, "</td>"); };
    auto u = [&](const QString& value) { return utf8Value(value, page); };
    TConsulta& r = c.Resultado;
    r.clear();
    r.CEP = v("<b>CEP</b>", td);
    r.Municipio = u(v("<b>MUNICÍPIO</b>", td));
    r.UF = v("<b>UF</b>", td);
    r.Bairro = u(v("<b>BAIRRO</b>", td3));
    r.Logradouro = u(v("<b>LOGRADOURO</b>", td3));
    r.Numero = v("<b>NÚMERO</b>", td);
    r.Complemento = v("<b>Complemento</b>", td);
    r.Telefone = v("<b>Telefone</b>", td);
    r.DataInscricao = v("DATA DESSA SITUAÇÃO CADASTRAL", td3);
    r.RazaoSocial = u(v("<b>RAZÃO SOCIAL</b>", td3));
    r.InscricaoEstadual = v("<b>CF/DF</b>", td);
    r.Situacao = v("<b>SITUAÇÃO CADASTRAL</b>", td3);
    r.RegimeApuracao = v("<b>REGIME DE APURAÇÃO</b>", td3);
    return true;
}

// --- GO ------------------------------------------------------------------------------------------

bool consultarGO(TMDConsultaSintegra& c, Session& s, const QString& cnpj) {
    // The result of formataCGCCPF is sent twice, as tDoc and as tCNPJ.
    const QString masked = formataCGCCPF(cnpj);
    const Page page = s.post("/Sintegra/Consulta/consultar.asp", {{"rTipoDoc", "2"},
                                                                  {"tDoc", masked},
                                                                  {"tCCE", ""},
                                                                  {"tCNPJ", masked},
                                                                  {"tCPF", ""},
                                                                  {"btCGC", "Consultar"},
                                                                  {"zion.SystemAction", "consultarSintegra()"},
                                                                  {"zion.OnSubmited", ""},
                                                                  {"zion.FormElementPosted", "zionFormID_1"},
                                                                  {"zionPostMethod", ""},
                                                                  {"zionRichValidator", "true"}});
    const QString text = DecodificarHtml(page.text);
    // &nbsp; survives DecodificarHtml, so it is stripped here, in any letter case, from the error
    // and from the values that carry it.
    static const QRegularExpression nbsp(QStringLiteral("&nbsp;"), QRegularExpression::CaseInsensitiveOption);
    if (!text.contains(
            QStringLiteral("<td colspan=\"2\" width=\"100%\" class=\"block_title\">Identificação Contribuinte</td>"))) {
        QString error = ExtrairEntre(
            text, "<div style=\"font:bold 12px Arial, Helvetica, sans-serif; margin-top:50px;\">", 0, "</div>");
        // An empty error block adds no message, so the query can fail with none.
        addError(c, error.remove(nbsp));
        return false;
    }
    auto v = [&](const QString& label) { return fieldAfter(text, label, "<span class=\"label_text\">", "</span>"); };
    TConsulta& r = c.Resultado;
    r.clear();
    r.CEP = v("CEP:");
    r.Municipio = v("Município:").remove(nbsp).trimmed();
    r.UF = v("UF:");
    r.Bairro = v("Bairro:");
    r.Logradouro = v("Logradouro:").remove(nbsp).trimmed();
    r.Numero = v("Número:");
    r.Complemento = v("Complemento:");
    r.Telefone = v("Telefone:");
    r.DataInscricao = v("Data de Cadastramento:");
    r.RazaoSocial = v("Nome Empresarial:").remove(nbsp).trimmed();
    r.InscricaoEstadual = v("Inscrição Estadual - CCE :");
    r.Situacao = v("Situação Cadastral Vigente:");
    r.RegimeApuracao = v("Regime de Apuração:");
    return true;
}

// --- PR ------------------------------------------------------------------------------------------

QImage captchaPR(Session& s) {
    // The Sintegra page is requested before the captcha image.
    s.get("/sintegra/");
    return s.image("/sintegra/captcha?1.2483513751067221");
}

bool consultarPR(TMDConsultaSintegra& c, Session& s, const QString& cnpj, const QString& captcha) {
    // Checked before any request, so an empty CNPJ sends nothing to the site.
    if (cnpj.isEmpty()) {
        c.Mensagens << QStringLiteral("CNPJ não preenchido.");
        return false;
    }
    // The form is answered with a redirect, which the client follows.
    const Page page = s.postQuietly("/sintegra/", {{"_method", "POST"},
                                                   {"data[Sintegra1][CodImage]", captcha},
                                                   {"data[Sintegra1][Cnpj]", formataCGCCPF(cnpj)},
                                                   {"empresa", "Consultar Empresa"},
                                                   {"data[Sintegra1][Cadicms]", ""},
                                                   {"data[Sintegra1][CadicmsProdutor]", " "},
                                                   {"data[Sintegra1][CnpjCpfProdutor]", ""}},
                                    "/sintegra/sintegra1");
    // A swallowed error gives an empty page, which then fails the IDENTIFICAÇÃO check and adds no
    // message.
    const QString text = DecodificarHtml(page.text);
    if (!text.contains(QStringLiteral("<td class=\"form_title\">IDENTIFICAÇÃO</td>"))) {
        // Every non-empty error cell becomes a message, URL-decoded and trimmed by allBetween.
        for (const QString& e : allBetween(text, "<td class=\"erro_msg_custom\">", "</td>"))
            c.Mensagens << e;
        return false;
    }
    // The value cells differ only by colspan, and each label below is paired with the span its
    // value cell uses.
    const QString c1 = QStringLiteral("<td class=\"form_conteudo\">");
    const QString c3 = QStringLiteral("<td class=\"form_conteudo\" colspan=\"3\">");
    const QString c5 = QStringLiteral("<td class=\"form_conteudo\" colspan=\"5\">");
    auto v = [&](const QString& label, const QString& start) { return fieldAfter(text, label, start, "</td>"); };
    TConsulta& r = c.Resultado;
    r.clear();
    r.CEP = v("CEP:", c1);
    r.Municipio = v("Município:", c3);
    r.UF = v("UF:", c1);
    r.Bairro = v("Bairro:", c5);
    r.Logradouro = v("Logradouro:", c5);
    r.Numero = v("Número:", c1);
    r.Complemento = v("Complemento:", c3);
    r.Telefone = v("Telefone:", c3);
    r.DataInscricao = v("Início das Atividades:", c1);
    r.RazaoSocial = v("Nome Empresarial:", c3);
    r.InscricaoEstadual = v("Inscrição Estadual:", c1);
    r.Situacao = v("Situação Cadastral:", c1);
    r.Email = v("E-mail:", c5);
    return true;
}

// --- SE ------------------------------------------------------------------------------------------

bool consultarSE(TMDConsultaSintegra& c, Session& s, const QString& cnpj) {
    const Page first = s.get("/SIC/sintegra/index.jsp");
    // The hidden TransId of the form page is sent back with the query. It is empty when the page
    // does not have one.
    c.transId = fieldAfter(first.text, "<input type=\"hidden\" name=\"TransId\"", "value=\"", "\">");
    HttpFormFields fields = {{"AppName", "SIC"},           {"TransId", c.transId}, {"cdCnpj", cnpj},
                             {"cdPessoaContribuinte", ""}, {"dsImagem", "bucket"}, {"cdImagem", "99"}};
    c.transId.clear();
    // A found company is shown on the page the form redirects to, which the client follows.
    const Page page = s.postQuietly("/SIC/sintegra/result.jsp", fields);
    // Whether the answer came from another address decides which error marker applies. Staying on
    // result.jsp means the site answered in place, with the error inside a strong tag.
    const bool redirected = !page.effectiveUrl.endsWith(QStringLiteral("/SIC/sintegra/result.jsp"));
    const QString text = DecodificarHtml(page.text);
    if (!redirected || !text.contains(QStringLiteral("<b>IDENTIFICAÇÃO</b>"))) {
        addError(c, redirected ? ExtrairEntre(text, "<font face=\"Arial\" color=\"#FF0000\">", 0, "</font>")
                               : ExtrairEntre(text, "<font face=\"Arial\" color=\"#FF0000\"><strong>", 0, "</strong>"));
        return false;
    }
    auto v = [&](const QString& label) { return fieldAfter(text, label, "<font FACE=\"Arial\" size=\"-1\">", "</font>"); };
    TConsulta& r = c.Resultado;
    r.clear();
    r.CEP = v("CEP:");
    r.Municipio = v("Município:");
    r.UF = v("UF:");
    r.Bairro = v("Bairro:");
    r.Logradouro = v("Logradouro:");
    r.Numero = v("Número:");
    r.Complemento = v("Complemento:");
    r.Telefone = v("Telefone:");
    r.DataInscricao = v("Situação Cadastral:");
    r.RazaoSocial = v("Razão Social:");
    r.InscricaoEstadual = v("Inscrição Estadual:");
    r.Situacao = v("Cadastral Vigente:");
    return true;
}

} // namespace qv::registry
