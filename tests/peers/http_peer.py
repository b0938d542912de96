#!/usr/bin/python3
"""A small HTTP(S) server on 127.0.0.1 for the tests; standard library only.

Prints "PORT <n>" on its first line once it listens (port 0 = any free port) and serves until
killed. Routes:
  /status/<code>            answer with that status
  /slow/<ms>                wait, then 200
  /drip/<bytes>/<chunks>/<ms>  the body in chunks with a pause between them
  /big/<bytes>              a body of that size (bytes 0..250 repeated), with Content-Length
  /echo                     JSON: method, path, headers, body (text)
  /redirect/<n>             302 to /redirect/<n-1>; /redirect/0 answers "arrived"
  /goto?to=<url>            302 to that URL (another peer, another scheme)
  /cookie/set, /cookie/get  sets a session cookie; echoes the Cookie header
  /auth                     Basic quorvel:segredo, 401 otherwise
  /last-request             JSON of the request before this one
  "GET http://host/path"    served as /path (the peer acts as a forward proxy); "proxied" in /echo
  any path in --replies     the reply given there: {"path": {"status": 200, "body": "...",
                            "content_type": "...", "delay_ms": 0}}
"""
import argparse
import base64
import json
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

REPLIES = {}
LAST = {}
LOCK = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, status, body, content_type="text/plain; charset=utf-8", extra=None):
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for key, value in (extra or []):
            self.send_header(key, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def handle_any(self):
        body = self.read_body()
        proxied = self.path.startswith("http://")
        if proxied:  # a forward-proxy request: "GET http://host:port/path"
            self.path = "/" + self.path.split("/", 3)[3] if self.path.count("/") >= 3 else "/"
        path = self.path.split("?")[0]
        parts = [p for p in path.split("/") if p]
        record = {
            "method": self.command,
            "path": self.path,
            "headers": {k: v for k, v in self.headers.items()},
            "body": body.decode("utf-8", "replace"),
            "proxied": proxied,
        }
        if path != "/last-request":
            with LOCK:
                LAST.clear()
                LAST.update(record)
        if path in REPLIES:
            reply = REPLIES[path]
            time.sleep(reply.get("delay_ms", 0) / 1000.0)
            return self.send_body(reply.get("status", 200), reply.get("body", ""),
                                  reply.get("content_type", "application/json; charset=utf-8"))
        if path == "/last-request":
            with LOCK:
                return self.send_body(200, json.dumps(LAST), "application/json")
        if parts[:1] == ["status"] and len(parts) == 2:
            return self.send_body(int(parts[1]), "status " + parts[1])
        if parts[:1] == ["slow"] and len(parts) == 2:
            time.sleep(int(parts[1]) / 1000.0)
            return self.send_body(200, "slow")
        if parts[:1] == ["big"] and len(parts) == 2:
            size = int(parts[1])
            pattern = bytes(range(251))
            data = (pattern * (size // 251 + 1))[:size]
            return self.send_body(200, data, "application/octet-stream")
        if parts[:1] == ["drip"] and len(parts) == 4:
            size, chunks, pause = int(parts[1]), int(parts[2]), int(parts[3])
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            step = max(1, size // chunks)
            sent = 0
            try:
                while sent < size:
                    piece = min(step, size - sent)
                    self.wfile.write(b"d" * piece)
                    self.wfile.flush()
                    sent += piece
                    time.sleep(pause / 1000.0)
            except (BrokenPipeError, ConnectionResetError):
                pass
            return None
        if path == "/echo":
            return self.send_body(200, json.dumps(record), "application/json")
        if parts[:1] == ["redirect"] and len(parts) == 2:
            n = int(parts[1])
            if n <= 0:
                return self.send_body(200, "arrived")
            return self.send_body(302, "", extra=[("Location", "/redirect/%d" % (n - 1))])
        if path == "/goto":
            query = urllib.parse.parse_qs(self.path.partition("?")[2])
            return self.send_body(302, "", extra=[("Location", query["to"][0])])
        if path == "/cookie/set":
            return self.send_body(200, "set", extra=[("Set-Cookie", "session=abc123; Path=/")])
        if path == "/cookie/get":
            return self.send_body(200, self.headers.get("Cookie", ""))
        if path == "/auth":
            expected = "Basic " + base64.b64encode(b"quorvel:segredo").decode()
            if self.headers.get("Authorization") == expected:
                return self.send_body(200, "welcome")
            return self.send_body(401, "denied", extra=[("WWW-Authenticate", 'Basic realm="peer"')])
        return self.send_body(404, "not found")

    do_GET = handle_any
    do_POST = handle_any
    do_PUT = handle_any
    do_DELETE = handle_any


def serve(handler, port=0, cert=None, key=None):
    """Listens on 127.0.0.1 (port 0: any free one), over TLS when a certificate is given, tells
    the port on the first line ("PORT <n>", what LocalPeer waits for) and serves for ever. The
    other peers of this folder start the same way."""
    server = ThreadingHTTPServer(("127.0.0.1", port), handler)
    server.daemon_threads = True
    if cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--replies")
    args = parser.parse_args()
    if args.replies:
        with open(args.replies, encoding="utf-8") as f:
            REPLIES.update(json.load(f))
    serve(Handler, args.port, args.cert, args.key)


if __name__ == "__main__":
    sys.exit(main())
