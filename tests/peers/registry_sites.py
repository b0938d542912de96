#!/usr/bin/python3
"""Stand-ins for the public taxpayer registries (federal CNPJ and CPF services, the state
Sintegra sites of BA, DF, GO, PR and SE, and the maker's placeholder image), on 127.0.0.1 only;
standard library only.

One server answers for every site and tells them apart by the first label of the Host header:
cnpj, cpf, ba, df, go, pr, se and img ("https://ba.localhost:<port>" — curl resolves *.localhost
to the loopback address without asking any resolver). Prints "PORT <n>" once it listens and
serves until killed. With --cert/--key it speaks TLS only.

Each site checks what a browser would send (form fields, Referer, the cookie its first page set,
the token of its first page) and answers as the real page does, by the document asked for:
  11222333000181 / 11.222.333/0001-81   a company found, every field on the page
  34028316000103                        a company found, the page has no phone line
  12ABC34501DE35 / 12.ABC.345/01DE-35   a company with an alphanumeric CNPJ
  12345678909                           a person (CPF service)
  anything else                         the site's "not found" page
The captcha is "K7M2Q" everywhere; another text gives the site's wrong-captcha answer.

GET /_log on any site: JSON list of the requests that site received (method, path, the
Referer and Cookie headers, the form fields); GET /_reset clears every log and delay;
GET /_delay?ms=N makes that site wait N ms before each later answer.
"""
import argparse
import base64
import json
import ssl
import struct
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler

import http_peer
from urllib.parse import parse_qsl

CAPTCHA = "K7M2Q"
LOG = {}
LOCK = threading.Lock()
SESSIONS = {}  # per site: state kept between requests (a real site keeps it in its session)
DELAYS = {}  # per site: milliseconds to wait before answering

JPEG = base64.b64decode(
    "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAA0JCgsKCA0LCgsODg0PEyAVExISEyccHhcgLikxMC4pLSwzOko+MzZGNywtQFdBRkxOUlNSMj5a"
    "YVpQYEpRUk//wAALCAAQADwBAREA/8QAFgABAQEAAAAAAAAAAAAAAAAAAAYF/8QALBAAAAQEAggHAAAAAAAAAAAAAAECAwQFBhESExQWFyE"
    "iQVKhFVRlk6TS4v/aAAgBAQAAPwCxq+o9WJU1HaJpWY+TODMwWulR3vY+nuI7a56D8z8DdpCutZ5q7A+GaLlsG7jz8d7KSVrYS6uwsQAAE1"
    "XdPxdSSVmCgXGG3ERCXTN5RkViSouRHv4iEFsqn3m5b7jn0FLQlFTOm509Gxz8I425DqaImVqM7mpJ80lu4TF6AAA//9k=")


