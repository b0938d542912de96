#!/usr/bin/python3
"""Serves the files of a folder over HTTP on 127.0.0.1, as a web folder a download list reads,
and the paged NCM listing of an outside product API. Standard library only.

Prints "PORT <n>" once it listens and serves until killed.

  GET  /dw/<name>              the file <root>/<name>, sent as behaviours.json in the root says
                               ({"<name>": "<mode>"}, read on every request; default "length"):
                                 length            with Content-Length
                                 chunked           Transfer-Encoding: chunked
                                 status:<code>     that status, no file
                                 cut               Content-Length of the whole file, half of it sent, closed
                                 trickle:<ms>:<n>  the file in n pieces with ms between them
                                 stall             the headers and a first piece, then nothing
  GET  /requests               JSON list of the requests so far: method, path, headers
  POST /api/v1/produtos/ncm/   {"call": "ListarNCM", "app_key", "app_secret", "param": [{"nPagina",
                               "nRegPorPagina"}]}: one page of --api-records generated codes;
                               a wrong key or secret answers 500 with a fault text
"""
import argparse
import json
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler

import http_peer

ARGS = None
REQUESTS = []
LOCK = threading.Lock()


def api_record(number):
    """The number-th code of the generated listing: every tenth a 4-digit section."""
    chapter = 1 + number // 400
    if number % 10 == 0:
        return {"cCodigo": "%02d%02d" % (chapter, (number // 10) % 100),
                "cDescricao": "Se\u00e7\u00e3o %d -- cal\u00e7ados = couro; n\u00ba %d" % (number, number)}
    return {"cCodigo": "%02d%02d.%02d.%02d" % (chapter, (number // 10) % 100, number % 10, number % 97),
            "cDescricao": "- Item %d: botas de seguran\u00e7a" % number}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self):
        with LOCK:
            REQUESTS.append({"method": self.command, "path": self.path,
                             "headers": [[k, v] for k, v in self.headers.items()]})

    def send_bytes(self, status, body, content_type="text/plain; charset=utf-8"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def behaviour(self, name):
        try:
            with open(os.path.join(ARGS.root, "behaviours.json"), encoding="utf-8") as f:
                return json.load(f).get(name, "length")
        except FileNotFoundError:
            return "length"

    def do_GET(self):
        self.record()
        path = self.path.split("?")[0]
        if path == "/requests":
            with LOCK:
                return self.send_bytes(200, json.dumps(REQUESTS).encode(), "application/json")
        if not path.startswith("/dw/"):
            return self.send_bytes(404, b"not found")
        name = path[len("/dw/"):]
        mode = self.behaviour(name)
        if mode.startswith("status:"):
            return self.send_bytes(int(mode.split(":")[1]), b"status")
        file_path = os.path.join(ARGS.root, name)
        if "/" in name or not os.path.isfile(file_path):
            return self.send_bytes(404, b"not found")
        with open(file_path, "rb") as f:
            data = f.read()
        try:
            self.send_file(mode, data)
        except (BrokenPipeError, ConnectionResetError):
            pass
        return None

    def send_file(self, mode, data):
        self.send_response(200)
        self.send_header("Content-Type", "text/csv")
        if mode == "chunked":
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            step = 4096
            for start in range(0, len(data), step):
                piece = data[start:start + step]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
            return
        self.send_header("Content-Length", str(len(data)))
        if mode == "cut":
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(data[:len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        self.end_headers()
        if mode.startswith("trickle:"):
            _, pause, pieces = mode.split(":")
            pieces = max(1, int(pieces))
            step = max(1, len(data) // pieces + (1 if len(data) % pieces else 0))
            for start in range(0, len(data), step):
                self.wfile.write(data[start:start + step])
                self.wfile.flush()
                time.sleep(int(pause) / 1000.0)
            return
        if mode == "stall":
            self.wfile.write(data[:max(1, len(data) // 10)])
            self.wfile.flush()
            time.sleep(120)  # the client gives up long before
            self.close_connection = True
            return
        self.wfile.write(data)

    def do_POST(self):
        self.record()
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if self.path.split("?")[0] != "/api/v1/produtos/ncm/":
            return self.send_bytes(404, b"not found")
        try:
            request = json.loads(body.decode("utf-8"))
            page = int(request["param"][0]["nPagina"])
            per_page = int(request["param"][0]["nRegPorPagina"])
        except (ValueError, KeyError, IndexError, TypeError):
            return self.send_bytes(400, b'{"faultstring": "pedido invalido"}', "application/json")
        if request.get("call") != "ListarNCM" or request.get("app_key") != ARGS.api_key \
                or request.get("app_secret") != ARGS.api_secret:
            return self.send_bytes(500, b'{"faultstring": "chave de acesso invalida"}', "application/json")
        total = ARGS.api_records
        pages = max(1, (total + per_page - 1) // per_page)
        first = (page - 1) * per_page
        items = [api_record(n) for n in range(first, min(total, first + per_page))]
        if ARGS.api_zero_code and page == 1:
            items.insert(0, {"cCodigo": "0000.00.00", "cDescricao": "sem classifica\u00e7\u00e3o"})
        answer = {"pagina": page, "total_de_paginas": pages, "nTotPaginas": pages,
                  "registros": len(items), "listaNCM": items}
        return self.send_bytes(200, json.dumps(answer).encode("utf-8"), "application/json")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--api-key", default="")
    parser.add_argument("--api-secret", default="")
    parser.add_argument("--api-records", type=int, default=0)
    parser.add_argument("--api-zero-code", action="store_true")
    ARGS = parser.parse_args()
    http_peer.serve(Handler, ARGS.port)


if __name__ == "__main__":
    sys.exit(main())
