#!/usr/bin/env python3
"""Installs the build into a temporary prefix and checks what a desktop needs from it: the two
programs, the shipped resources, the menu entry, the AppStream description and the icons, each
accepted by the desktop's own validators; then runs the installed programs from the prefix, with
no hint where the resources are, to see that they find them there.

Usage: check_install.py CMAKE BUILD_DIR PROJECT_VERSION
"""
import configparser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

APP_ID = "it.motorina.Motorina"
FORMS = ["TT2119", "TT2120", "TT2112", "TT2100", "TT746", "TT746C", "DTT953I", "DTT954I", "PPC", "PPG", "TT2118"]
RESOURCES = ["data.cnf", "violations.sqlite", "CodiceDellaStrada.pdf"] + [f + ".pdf" for f in FORMS]
ICON_SIZES = [48, 64, 128, 256]

faults = []


def fault(text):
    faults.append(text)
    print("ERRORE:", text)


def run(args, env=None, timeout=120):
    return subprocess.run(args, capture_output=True, text=True, env=env, timeout=timeout)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def check_files(prefix):
    expected = ["bin/motorina", "bin/motorina-cli"]
    expected += ["share/motorina/" + name for name in RESOURCES]
    expected += [f"share/applications/{APP_ID}.desktop", f"share/metainfo/{APP_ID}.metainfo.xml",
                 "share/icons/hicolor/scalable/apps/motorina.svg"]
    expected += [f"share/icons/hicolor/{s}x{s}/apps/motorina.png" for s in ICON_SIZES]
    for name in expected:
        path = os.path.join(prefix, name)
        if not os.path.isfile(path) or os.path.getsize(path) == 0:
            fault(f"manca {name}")
    for name in ("bin/motorina", "bin/motorina-cli"):
        if os.path.isfile(os.path.join(prefix, name)) and not os.access(os.path.join(prefix, name), os.X_OK):
            fault(f"{name} non è eseguibile")
    for s in ICON_SIZES:
        path = os.path.join(prefix, f"share/icons/hicolor/{s}x{s}/apps/motorina.png")
        if os.path.isfile(path) and png_size(path) != (s, s):
            fault(f"icona {s}x{s}: PNG di dimensioni {png_size(path)}")
    svg = os.path.join(prefix, "share/icons/hicolor/scalable/apps/motorina.svg")
    if os.path.isfile(svg):
        try:
            if not ET.parse(svg).getroot().tag.endswith("svg"):
                fault("motorina.svg non è un SVG")
        except ET.ParseError as error:
            fault(f"motorina.svg illeggibile: {error}")


def check_desktop_entry(prefix):
    path = os.path.join(prefix, f"share/applications/{APP_ID}.desktop")
    if not os.path.isfile(path):
        return
    result = run(["desktop-file-validate", path])
    if result.returncode != 0 or result.stdout.strip():
        fault(f"desktop-file-validate: {result.stdout}{result.stderr}")
    entry = configparser.ConfigParser(interpolation=None, strict=True)
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    section = entry["Desktop Entry"]
    for key, value in (("Type", "Application"), ("Exec", "motorina"), ("Icon", "motorina")):
        if section.get(key) != value:
            fault(f".desktop: {key}={section.get(key)} invece di {value}")
    if "Utility" not in section.get("Categories", "").split(";"):
        fault(".desktop: manca la categoria Utility")
    if section.get("NoDisplay", "false") != "false" or section.get("Hidden", "false") != "false":
        fault(".desktop: la voce è nascosta dal menu")
    for key in ("Name", "Comment"):
        if not section.get(key, "").strip():
            fault(f".desktop: {key} vuoto")


def check_metainfo(prefix, version):
    path = os.path.join(prefix, f"share/metainfo/{APP_ID}.metainfo.xml")
    if not os.path.isfile(path):
        return
    result = run(["appstreamcli", "validate", "--no-net", path])
    if result.returncode != 0:
        fault(f"appstreamcli validate: {result.stdout}{result.stderr}")
    root = ET.parse(path).getroot()
    text = lambda tag: (root.findtext(tag) or "").strip()  # noqa: E731
    checks = [
        ("id", text("id"), APP_ID),
        ("launchable", text("launchable"), APP_ID + ".desktop"),
        ("metadata_license", text("metadata_license"), "CC0-1.0"),
        ("project_license", text("project_license"), "LicenseRef-proprietary"),
        ("release", root.find("releases/release").get("version") if root.find("releases/release") is not None else None,
         version),
    ]
    for name, found, wanted in checks:
        if found != wanted:
            fault(f"metainfo: {name} = {found!r} invece di {wanted!r}")
    if root.find("content_rating") is None:
        fault("metainfo: manca content_rating")
    for tag in ("name", "summary"):
        if not text(tag):
            fault(f"metainfo: {tag} vuoto")
    if not root.findall("description/p"):
        fault("metainfo: descrizione vuota")


def check_programs(prefix, version):
    env = dict(os.environ)
    env.pop("MOTORINA_RESOURCES_DIR", None)  # only the prefix can tell where the resources are
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    with tempfile.TemporaryDirectory() as data:
        env["MOTORINA_DATA_DIR"] = data
        app = run([os.path.join(prefix, "bin/motorina"), "--version"], env)
        if app.returncode != 0 or version not in app.stdout:
            fault(f"motorina --version: stato {app.returncode}, {app.stdout!r} {app.stderr!r}")
        # The app itself opens the violations database there: its tab is among those built.
        shell = run([os.path.join(prefix, "bin/motorina"), "--self-test", "--data-dir", data], env)
        tabs = [line for line in shell.stdout.splitlines() if line.startswith("Schede:")]
        if shell.returncode != 0 or not tabs or "Violazioni" not in tabs[0]:
            fault(f"motorina --self-test: stato {shell.returncode}, schede {tabs}, {shell.stderr[-300:]!r}")
        cli = run([os.path.join(prefix, "bin/motorina-cli"), "--json", "violations", "search", "velocità"], env)
        if cli.returncode != 0:
            fault(f"motorina-cli violations search: stato {cli.returncode}, {cli.stderr!r}")
        elif '"articoli"' not in cli.stdout or '"142"' not in cli.stdout:
            fault(f"motorina-cli violations search: nessun articolo trovato: {cli.stdout[:300]!r}")
        # The plate model is found and loaded there too (the image itself does not exist, which
        # is the only complaint left).
        model = run([os.path.join(prefix, "bin/motorina-cli"), "plate", "read", os.path.join(data, "nessuna.png")], env)
        if model.returncode == 0 or "odello" in model.stderr:
            fault(f"motorina-cli plate read: stato {model.returncode}, {model.stderr!r}")


def main():
    cmake, build, version = sys.argv[1:4]
    for tool in ("desktop-file-validate", "appstreamcli"):
        if not shutil.which(tool):
            fault(f"{tool} non installato (scripts/setup lo installa)")
    with tempfile.TemporaryDirectory(prefix="motorina-install.") as prefix:
        result = run([cmake, "--install", build, "--prefix", prefix], timeout=300)
        if result.returncode != 0:
            fault(f"cmake --install: {result.stdout}{result.stderr}")
        else:
            check_files(prefix)
            check_desktop_entry(prefix)
            check_metainfo(prefix, version)
            check_programs(prefix, version)
    print(f"install: {len(faults)} errori")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
