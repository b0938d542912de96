#!/usr/bin/python3
"""A real SMTP server (aiosmtpd) on 127.0.0.1 for the tests.

usage: smtp_peer.py --out <folder> [--mode plain|starttls|tls|silent] [--cert pem --key key]
                    [--user name --password secret] [--refuse address ...]
                    [--only-auth PLAIN|LOGIN]

Prints "PORT <n>" once it listens and serves until killed. With --user every client must log
in (AUTH PLAIN or LOGIN, or only the one --only-auth names) with those credentials. Each message received is written to
<out>/<n>.eml (the bytes as received) and <out>/<n>.json: envelope, login, decoded headers and
the MIME parts in order (type, disposition, file name, Content-ID, size, SHA-256, text).
"silent" accepts connections and never greets, for time-outs.
"""
import argparse
import asyncio
import email
import email.header
import email.policy
import hashlib
import json
import logging
import os
import socket
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def decoded(value):
    if value is None:
        return None
    return str(email.header.make_header(email.header.decode_header(value)))


def describe(raw, envelope, login):
    message = email.message_from_bytes(raw, policy=email.policy.compat32)
    parts = []
    for part in message.walk():
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        entry = {
            "type": part.get_content_type(),
            "disposition": (part.get("Content-Disposition") or "").split(";")[0].strip(),
            "filename": part.get_filename(),
            "content_id": part.get("Content-ID"),
            "encoding": part.get("Content-Transfer-Encoding"),
            "size": len(payload),
            "sha256": hashlib.sha256(payload).hexdigest(),
        }
        if part.get_content_maintype() == "text":
            entry["text"] = payload.decode(part.get_content_charset() or "ascii")
        parts.append(entry)
    return {
        "mail_from": envelope.mail_from,
        "rcpt_tos": envelope.rcpt_tos,
        "login": login,
        "content_type": message.get_content_type(),
        "subject": decoded(message.get("Subject")),
        "from": decoded(message.get("From")),
        "to": decoded(message.get("To")),
        "reply_to": decoded(message.get("Reply-To")),
        "has_date": message.get("Date") is not None,
        "parts": parts,
    }


class Handler:
    def __init__(self, out, refused):
        self.out = out
        self.refused = {a.lower() for a in refused}
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.refused:
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.out, "%03d" % self.count)
        raw = envelope.original_content or envelope.content
        auth = session.auth_data
        login = auth.login.decode() if isinstance(auth, LoginPassword) else None
        with open(base + ".eml.tmp", "wb") as f:
            f.write(raw)
        with open(base + ".json.tmp", "w", encoding="utf-8") as f:
            json.dump(describe(raw, envelope, login), f, ensure_ascii=False)
        os.replace(base + ".eml.tmp", base + ".eml")
        os.replace(base + ".json.tmp", base + ".json")
        return "250 Message accepted"


class Authenticator:
    def __init__(self, user, password):
        self.user = user.encode()
        self.password = password.encode()

    def __call__(self, server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and auth_data.login == self.user \
            and auth_data.password == self.password
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)


async def silent(reader, writer):
    await asyncio.sleep(3600)


def main():
    # Plain AUTH is what the plain mode is for; the server's warnings about it are noise here.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--mode", default="plain", choices=["plain", "starttls", "tls", "silent"])
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user")
    parser.add_argument("--password", default="")
    parser.add_argument("--refuse", action="append", default=[])
    parser.add_argument("--only-auth", choices=["PLAIN", "LOGIN"])
    args = parser.parse_args()

    context = None
    if args.mode in ("starttls", "tls"):
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    handler = Handler(args.out, args.refuse)
    authenticator = Authenticator(args.user, args.password) if args.user else None

    def factory():
        return SMTP(handler, hostname="quorvel-test", ident="Quorvel test peer",
                    tls_context=context if args.mode == "starttls" else None,
                    require_starttls=args.mode == "starttls",
                    authenticator=authenticator, auth_required=authenticator is not None,
                    auth_require_tls=False,
                    auth_exclude_mechanism=[m for m in ("PLAIN", "LOGIN")
                                            if args.only_auth and m != args.only_auth])

    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", 0))
    sock.listen(16)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    if args.mode == "silent":
        server = loop.run_until_complete(asyncio.start_server(silent, sock=sock))
    else:
        server = loop.run_until_complete(loop.create_server(factory, sock=sock,
                                                            ssl=context if args.mode == "tls" else None))
    print("PORT %d" % sock.getsockname()[1], flush=True)
    try:
        loop.run_forever()
    finally:
        server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