def png(width, height, shade):
    """A grey PNG of the given size, made by hand (no imaging library needed)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes([shade]) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


CAPTCHA_PNG = png(40, 12, 90)
PLACEHOLDER_PNG = png(30, 10, 200)

# The companies the sites know, by bare document.
COMPANIES = {
    "11222333000181": {
        "nome": "CALÇADOS AÇÃO & CIA LTDA", "ie": "062.307.904/0081", "rua": "RUA SÃO JOÃO", "numero": "1234",
        "compl": "SALA 2", "bairro": "CENTRO", "cep": "30140071", "cidade": "BELO HORIZONTE", "uf": "MG",
        "fone": "(31) 3222-4455", "abertura": "01/02/2003", "situacao": "ATIVA", "regime": "NORMAL",
        "email": "contato@acao.example", "phone_line": True,
    },
    "34028316000103": {
        "nome": "SOLADOS PARANÁ LTDA", "ie": "9012345678", "rua": "AVENIDA DAS ARAUCÁRIAS", "numero": "88",
        "compl": "", "bairro": "CIC", "cep": "81.170-000", "cidade": "CURITIBA", "uf": "PR", "fone": "(41) 3333-1111",
        "abertura": "10/10/2010", "situacao": "ATIVA", "regime": "SIMPLES", "email": "vendas@solados.example",
        "phone_line": False,
    },
    "12ABC34501DE35": {
        "nome": "NOVA TRILHA CALÇADOS LTDA", "ie": "798.123.456.110", "rua": "RUA OSCAR FREIRE", "numero": "920",
        "compl": "", "bairro": "JARDIM PAULISTA", "cep": "01426001", "cidade": "SÃO PAULO", "uf": "SP",
        "fone": "(11) 3062-4040", "abertura": "03/08/2026", "situacao": "ATIVA", "regime": "SIMPLES",
        "email": "compras@novatrilha.example", "phone_line": True,
    },
}
PERSONS = {"12345678909": "JOSÉ DA SILVA SAURO"}


def bare(document):
    return "".join(c for c in document.upper() if c.isalnum())


def masked(document):
    d = bare(document)
    return f"{d[0:2]}.{d[2:5]}.{d[5:8]}/{d[8:12]}-{d[12:14]}" if len(d) == 14 else document


def entities(text):
    """Latin letters as named entities, the way the federal pages write them."""
    names = {"Á": "Aacute", "á": "aacute", "Ã": "Atilde", "ã": "atilde", "Â": "Acirc", "â": "acirc",
             "É": "Eacute", "é": "eacute", "Ê": "Ecirc", "Í": "Iacute", "Ó": "Oacute", "Õ": "Otilde",
             "Ô": "Ocirc", "Ú": "Uacute", "Ç": "Ccedil", "ç": "ccedil", "&": "amp"}
    return "".join("&" + names[c] + ";" if c in names else c for c in text)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    # --- plumbing -----------------------------------------------------------------------
    def reply(self, status=200, body=b"", content_type="text/html", headers=()):
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for key, value in headers:
            self.send_header(key, value)
        self.end_headers()
        self.wfile.write(body)

    def html(self, text, charset="utf-8", declare=True, headers=()):
        content_type = "text/html; charset=" + charset if declare else "text/html"
        self.reply(200, text.encode(charset), content_type, headers)

    def redirect(self, location, headers=()):
        self.reply(302, b"", "text/html", [("Location", location), *headers])

    def cookie(self, name):
        for part in (self.headers.get("Cookie") or "").split(";"):
            key, _, value = part.strip().partition("=")
            if key == name:
                return value
        return None

    def referer_is(self, path):
        return (self.headers.get("Referer") or "") == f"{self.base}{path}"

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        host = (self.headers.get("Host") or "").split(":")[0]
        self.site = host.split(".")[0] if host.endswith(".localhost") else ""
        scheme = "https" if isinstance(self.connection, ssl.SSLSocket) else "http"
        self.base = f"{scheme}://{self.headers.get('Host')}"
        path, _, query = self.path.partition("?")
        self.query = dict(parse_qsl(query, keep_blank_values=True))
        self.form = dict(parse_qsl(body.decode("latin-1"), keep_blank_values=True))
        if path == "/_reset":
            with LOCK:
                LOG.clear()
                SESSIONS.clear()
                DELAYS.clear()
            return self.reply(200, b"ok", "text/plain")
        if path == "/_delay":
            with LOCK:
                DELAYS[self.site] = int(self.query.get("ms", "0"))
            return self.reply(200, b"ok", "text/plain")
        if path == "/_log":
            with LOCK:
                return self.reply(200, json.dumps(LOG.get(self.site, [])), "application/json")
        with LOCK:
            LOG.setdefault(self.site, []).append({
                "method": self.command, "path": self.path, "referer": self.headers.get("Referer") or "",
                "cookie": self.headers.get("Cookie") or "", "form": self.form,
                "user_agent": self.headers.get("User-Agent") or "", "accept": self.headers.get("Accept") or "",
            })
            self.session = SESSIONS.setdefault(self.site, {})
            delay = DELAYS.get(self.site, 0)
        if delay:
            time.sleep(delay / 1000.0)
        route = getattr(self, "site_" + self.site, None)
        if route is None or not route(path):
            self.reply(404, b"not found", "text/plain")

    do_GET = handle_any
    do_POST = handle_any

    # --- maker's web server ---------------------------------------------------------------
    def site_img(self, path):
        if path != "/imgs/captcha_padrao.png":
            return False
        self.reply(200, PLACEHOLDER_PNG, "image/png")
        return True

    # --- federal CNPJ service -----------------------------------------------------------
    def site_cnpj(self, path):
        root = "/Servicos/cnpjreva/"
        if path == root + "Cnpjreva_Solicitacao_CS.asp":
            self.html('<html><body><form><img id="imgCaptcha" alt="captcha" '
                      'src="./captcha/gerarCaptcha.asp?tipo=1&amp;k=42"></form></body></html>',
                      headers=[("Set-Cookie", "ASPSESSIONIDCNPJ=s1; path=/")])
        elif path == root + "captcha/gerarCaptcha.asp":
            ok = self.cookie("ASPSESSIONIDCNPJ") == "s1" and self.query == {"tipo": "1", "k": "42"}
            self.reply(200 if ok else 403, CAPTCHA_PNG if ok else b"", "image/png")
        elif path == root + "valida.asp" and self.command == "POST":
            self.session["checked"] = (self.cookie("ASPSESSIONIDCNPJ") == "s1"
                                       and self.form.get("txtTexto_captcha_serpro_gov_br") == CAPTCHA
                                       and self.form.get("origem") == "comprovante"
                                       and self.form.get("submit1") == "Consultar"
                                       and self.form.get("search_type") == "cnpj")
            self.session["cnpj"] = self.form.get("cnpj", "")
            self.html("<html>ok</html>")
        elif path in (root + "Cnpjreva_Vstatus.asp", root + "Cnpjreva_Campos.asp"):
            if not self.referer_is(root + "Cnpjreva_Solicitacao_CS.asp"):
                self.session["checked"] = False
            if path.endswith("Vstatus.asp") and self.query.get("cnpj") != self.session.get("cnpj"):
                self.session["checked"] = False
            self.html("<html>passo</html>")
        elif path == root + "Cnpjreva_Comprovante.asp":
            company = COMPANIES.get(bare(self.session.get("cnpj", "")))
            if not self.session.get("checked") or not self.referer_is(root + "Cnpjreva_Solicitacao_CS.asp"):
                self.html("<html><head><title>Consulta CNPJ</title></head><body>Erro na consulta</body></html>",
                          "iso-8859-1")
            elif company is None:
                self.html("<html><head><title>Comprovante</title></head><body>"
                          "N&atilde;o existe no Cadastro</body></html>", "iso-8859-1")
            else:
                self.html(self.cnpj_card(company), "iso-8859-1")
        else:
            return False
        return True

    def cnpj_card(self, c):
        def field(label, value):
            return f"<td><font>{label}</font><br><b>{entities(value)}</b></td>\r\n"
        cep = c["cep"].replace("-", "")
        cep = f"{cep[0:2]}.{cep[2:5]}-{cep[5:8]}" if len(cep) == 8 else c["cep"]
        phone = field("TELEFONE", c["fone"]) if c["phone_line"] else ""
        return ("<html><head><title>Comprovante de Inscrição e de Situação Cadastral</title></head><body><table>"
                + field("NOME EMPRESARIAL", c["nome"]) + field("DATA DE ABERTURA", c["abertura"])
                + field("LOGRADOURO", c["rua"]) + "<td><font>NÚMERO\r\n</font><b>" + c["numero"] + "</b></td>"
                + field("COMPLEMENTO", c["compl"]) + field("CEP", cep) + field("BAIRRO/DISTRITO", c["bairro"])
                + field("MUNICÍPIO", c["cidade"]) + field("UF", c["uf"])
                + field("ENDEREÇO ELETRÔNICO", c["email"]) + phone
                + "<td><font>DATA DA SITUAÇÃO CADASTRAL</font><b>01/01/2020</b></td>"
                + "<td><font>SITUAÇÃO CADASTRAL\r\n</font><b>" + c["situacao"] + "</b></td>"
                + "</table></body></html>")

    # --- federal CPF service --------------------------------------------------------------
    def site_cpf(self, path):
        root = "/Aplicacoes/ATCTA/CPF/"
        if path == root + "ConsultaPublica.asp":
            self.session["viewstate"] = "VS-" + str(len(LOG.get("cpf", [])))
            self.html("<html><form><input type=hidden id=viewstate name=viewstate value='"
                      + self.session["viewstate"] + "'>"
                      "<img border='0' id='imgcaptcha' alt='' src='" + root + "captcha/gerar.asp?a=1&amp;b=2'><br/>"
                      "</form></html>", headers=[("Set-Cookie", "ASPSESSIONIDCPF=p1; path=/")])
        elif path == root + "captcha/gerar.asp":
            ok = self.cookie("ASPSESSIONIDCPF") == "p1" and self.query == {"a": "1", "b": "2"}
            self.reply(200 if ok else 403, JPEG if ok else b"", "image/jpeg")
        elif path == root + "ConsultaPublicaExibir.asp" and self.command == "POST":
            f = self.form
            if f.get("viewstate") != self.session.get("viewstate") or self.cookie("ASPSESSIONIDCPF") != "p1" \
                    or f.get("captcha") != CAPTCHA or f.get("Enviar") != "Consultar" or "captchaAudio" not in f:
                self.redirect("Error.asp?codigo=captcha")
            elif f.get("txtCPF") in PERSONS:
                self.html("<html><span class='clConteudoDados'>Nome da Pessoa Física: "
                          + PERSONS[f["txtCPF"]] + "</span></html>")
            else:
                self.html("<html><h4> CPF incorreto </h4></html>")
        elif path == root + "Error.asp":
            self.html("<html><div id=\"idMensagemErro\"><span class='tituloFieldset fcr'>"
                      "Os caracteres da imagem não foram preenchidos corretamente.</span></div></html>")
        else:
            return False
        return True

    # --- Bahia ----------------------------------------------------------------------------
    def site_ba(self, path):
        if path == "/Sintegra/Result.asp" and self.command == "POST":
            f = self.form
            ok = f.get("txt_IE") == "" and f.get("EstadoSelecionado") == "da Bahia" \
                and f.get("SiglaEstadoSelecionado") == "BA"
            self.session["cnpj"] = f.get("txt_CNPJ", "") if ok else ""
            self.redirect("resultado.asp?sessao=7")  # relative, as the real site answers
        elif path == "/Sintegra/resultado.asp":
            company = COMPANIES.get(bare(self.session.get("cnpj", "")))
            if company is None:
                # Undeclared UTF-8, as the real site sends it.
                self.html('<html><FONT COLOR="#FF0000"> Contribuinte não encontrado </FONT>'
                          '<FONT COLOR="#FF0000">Verifique o CNPJ</FONT></html>', declare=False)
                return True
            # Markup and labels in Latin-1, the values in UTF-8, undeclared: as the real site sends
            # them (so the values need reading again as UTF-8).
            def v(label, value, start='<FONT face="Verdana" size="1">', end="&nbsp"):
                return (f"<td>{label}</td><td>{start}".encode("latin-1") + value.encode("utf-8")
                        + f"{end}</td>\n".encode("latin-1"))
            c = company
            phone = v("Telefone:", c["fone"], start='<font face="Verdana" size="1">') if c["phone_line"] else b""
            page = (b'<html><form name="frm_EmpresaSocios" method="post"><table>'
                    + v("Inscrição Estadual:", c["ie"]) + v("Razão Social:", c["nome"])
                    + v("Logradouro:", c["rua"]) + v("Número:", c["numero"]) + v("Complemento:", c["compl"])
                    + v("Bairro:", c["bairro"], start="<!--% if x then end if %-->", end="&nbsp;")
                    + v("Município:", c["cidade"])
                    + v('<font size="1" face="Verdana">UF:</font>', c["uf"], end="&nbsp;") + v("CEP:", c["cep"])
                    + phone + v("Endereço Eletrônico:", c["email"])
                    + v("Data de Inclusão da Inscrição Estadual:", c["abertura"], end="&nbsp;")
                    + v("Situação Cadastral Atual", c["situacao"]) + b"</table></form></html>")
            self.reply(200, page, "text/html")
        else:
            return False
        return True

    # --- Distrito Federal -------------------------------------------------------------------
    def site_df(self, path):
        if path == "/area.cfm" and self.query.get("id_area") == "110":
            self.html("<html>Sintegra DF</html>", headers=[("Set-Cookie", "CFID=d1; path=/")])
        elif path == "/aplicacoes/sintegra/consulta.cfm" and self.command == "POST":
            f = self.form
            ok = (f.get("sefp"), f.get("estado"), f.get("identificador")) == ("1", "DF", "2") \
                and self.referer_is("/area.cfm?id_area=110") and self.cookie("CFID") == "d1"
            company = COMPANIES.get(bare(f.get("argumento", ""))) if ok else None
            if company is None:
                self.html('<html><table class="conteudoarea"><tr><td><b>Nenhum contribuinte encontrado.</b>'
                          "</td></tr></table></html>")
            else:
                self.session["company"] = company
                self.html('<html><form name="formSintegra" id="formSintegra" method="post"><table><tr>'
                          '<td align="center" style="cursor:pointer;"><a id="0747123400155" href="#">ver</a>'
                          "</td></tr></table></form></html>")
        elif path == "/aplicacoes/sintegra/detalhamento.cfm" and self.command == "POST":
            c = self.session.get("company")
            if c is None or self.form.get("cCFDF") != "0747123400155":
                self.html('<html><table class="conteudoarea"><tr><td><b>Sessão expirada</b></td></tr></table></html>')
                return True
            one = lambda label, value: f"<tr><td>{label}</td><td>{value}</td></tr>\n"
            three = lambda label, value: f'<tr><td>{label}</td><td colspan="3">{value}</td></tr>\n'
            phone = one("<b>Telefone</b>", c["fone"]) if c["phone_line"] else ""
            self.html("<html><table><tr><td><b>IDENTIFICAÇÃO</b></td></tr>"
                      + one("<b>CF/DF</b>", "07.471.234/001-55") + three("<b>RAZÃO SOCIAL</b>", c["nome"])
                      + three("<b>LOGRADOURO</b>", c["rua"]) + one("<b>NÚMERO</b>", c["numero"])
                      + one("<b>Complemento</b>", c["compl"]) + three("<b>BAIRRO</b>", c["bairro"])
                      + one("<b>MUNICÍPIO</b>", c["cidade"]) + one("<b>UF</b>", c["uf"])
                      + one("<b>CEP</b>", c["cep"]) + phone
                      + three("<b>SITUAÇÃO CADASTRAL</b>", c["situacao"])
                      + three("DATA DESSA SITUAÇÃO CADASTRAL", c["abertura"])
                      + three("<b>REGIME DE APURAÇÃO</b>", c["regime"])
                      + "</table></html>", "iso-8859-1")
        else:
            return False
        return True

    # --- Goiás ------------------------------------------------------------------------------
    def site_go(self, path):
        if path != "/Sintegra/Consulta/consultar.asp" or self.command != "POST":
            return False
        f = self.form
        expected = {"rTipoDoc": "2", "tCCE": "", "tCPF": "", "btCGC": "Consultar",
                    "zion.SystemAction": "consultarSintegra()", "zion.OnSubmited": "",
                    "zion.FormElementPosted": "zionFormID_1", "zionPostMethod": "", "zionRichValidator": "true"}
        ok = all(f.get(k) == v for k, v in expected.items()) and f.get("tDoc") == f.get("tCNPJ") \
            and masked(f.get("tCNPJ", "")) == f.get("tCNPJ")
        company = COMPANIES.get(bare(f.get("tCNPJ", ""))) if ok else None
        if company is None:
            self.html('<html><div style="font:bold 12px Arial, Helvetica, sans-serif; margin-top:50px;">'
                      "Contribuinte não cadastrado&nbsp;</div></html>", "iso-8859-1")
            return True
        c = company
        v = lambda label, value: f'<tr><td>{label}</td><td><span class="label_text">{value}</span></td></tr>\n'
        phone = v("Telefone:", c["fone"]) if c["phone_line"] else ""
        # The charset is only in the page's meta tag.
        self.html('<html><head><meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1"></head>'
                  '<table><tr><td colspan="2" width="100%" class="block_title">Identificação Contribuinte</td></tr>'
                  + v("Inscrição Estadual - CCE :", "10.123.456-7")
                  + v("Nome Empresarial:", c["nome"] + "&NBSP;")
                  + v("Logradouro:", "&nbsp;" + c["rua"]) + v("Número:", c["numero"])
                  + v("Complemento:", c["compl"]) + v("Bairro:", c["bairro"])
                  + v("Município:", c["cidade"] + "&nbsp;") + v("UF:", c["uf"]) + v("CEP:", c["cep"]) + phone
                  + v("Data de Cadastramento:", c["abertura"]) + v("Situação Cadastral Vigente:", c["situacao"])
                  + v("Regime de Apuração:", c["regime"]) + "</table></html>", "iso-8859-1", declare=False)
        return True

    # --- Paraná -----------------------------------------------------------------------------
    def site_pr(self, path):
        if path == "/sintegra/" and self.command == "GET":
            self.html("<html>Sintegra PR</html>", headers=[("Set-Cookie", "CAKEPHP=pr1; path=/")])
        elif path == "/sintegra/captcha" and self.query == {"1.2483513751067221": ""}:
            ok = self.cookie("CAKEPHP") == "pr1"
            self.reply(200 if ok else 403, JPEG if ok else b"", "image/jpeg")
        elif path == "/sintegra/" and self.command == "POST":
            f = self.form
            ok = f.get("_method") == "POST" and f.get("empresa") == "Consultar Empresa" \
                and f.get("data[Sintegra1][Cadicms]") == "" and f.get("data[Sintegra1][CadicmsProdutor]") == " " \
                and f.get("data[Sintegra1][CnpjCpfProdutor]") == "" and self.referer_is("/sintegra/sintegra1") \
                and self.cookie("CAKEPHP") == "pr1"
            if not ok or f.get("data[Sintegra1][CodImage]") != CAPTCHA:
                self.session["error"] = "Código da imagem inválido."
            elif masked(f.get("data[Sintegra1][Cnpj]", "")) != f.get("data[Sintegra1][Cnpj]") \
                    or bare(f.get("data[Sintegra1][Cnpj]", "")) not in COMPANIES:
                self.session["error"] = "CNPJ não cadastrado."
            else:
                self.session["error"] = None
                self.session["company"] = COMPANIES[bare(f["data[Sintegra1][Cnpj]"])]
            self.redirect("/sintegra/sintegra1/consultar")
        elif path == "/sintegra/sintegra1/consultar":
            if self.session.get("error") or "company" not in self.session:
                self.html('<html><table><tr><td class="erro_msg_custom"> '
                          + (self.session.get("error") or "Sessão expirada") + " </td></tr></table></html>")
                return True
            c = self.session["company"]
            cell = lambda label, value, span="": \
                f'<tr><td>{label}</td><td class="form_conteudo"{span}>{value}</td></tr>\n'
            c3, c5 = ' colspan="3"', ' colspan="5"'
            phone = cell("Telefone:", c["fone"], c3) if c["phone_line"] else ""
            self.html('<html><table><tr><td class="form_title">IDENTIFICAÇÃO</td></tr>'
                      + cell("Inscrição Estadual:", c["ie"]) + cell("Nome Empresarial:", c["nome"], c3)
                      + cell("Início das Atividades:", c["abertura"]) + cell("Situação Cadastral:", c["situacao"])
                      + cell("Logradouro:", c["rua"], c5) + cell("Número:", c["numero"])
                      + cell("Complemento:", c["compl"], c3) + cell("Bairro:", c["bairro"], c5)
                      + cell("Município:", c["cidade"], c3) + cell("UF:", c["uf"]) + cell("CEP:", c["cep"])
                      + phone + cell("E-mail:", c["email"], c5) + "</table></html>")
        else:
            return False
        return True

    # --- Sergipe ----------------------------------------------------------------------------
    def site_se(self, path):
        if path == "/SIC/sintegra/index.jsp":
            self.session["trans"] = "T" + str(len(LOG.get("se", [])))
            self.html('<html><form><input type="hidden" name="TransId" value="' + self.session["trans"]
                      + '"></form></html>', headers=[("Set-Cookie", "JSESSIONID=se1; path=/")])
        elif path == "/SIC/sintegra/result.jsp" and self.command == "POST":
            f = self.form
            ok = f.get("AppName") == "SIC" and f.get("TransId") == self.session.get("trans") \
                and f.get("cdPessoaContribuinte") == "" and f.get("dsImagem") == "bucket" \
                and f.get("cdImagem") == "99" and self.cookie("JSESSIONID") == "se1"
            if not ok:
                self.html('<html><font face="Arial" color="#FF0000"><strong> Transação inválida </strong>'
                          "</font></html>")
                return True
            self.session["cnpj"] = f.get("cdCnpj", "")
            self.redirect("/SIC/sintegra/detalhe.jsp")
        elif path == "/SIC/sintegra/detalhe.jsp":
            c = COMPANIES.get(bare(self.session.get("cnpj", "")))
            if c is None:
                self.html('<html><font face="Arial" color="#FF0000">CNPJ não habilitado</font></html>')
                return True
            v = lambda label, value: f'<tr><td>{label}</td><td><font FACE="Arial" size="-1">{value}</font></td></tr>\n'
            phone = v("Telefone:", c["fone"]) if c["phone_line"] else ""
            self.html("<html><table><tr><td><b>IDENTIFICAÇÃO</b></td></tr>"
                      + v("Inscrição Estadual:", "27.123.456-0") + v("Razão Social:", c["nome"])
                      + v("Logradouro:", c["rua"]) + v("Número:", c["numero"]) + v("Complemento:", c["compl"])
                      + v("Bairro:", c["bairro"]) + v("Município:", c["cidade"]) + v("UF:", c["uf"])
                      + v("CEP:", c["cep"]) + phone + v("Situação Cadastral:", c["abertura"])
                      + v("Cadastral Vigente:", c["situacao"]) + "</table></html>", "iso-8859-1")
        else:
            return False
        return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    http_peer.serve(Handler, args.port, args.cert, args.key)
    return 0


if __name__ == "__main__":
    sys.exit(main())
