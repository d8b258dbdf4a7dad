#!/usr/bin/env python3
"""A local SMTP server for the mail tests (aiosmtpd on 127.0.0.1).

Usage: smtp_server.py --out DIR --mode starttls|smtps|plain [--cert PEM --key KEY]
                      [--user NAME --password TEXT]
Listens on a free port and prints "PORT <n>" on standard output once it accepts connections.
Every message received is written to DIR as <n>.eml (the bytes as received) with <n>.json
beside it: envelope sender, recipients, whether the session was encrypted, the login used.
With --user, a login is required (and only accepted over TLS); other credentials are refused.
Runs until standard input closes.
"""
import argparse
import json
import pathlib
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Recorder:
    def __init__(self, out: pathlib.Path):
        self.out = out
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = self.out / str(self.count)
        # Written under a temporary name first, so that the test never reads half a message.
        (self.out / f"{self.count}.eml.part").write_bytes(envelope.original_content or envelope.content)
        meta = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": list(envelope.rcpt_tos),
            "encrypted": server.transport.get_extra_info("ssl_object") is not None,
            "login": session.auth_data.login.decode() if session.auth_data else None,
        }
        (self.out / f"{self.count}.json").write_text(json.dumps(meta))
        (self.out / f"{self.count}.eml.part").rename(base.with_suffix(".eml"))
        return "250 Message accepted for delivery"


def free_port() -> int:
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--mode", choices=["starttls", "smtps", "plain"], required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user")
    parser.add_argument("--password")
    args = parser.parse_args()

    context = None
    if args.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    kwargs = {}
    if args.user:
        def authenticator(server, session, envelope, mechanism, auth_data):
            ok = (isinstance(auth_data, LoginPassword)
                  and auth_data.login.decode() == args.user
                  and auth_data.password.decode() == args.password)
            return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)
        kwargs.update(authenticator=authenticator, auth_required=True, auth_require_tls=True)
    if args.mode == "starttls":
        kwargs.update(tls_context=context, require_starttls=True)

    handler = Recorder(pathlib.Path(args.out))
    port = free_port()
    controller = Controller(handler, hostname="127.0.0.1", port=port,
                            ssl_context=context if args.mode == "smtps" else None, **kwargs)
    controller.start()
    print(f"PORT {port}", flush=True)
    try:
        sys.stdin.read()
    finally:
        controller.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
