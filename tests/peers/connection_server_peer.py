#!/usr/bin/python3
"""A stand-in for the suite's connection server on 127.0.0.1; standard library only.

Prints "PORT <n>" once it listens (port 0 = any free port) and serves until killed.

GET /services/rest/TAccessMethods/ListDatabases answers the list of companies read from --list
(a JSON array of company objects, each with "bancos"). By default the answer is encoded as the
client expects: start index into the key table (int32 little-endian), length n of the text
(int32 little-endian), then a zlib stream of the text XORed byte by byte with the key table
from the start index on (wrapping after 4095).

Switches for the faults a client must survive (--mode):
  encoded        the encoded list (default)
  plain          the JSON text as it is
  bad-index      start index 4096 (outside the table)
  negative-length  a negative text length
  truncated      the zlib stream cut in half
  long-length    a length larger than what the stream gives
  bomb           a stream inflating to 64 MiB of zeros, announced as such
  not-json       an encoded text that is not JSON
  redirect       302 to --redirect-to
  silent         listen but never accept nor answer (a server that hangs)
--user/--password: answer 401 unless Basic credentials match. --delay-ms: wait before answering.
--encoding: how the text is written (utf-8, or cp1252 as older servers do).
GET /last-request: JSON of the last list request (path, whether it carried credentials).
"""
import argparse
import base64
import json
import os
import socket
import struct
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler

import http_peer

LIST_PATH = "/services/rest/TAccessMethods/ListDatabases"
TABLE_SIZE = 4096
ARGS = None
TABLE = b""
LAST = {}
LOCK = threading.Lock()


def xor(text, start):
    return bytes(b ^ TABLE[(start + k) % TABLE_SIZE] for k, b in enumerate(text))


def encoded(text, start, length=None):
    return struct.pack("<ii", start, len(text) if length is None else length) + zlib.compress(xor(text, start))


def bomb():
    size = 64 * 1024 * 1024
    compressor = zlib.compressobj(9)
    chunk = bytes(1024 * 1024)
    stream = b"".join(compressor.compress(chunk) for _ in range(size // len(chunk))) + compressor.flush()
    return struct.pack("<ii", 0, size) + stream


def list_text():
    with open(ARGS.list, encoding="utf-8") as f:
        companies = json.load(f)
    return json.dumps(companies, ensure_ascii=False).encode(ARGS.encoding)


def body_for_mode():
    start = ARGS.start
    mode = ARGS.mode
    if mode == "plain":
        return list_text()
    if mode == "bad-index":
        return struct.pack("<ii", TABLE_SIZE, 10) + zlib.compress(b"x" * 10)
    if mode == "negative-length":
        return encoded(list_text(), start, -5)
    if mode == "truncated":
        full = encoded(list_text(), start)
        return full[: 8 + (len(full) - 8) // 2]
    if mode == "long-length":
        text = list_text()
        return encoded(text, start, len(text) + 100)
    if mode == "bomb":
        return bomb()
    if mode == "not-json":
        return encoded(b"<html><body>Servidor em manuten\xe7\xe3o</body></html>", start)
    return encoded(list_text(), start)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, status, body, content_type="application/octet-stream", extra=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for key, value in extra or []:
            self.send_header(key, value)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path.split("?")[0]
        if path == "/last-request":
            with LOCK:
                return self.send_body(200, json.dumps(LAST).encode(), "application/json")
        if path != LIST_PATH:
            return self.send_body(404, b"not found", "text/plain")
        with LOCK:
            LAST.clear()
            LAST.update({"path": self.path, "authorization": bool(self.headers.get("Authorization"))})
        if ARGS.delay_ms:
            time.sleep(ARGS.delay_ms / 1000.0)
        if ARGS.user is not None:
            expected = "Basic " + base64.b64encode(("%s:%s" % (ARGS.user, ARGS.password or "")).encode()).decode()
            if self.headers.get("Authorization") != expected:
                return self.send_body(401, b"denied", "text/plain", [("WWW-Authenticate", 'Basic realm="zvk"')])
        if ARGS.mode == "redirect":
            return self.send_body(302, b"", "text/plain", [("Location", ARGS.redirect_to)])
        try:
            body = body_for_mode()
        except (OSError, ValueError) as error:
            return self.send_body(500, str(error).encode(), "text/plain")
        content_type = "application/json; charset=utf-8" if ARGS.mode == "plain" else "application/octet-stream"
        return self.send_body(200, body, content_type)


def serve_silently():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", ARGS.port))
    listener.listen(16)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    while True:
        time.sleep(3600)


def main():
    global ARGS, TABLE
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--list")
    parser.add_argument("--key-table")
    parser.add_argument("--mode", default="encoded")
    parser.add_argument("--start", type=int, default=-1)
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--delay-ms", type=int, default=0)
    parser.add_argument("--encoding", default="utf-8")
    parser.add_argument("--redirect-to")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    ARGS = parser.parse_args()
    if ARGS.start < 0:
        ARGS.start = int.from_bytes(os.urandom(2), "little") % TABLE_SIZE
    if ARGS.key_table:
        with open(ARGS.key_table, "rb") as f:
            TABLE = f.read()
        if len(TABLE) != TABLE_SIZE:
            sys.exit("the key table must have 4096 bytes")
    if ARGS.mode == "silent":
        return serve_silently()
    http_peer.serve(Handler, ARGS.port, ARGS.cert, ARGS.key)


if __name__ == "__main__":
    sys.exit(main())
