#!/usr/bin/python3
"""Makes a throw-away certificate authority and a server certificate for 127.0.0.1 signed by it.

usage: make_test_ca.py <folder> <name> [host name ...]
writes <name>-ca.pem, and with the server: <name>-server.pem, <name>-server.key. The server
certificate names 127.0.0.1, localhost and the further host names given (e.g. ba.localhost).
Uses the openssl command; nothing leaves the folder.
"""
import os
import subprocess
import sys


def run(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    folder, name, hosts = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(folder, exist_ok=True)
    p = lambda suffix: os.path.join(folder, name + suffix)
    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Quorvel Test CA " + name,
        "-keyout", p("-ca.key"), "-out", p("-ca.pem"),
        "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
        "-keyout", p("-server.key"), "-out", p("-server.csr"))
    ext = p("-ext.cnf")
    with open(ext, "w") as f:
        names = "".join(",DNS:" + host for host in hosts)
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost" + names + "\nbasicConstraints=CA:FALSE\n"
                "extendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", p("-server.csr"), "-CA", p("-ca.pem"), "-CAkey", p("-ca.key"),
        "-CAcreateserial", "-days", "2", "-out", p("-server.pem"), "-extfile", ext)
    return 0


if __name__ == "__main__":
    sys.exit(main())
