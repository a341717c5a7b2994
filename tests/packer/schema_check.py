#!/usr/bin/env python3
"""The description's JSON Schema against velmar-pack itself.

Every description that pack takes must be valid against the schema: the sample, the
descriptions that the packer tests' installations give (written by description_samples), what
describe writes, and a table of descriptions in every form of their fields. Every description
that pack refuses for its shape (wrong types, unknown fields, values out of range, forms given
together) must be refused by the schema too.

    schema_check.py <velmar-pack> <description_samples> <schema> <sample folder>
"""
import json
import os
import subprocess
import sys
import tempfile

import jsonschema

PACK, SAMPLES_WRITER, SCHEMA_PATH, SAMPLE_FOLDER = sys.argv[1:5]

with open(SCHEMA_PATH, encoding="utf-8") as schema_file:
    SCHEMA = json.load(schema_file)
jsonschema.Draft202012Validator.check_schema(SCHEMA)
VALIDATOR = jsonschema.Draft202012Validator(SCHEMA)

failures = []

A = {"application": "A"}


def described(**fields):
    return {**A, **fields}


def window(**fields):
    return {"style": "WS_VISIBLE | WS_CAPTION", "width": 100, "height": 80,
            "font": {"face": "Tahoma", "size": 8}, **fields}


def control(**fields):
    return {"type": "static", "width": 10, "height": 10, **fields}


def key(**fields):
    return {"name": "Software\\A", "remove": "ifEmpty", **fields}


# Descriptions in every form of their fields: pack takes them, and so must the schema.
ACCEPTED = {
    "the smallest": A,
    "with $schema": described(**{"$schema": "description.schema.json"}),
    "every code page form": described(codePage="latin1"),
    "code page 874": described(codePage=874),
    "code page 932": described(codePage=932, application="\u8868\u793a"),
    "no interface": described(interface=None),
    "warnings turned off": described(noWarn=["hkcr-subtree", "no-interface", "flag-bits"]),
    "a selector and command": described(runSelector="100", preUninstallCommand="C:\\c.exe"),
    "shared, backups, files": described(
        shared=[{"path": "C:\\S.DLL", "comServer": True}, {"path": "C:\\T.DLL"}],
        backups=[{"backup": "C:\\b", "target": "C:\\t", "version": "65535.0.1.2",
                  "time": "2024-01-31T12:00:00.1234567Z"},
                 {"backup": "C:\\c", "target": "C:\\u", "versionMS": 4294967295,
                  "versionLS": 0, "timeHigh": 1, "timeLow": 2}],
        files=["C:\\App\\a.txt"], directories=["C:\\App"]),
    "registry in both spellings and forms": described(registry={
        "HKCU": {"values": [{"name": ""}, {"name": "K", "action": "keep"},
                            {"name": "N", "action": 7}],
                 "keys": [key(keys=[{"name": "B", "flags": 4294967295, "values": []}])]},
        "HKEY_LOCAL_MACHINE": {"keys": [key(remove="withSubtree")]}, "HKU": {}}),
    "layers": described(layers={"inner": {"step": 0, "base": 255}, "outer": {"step": 1, "base": 2}}),
    "interface as hex": described(interface={"formatByte": 255, "languageId": -1,
                                             "messages": [{"id": -2147483648, "text": "x"}],
                                             "templateHex": "00fF", "imagesHex": ""}),
    "a window in every form": described(interface={"window": window(
        version=3, skipped=["08000000"], extendedStyle=0, reserved=[0, 4294967295],
        placement=8, x=-5, caption="c", font={"face": "Arial", "size": 65535, "flags": 3},
        controls=[
            control(subtype="bitmap", id=-1, style="WS_CHILD | SS_BITMAP | 0x20", image=1,
                    textColour="#00ff00", backgroundColour="transparent"),
            control(type="button", id=4294967295, style=1342177280, text={"link": "a", "text": "b"}),
            control(type=99, subtype=7, text={"1": "one", "1031": {"link": "x"}, "-5": "y"},
                    textColour=255, backgroundColour="0xFF000000"),
            control(bold=True),
        ]), "images": [{"id": 1, "hex": "424d"}]}),
    "a version 1 window": described(interface={"window": window(
        version=1, placement="bottomCentre", font={"face": "A", "size": 8, "bold": True},
        controls=[control(versionOneWord=3)])}),
    "a version 5 control's extra word": described(interface={"window": window(
        controls=[control(extra=4294967295)])}),
}

