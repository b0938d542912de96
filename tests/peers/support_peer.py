#!/usr/bin/python3
"""Stand-in for the maker's support service (requesters and e-mail codes) on 127.0.0.1, for the
tracker tests. Standard library only. Requesters live in the real test tracker: the peer lists
and creates them there with the tracker's administrator key, as the real service does.

Prints "PORT <n>" once it listens. Arguments: --tracker URL --admin-key KEY --salt SALT
--password PASSWORD [--hide LOGIN ...] (accounts the user list leaves out).
Routes:
  GET  /integracao/index.php/redmine/usuario/listar[?name=X]   header Token = daily token
  POST /integracao/index.php/redmine/usuario   form: nome, sobrenome, email, usuario, senha
  GET  /mail/index.php/email/solicitar/codigo?email=&nome=&token=
  GET  /mail/index.php/email/validar/codigo?email=&codigo=
  GET  /peer/codigo?email=         the last code sent to that address (for the tests)
  GET  /peer/pedidos               every request so far: method, path, query, form, token ok
A wrong or missing daily token answers 401; a form without its fields answers 400.
"""
import argparse
import datetime
import hashlib
import json
import random
import threading
import urllib.error
import urllib.parse
import urllib.request
from http.server import BaseHTTPRequestHandler

import http_peer

ARGS = None
CODES = {}
REQUESTS = []
LOCK = threading.Lock()


def daily_token(scope, day=None):
    day = day or datetime.date.today()
    text = "%04d%s%02d%s%02d" % (day.year, scope, day.month, ARGS.salt, day.day)
    return hashlib.md5(text.encode("cp1252", "replace")).hexdigest()


def tracker(method, path, body=None):
    request = urllib.request.Request(ARGS.tracker + path, method=method,
                                     data=json.dumps(body).encode() if body is not None else None)
    request.add_header("X-Redmine-API-Key", ARGS.admin_key)
    request.add_header("Content-Type", "application/json")
    with urllib.request.urlopen(request, timeout=30) as reply:
        data = reply.read()
        return json.loads(data) if data.strip() else {}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, payload):
        body = json.dumps(payload, ensure_ascii=False).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def parts(self):
        url = urllib.parse.urlsplit(self.path)
        query = {k: v[0] for k, v in urllib.parse.parse_qs(url.query, keep_blank_values=True).items()}
        return url.path, query

    def record(self, path, query, form=None, token_ok=None):
        with LOCK:
            REQUESTS.append({"method": self.command, "path": path, "query": query, "form": form,
                             "raw_query": urllib.parse.urlsplit(self.path).query, "token_ok": token_ok})

    def do_GET(self):
        path, query = self.parts()
        if path == "/peer/codigo":
            with LOCK:
                return self.reply(200, {"codigo": CODES.get(query.get("email", ""), "")})
        if path == "/peer/pedidos":
            with LOCK:
                return self.reply(200, {"pedidos": REQUESTS})
        if path == "/integracao/index.php/redmine/usuario/listar":
            ok = self.headers.get("Token") == daily_token("integracao")
            self.record(path, query, token_ok=ok)
            if not ok:
                return self.reply(401, {"message": "token inválido"})
            search = "&name=" + urllib.parse.quote(query["name"]) if "name" in query else ""
            users = []
            offset = 0
            while True:
                page = tracker("GET", "/users.json?status=1&limit=100&offset=%d%s" % (offset, search))
                users += page["users"]
                offset += len(page["users"])
                if not page["users"] or offset >= page["total_count"]:
                    break
            users = [u for u in users if u["login"] not in (ARGS.hide or [])]
            return self.reply(200, {"users": [{"id": u["id"], "login": u["login"], "mail": u.get("mail", ""),
                                               "firstname": u["firstname"], "lastname": u["lastname"]}
                                              for u in users]})
        if path == "/mail/index.php/email/solicitar/codigo":
            email = query.get("email", "")
            ok = query.get("token") == daily_token(email)
            self.record(path, query, token_ok=ok)
            if not ok:
                return self.reply(401, {"success": False, "message": "Token inválido."})
            if "@" not in email:
                return self.reply(200, {"success": False, "message": "Email inválido: " + email})
            code = "%06d" % random.randint(0, 999999)
            with LOCK:
                CODES[email] = code
            return self.reply(200, {"success": True, "message": "Código enviado para " + email})
        if path == "/mail/index.php/email/validar/codigo":
            self.record(path, query)
            email = query.get("email", "")
            with LOCK:
                good = email in CODES and CODES[email] == query.get("codigo", "")
            if good:
                return self.reply(200, {"success": True, "message": "Email validado."})
            return self.reply(200, {"success": False, "message": "Código de validação inválido."})
        self.reply(404, {"message": "not found"})

    def do_POST(self):
        path, query = self.parts()
        length = int(self.headers.get("Content-Length", "0"))
        raw = self.rfile.read(length).decode("utf-8")
        pairs = urllib.parse.parse_qsl(raw, keep_blank_values=True)
        form = dict(pairs)
        ok = self.headers.get("Token") == daily_token("integracao")
        self.record(path, query, form={"fields": [k for k, _ in pairs], **form}, token_ok=ok)
        if path != "/integracao/index.php/redmine/usuario":
            return self.reply(404, {"message": "not found"})
        if not ok:
            return self.reply(401, {"message": "token inválido"})
        if [k for k, _ in pairs] != ["nome", "sobrenome", "email", "usuario", "senha"] or \
                any(not form[k].strip() for k in form) or form["usuario"] != form["email"]:
            return self.reply(400, {"message": "campos inválidos"})
        if form["senha"] != ARGS.password:
            return self.reply(400, {"message": "senha inválida"})
        try:
            created = tracker("POST", "/users.json", {"user": {
                "login": form["usuario"], "firstname": form["nome"], "lastname": form["sobrenome"],
                "mail": form["email"], "password": form["senha"]}})
        except urllib.error.HTTPError as error:
            return self.reply(422, {"message": error.read().decode("utf-8", "replace")})
        return self.reply(201, {"id": created["user"]["id"]})


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--tracker", required=True)
    parser.add_argument("--admin-key", required=True)
    parser.add_argument("--salt", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--hide", action="append")
    ARGS = parser.parse_args()
    http_peer.serve(Handler)


if __name__ == "__main__":
    main()
