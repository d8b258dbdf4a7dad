#!/usr/bin/env python3
"""The password typed on a terminal for `profile add` is not shown.

Runs motorina-cli on a pseudo-terminal with a portal address on a closed local port (no traffic
leaves the machine), types a password and checks that the terminal never shows it.
Usage: password_echo.py MOTORINA_CLI
"""
import os
import pty
import select
import sys
import tempfile
import time

SECRET = "Segreto-9x!"


def read_until(fd, needle, limit):
    seen = b""
    end = time.monotonic() + limit
    while needle not in seen and time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], 0.2)
        if ready:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
    return seen


def main(cli):
    with tempfile.TemporaryDirectory() as folder:
        config = os.path.join(folder, "test.ini")
        with open(config, "w", encoding="utf-8") as f:
            f.write("[portal]\nbase_url=http://127.0.0.1:9\naccess_manager_host=127.0.0.1:9\n"
                    "home_host=127.0.0.1:9\ncitizen_host=127.0.0.1:9\n")
        pid, fd = pty.fork()
        if pid == 0:
            os.execv(cli, [cli, "--config", config, "--data-dir", os.path.join(folder, "data"),
                           "profile", "add", "mario"])
        shown = read_until(fd, b"Password: ", 20)
        if b"Password: " not in shown:
            print("no prompt on the terminal:", shown)
            return 1
        os.write(fd, (SECRET + "\n").encode())
        shown += read_until(fd, b"\x00never", 20)
        os.waitpid(pid, 0)
        text = shown.decode("utf-8", "replace")
        print(text)
        if SECRET in text:
            print("FAIL: the password was shown")
            return 1
        print("ok: prompt shown, password hidden")
        return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