# Descriptions that pack refuses for their shape: the schema must refuse them too.
REFUSED = {
    "no application": {},
    "an unknown key": described(applications="x"),
    "application not a string": {"application": 1},
    "an unknown code page": described(codePage=65001),
    "an unknown warning id": described(noWarn=["hkcr"]),
    "warning ids not in a list": described(noWarn="hkcr-subtree"),
    "a code page as text": described(codePage="1252"),
    "interface not an object": described(interface=[]),
    "an unknown interface key": described(interface={"message": []}),
    "formatByte out of range": described(interface={"formatByte": 256}),
    "languageId out of range": described(interface={"languageId": 2147483648}),
    "a message without text": described(interface={"messages": [{"id": 0}]}),
    "a message id as text": described(interface={"messages": [{"id": "0", "text": "x"}]}),
    "template as file and hex": described(interface={"templateFile": "a", "templateHex": ""}),
    "window and templateHex": described(interface={"window": window(), "templateHex": ""}),
    "odd hex digits": described(interface={"imagesHex": "abc"}),
    "not hex": described(interface={"imagesHex": "zz"}),
    "shared without path": described(shared=[{"comServer": True}]),
    "comServer not a boolean": described(shared=[{"path": "C:\\S", "comServer": 1}]),
    "a | in a shared path": described(shared=[{"path": "C:\\S|CTRL"}]),
    "backup without target": described(backups=[{"backup": "C:\\b"}]),
    "version and versionMS": described(backups=[{"backup": "C:\\b", "target": "C:\\t",
                                                 "version": "1.0.0.0", "versionMS": 1}]),
    "a version part out of range": described(backups=[{"backup": "C:\\b", "target": "C:\\t",
                                                       "version": "65536.0.0.0"}]),
    "a version of three parts": described(backups=[{"backup": "C:\\b", "target": "C:\\t",
                                                    "version": "1.2.3"}]),
    "a time outside UTC": described(backups=[{"backup": "C:\\b", "target": "C:\\t",
                                              "time": "2024-01-31T12:00:00+01:00"}]),
    "timeLow out of range": described(backups=[{"backup": "C:\\b", "target": "C:\\t",
                                                "timeLow": 4294967296}]),
    "a negative versionLS": described(backups=[{"backup": "C:\\b", "target": "C:\\t",
                                                "versionLS": -1}]),
    "a fraction": described(backups=[{"backup": "C:\\b", "target": "C:\\t", "timeLow": 1.5}]),
    "a TAB in a backup path": described(backups=[{"backup": "C:\\b\tx", "target": "C:\\t"}]),
    "files not an array": described(files="C:\\a"),
    "a file not a string": described(files=[1]),
    "a short file line": described(files=["C:"]),
    "a CR in a directory": described(directories=["C:\\a\rb"]),
    "an unknown root": described(registry={"HKCC": {}}),
    "a root twice": described(registry={"HKCU": {}, "HKEY_CURRENT_USER": {}}),
    "a root with a name": described(registry={"HKCU": {"name": "x"}}),
    "a key without its rule": described(registry={"HKCU": {"keys": [{"name": "A"}]}}),
    "remove and flags": described(registry={"HKCU": {"keys": [key(flags=3)]}}),
    "an unknown rule": described(registry={"HKCU": {"keys": [key(remove="always")]}}),
    "an empty key name": described(registry={"HKCU": {"keys": [key(name="")]}}),
    "flags out of range": described(registry={"HKCU": {"keys": [{"name": "A", "flags": -1}]}}),
    "an unknown action": described(registry={"HKCU": {"values": [{"name": "A", "action": "drop"}]}}),
    "a value without name": described(registry={"HKCU": {"values": [{"action": 1}]}}),
    "a layer without base": described(layers={"inner": {"step": 1}}),
    "a layer byte out of range": described(layers={"outer": {"step": 256, "base": 0}}),
    "a window without font": described(interface={"window": {"style": 0, "width": 1, "height": 1}}),
    "an unknown window key": described(interface={"window": window(colour=1)}),
    "an unknown placement": described(interface={"window": window(placement="middle")}),
    "a style not a string or number": described(interface={"window": window(style=["WS_CHILD"])}),
    "an empty style part": described(interface={"window": window(style="WS_CHILD || WS_VISIBLE")}),
    "font flags and bold": described(interface={"window": window(
        font={"face": "A", "size": 8, "flags": 1, "bold": True})}),
    "a font size out of range": described(interface={"window": window(font={"face": "A", "size": 65536})}),
    "reserved of one word": described(interface={"window": window(reserved=[0])}),
    "a control without type": described(interface={"window": window(controls=[{"width": 1, "height": 1}])}),
    "an unknown control type": described(interface={"window": window(controls=[control(type="label")])}),
    "an unknown subtype": described(interface={"window": window(controls=[control(subtype="picture")])}),
    "a control id out of range": described(interface={"window": window(controls=[control(id=4294967296)])}),
    "a colour of three digits": described(interface={"window": window(controls=[control(textColour="#fff")])}),
    "a bold that is no boolean": described(interface={"window": window(controls=[control(bold="yes")])}),
    "an unknown link key": described(interface={"window": window(controls=[control(text={"link": "a", "href": "b"})])}),
    "a quote in a link": described(interface={"window": window(controls=[control(text={"link": "a\"b"})])}),
    "a language key that is no id": described(interface={"window": window(controls=[control(text={"en": "x"})])}),
    "no language variant": described(interface={"window": window(controls=[control(text={})])}),
    "an image as file and hex": described(interface={"images": [{"id": 1, "file": "a", "hex": ""}]}),
    "an image without id": described(interface={"images": [{"hex": "00"}]}),
}


