#!/usr/bin/env python3
"""Checks the application manifest that a built executable carries (resource type 24, id 1),
as the loaders of Windows XP to 11 read it: parsed as XML, each element in its namespace, one
xmlns per element and no prefixes, only elements of the assembly schema in its namespace (older
loaders refuse others), the identity and description, the common controls of version 6, the
execution level, the systems the program supports and its awareness of the screen's dots per
inch.

Usage: check_manifest.py FILE...  Prints one line per problem; exit status 1 if any.
"""
import os
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
WINDOWS_SETTINGS = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
# The elements of the assembly schema that this manifest may use.
ASM_V1_ELEMENTS = {"assembly", "assemblyIdentity", "description", "dependency",
                   "dependentAssembly"}
# Windows Vista, 7, 8, 8.1, and 10 and 11.
SUPPORTED_SYSTEMS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
}


def u32(data, at):
    return struct.unpack_from("<I", data, at)[0]


def manifest_of(data):
    """The bytes of resource type 24, id 1 (its first language), or None."""
    pe = u32(data, 0x3C)
    count, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from(
        "<H", data, pe + 20)[0]
    optional = pe + 24
    root = u32(data, optional + 96 + 8 * 2)
    sections = []
    for i in range(count):
        at = optional + optional_size + 40 * i
        virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<IIII", data, at + 8)
        sections.append((rva, raw_size, raw_offset))

    def offset(rva):
        for start, size, raw in sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError("address 0x%x is in no section's data" % rva)

    base = offset(root)

    def entry(directory, wanted):
        named, numbered = struct.unpack_from("<HH", data, base + directory + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * i)
            if wanted is None or name == wanted:
                return target
        return None

    names = entry(0, 24)
    languages = names is not None and entry(names & 0x7FFFFFFF, 1)
    leaf = languages and entry(languages & 0x7FFFFFFF, None)
    if not leaf or leaf & 0x80000000:
        return None
    rva, size = struct.unpack_from("<II", data, base + leaf)
    return data[offset(rva):offset(rva) + size]


def problems(text):
    found = []
    if not text.startswith(b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'):
        found.append("no XML declaration of UTF-8 first")
    for tag in re.findall(rb"<[^?!/][^>]*>", text):
        if re.search(rb"\bxmlns:", tag) or re.search(rb"^<\w+:", tag):
            found.append("a namespace prefix: %s" % tag.decode())
        if len(re.findall(rb"\bxmlns=", tag)) > 1:
            found.append("more than one xmlns: %s" % tag.decode())
    try:
        assembly = ElementTree.fromstring(text)
    except ElementTree.ParseError as error:
        return found + ["not well-formed XML: %s" % error]
    v1, v3 = "{%s}" % ASM_V1, "{%s}" % ASM_V3
    compatibility = "{%s}" % COMPATIBILITY
    for element in assembly.iter():
        if element.tag.startswith(v1) and element.tag[len(v1):] not in ASM_V1_ELEMENTS:
            found.append("an element the assembly schema does not know: %s" % element.tag)

    def one(*path):
        """The one element at the path of tags below the assembly; None when not one."""
        elements = assembly.findall("/".join(path))
        if len(elements) != 1:
            found.append("%d elements %s, not one" % (len(elements), "/".join(path)))
            return None
        return elements[0]

    def attributes(element, what, expected):
        if element is not None and dict(element.attrib) != expected:
            found.append("%s %s" % (what, element.attrib))

    if assembly.tag != v1 + "assembly" or assembly.get("manifestVersion") != "1.0":
        found.append("the root is not an assembly of manifest version 1.0")
    attributes(one(v1 + "assemblyIdentity"), "identity", {
        "name": "DornikSoftware.VelmarInstallWizard.VelmarUninstaller", "version": "1.0.0.0",
        "processorArchitecture": "X86", "type": "win32"})
    description = one(v1 + "description")
    if description is not None and description.text != "Application uninstaller":
        found.append("description %r" % description.text)
    attributes(one(v1 + "dependency", v1 + "dependentAssembly", v1 + "assemblyIdentity"),
               "common controls", {
                   "type": "win32", "name": "Microsoft.Windows.Common-Controls",
                   "version": "6.0.0.0", "processorArchitecture": "X86",
                   "publicKeyToken": "6595b64144ccf1df", "language": "*"})
    attributes(one(v3 + "trustInfo", v3 + "security", v3 + "requestedPrivileges",
                   v3 + "requestedExecutionLevel"),
               "execution level", {"level": "highestAvailable", "uiAccess": "false"})
    systems = one(compatibility + "compatibility", compatibility + "application")
    if systems is not None:
        ids = [s.get("Id") for s in systems]
        if any(s.tag != compatibility + "supportedOS" for s in systems) or \
                sorted(ids) != sorted(SUPPORTED_SYSTEMS):
            found.append("supported systems %s" % ids)
    dpi = one(v3 + "application", v3 + "windowsSettings", "{%s}dpiAware" % WINDOWS_SETTINGS)
    if dpi is not None and dpi.text != "true":
        found.append("dpiAware %r" % dpi.text)
    return found


def main():
    status = 0
    for path in sys.argv[1:]:
        with open(path, "rb") as f:
            text = manifest_of(f.read())
        for problem in problems(text) if text else ["no manifest (resource type 24, id 1)"]:
            print("%s: %s" % (os.path.basename(path), problem))
            status = 1
    if status == 0:
        print("manifest as expected: %s" % " ".join(sys.argv[1:]))
    return status


if __name__ == "__main__":
    sys.exit(main())