def pack(description, folder):
    path = os.path.join(folder, "description.json")
    with open(path, "w", encoding="utf-8") as out:
        json.dump(description, out)
    run = subprocess.run([PACK, "pack", path, STUB, os.path.join(folder, "copy.exe")],
                         capture_output=True, text=True)
    return run.returncode, run.stderr.strip()


def errors(description):
    return [error.message for error in VALIDATOR.iter_errors(description)]


with tempfile.TemporaryDirectory() as folder:
    STUB = os.path.join(folder, "stub.exe")
    subprocess.run([SAMPLES_WRITER, os.path.join(folder, "samples"), STUB], check=True)
    for name, description in ACCEPTED.items():
        code, message = pack(description, folder)
        if code != 0:
            failures.append(f"accepted table, {name}: pack refuses it: {message}")
        if errors(description):
            failures.append(f"accepted table, {name}: the schema refuses it: {errors(description)}")
    for name, description in REFUSED.items():
        code, message = pack(description, folder)
        if code != 1:
            failures.append(f"refused table, {name}: pack takes it (exit code {code})")
        if not errors(description):
            failures.append(f"refused table, {name}: the schema takes it; pack says: {message}")

    # The descriptions that pack takes elsewhere: the sample, the tests' installations as dump
    # --json writes them, and what describe writes.
    files = [os.path.join(SAMPLE_FOLDER, "installation.json"),
             os.path.join(os.path.dirname(os.path.abspath(__file__)), "hover_description.json")]
    files += sorted(os.path.join(folder, "samples", name)
                    for name in os.listdir(os.path.join(folder, "samples")))
    os.makedirs(os.path.join(folder, "stage", "sub"))
    with open(os.path.join(folder, "stage", "sub", "a.txt"), "w") as staged:
        staged.write("a")
    with open(os.path.join(folder, "app.reg"), "w") as reg:
        reg.write("REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Maker\\App]\n@=\"x\"\n")
    described_path = os.path.join(folder, "described.json")
    subprocess.run([PACK, "describe", "--tree", os.path.join(folder, "stage"), "--to",
                    "C:\\App", "--reg", os.path.join(folder, "app.reg"), "--owned",
                    "HKEY_LOCAL_MACHINE\\Software\\Maker\\App", "--backup", "C:\\b=C:\\App\\sub\\a.txt",
                    "--schema", "description.schema.json", "-o", described_path],
                   check=True, capture_output=True)
    files.append(described_path)
    for path in files:
        with open(path, encoding="utf-8") as description_file:
            description = json.load(description_file)
        for message in errors(description):
            failures.append(f"{path}: {message}")

for failure in failures:
    print(failure)
print(f"schema check: {len(ACCEPTED)} accepted and {len(REFUSED)} refused descriptions, "
      f"{len(files)} description files: {'failed' if failures else 'passed'}")
sys.exit(1 if failures else 0)
