#!/usr/bin/env python3
"""Packs a tightened 32-bit Windows executable, in place: its code section is stored compressed
(cmake/bit_lz.py) and written out at start-up by a small start routine (an assembled object of
uninstaller/unpack_stub.S) before the program's own entry point runs.

The packed file:
- the code section keeps its place and size in memory but has no data in the file: the loader
  gives it zeroed pages, writable and executable, which the start routine fills and then makes
  read-only again (through VirtualProtect, which it looks up with the program's own imports of
  GetModuleHandleA and GetProcAddress);
- every other section (import tables, data, resources) is loaded as before, at the same
  addresses, so that the loader still resolves the imports and finds the resources (the icon,
  the manifest) itself;
- the last section (the resources, which uninstaller.ld puts last) carries, after its own data,
  the start routine and the stream; the entry point is the routine. That section is executable
  but not writable, as the routine writes only the code section. The headers keep their number
  of sections, for which they have room, and give the sizes of code and of initialised data as
  the sections' data in the file add up to (the code section has none).

Refuses (exit status 1, file unchanged) anything it does not expect: a file that is no 32-bit
executable or carries relocations, an entry point outside the first section's data, a code
section whose data are all zeros, any table
that the loader reads (imports, resources, thread-local data, ...) inside that section, sections
out of order or data past the last one, no import of GetModuleHandleA and GetProcAddress, or a
start routine that is not one piece of code without relocations holding each placeholder. The stream is decoded again before the file is
written, and must give the code back.

Usage: pack_pe.py STUB_OBJECT FILE
"""
import itertools
import os
import struct
import sys

import bit_lz
from pe_headers import Refused, checksum, file_offset, put32, read_headers, u16, u32

# The placeholders in the start routine, each a 32-bit address or size that the packing fills in.
STREAM, CODE, CODE_END, ENTRY, NAMES = 0xC0DE5001, 0xC0DE5002, 0xC0DE5003, 0xC0DE5004, 0xC0DE5005
GET_MODULE_HANDLE, GET_PROC_ADDRESS, CODE_SIZE = 0xC0DE5006, 0xC0DE5007, 0xC0DE5008

EXECUTE = 0x20000000
WRITE = 0x80000000
INITIALISED_DATA = 0x40
CODE_CONTENT = 0x20


def align(value, alignment):
    return (value + alignment - 1) // alignment * alignment


def stub_code(path):
    """The code of the start routine: the .text section of a COFF object without relocations."""
    with open(path, "rb") as f:
        obj = f.read()
    if len(obj) < 20 or u16(obj, 0) != 0x14C:
        raise Refused("%s is no i386 object" % path)
    for i in range(u16(obj, 2)):
        at = 20 + u16(obj, 16) + 40 * i
        if obj[at:at + 8].rstrip(b"\0") == b".text":
            if u16(obj, at + 32):
                raise Refused("the start routine has relocations")
            return bytearray(obj[u32(obj, at + 20):u32(obj, at + 20) + u32(obj, at + 16)])
    raise Refused("%s has no code" % path)


def fill(code, placeholder, value):
    pattern = struct.pack("<I", placeholder)
    if pattern not in code:
        raise Refused("the start routine does not hold 0x%X" % placeholder)
    while pattern in code:
        put32(code, code.find(pattern), value)


def import_slot(data, optional, sections, library, function):
    """The address of the import address table's entry that the loader fills with a function of
    a library: the table still holds the address of the function's name, as in the file."""
    descriptor = file_offset(sections, u32(data, optional + 96 + 8))
    while u32(data, descriptor + 12):
        if read_name(data, sections, u32(data, descriptor + 12)).upper() == library:
            table = u32(data, descriptor + 16)
            for index in itertools.count():
                entry = u32(data, file_offset(sections, table + 4 * index))
                if entry == 0:
                    break
                if entry & 0x80000000 == 0 and read_name(data, sections, entry + 2) == function:
                    return u32(data, optional + 28) + table + 4 * index
        descriptor += 20
    raise Refused("the file does not import %s from %s" % (function, library))


def read_name(data, sections, rva):
    at = file_offset(sections, rva)
    return bytes(data[at:data.index(b"\0", at)]).decode("ascii")


def pack(original, stub):
    data = bytearray(original)
    pe, optional, sections = read_headers(data)
    if u16(data, pe + 22) & 0x0001 == 0 or u32(data, optional + 96 + 8 * 5):
        raise Refused("the file carries relocations")
    base = u32(data, optional + 28)
    section_alignment, file_alignment = u32(data, optional + 32), u32(data, optional + 36)
    if len(sections) < 2 or sorted(sections, key=lambda s: s["rva"]) != sections:
        raise Refused("the sections are not two or more in the order of their addresses")
    code, last = sections[0], sections[-1]
    code_start, code_end = code["rva"], code["rva"] + code["virtual_size"]
    entry = u32(data, optional + 16)
    if not code_start <= entry < code_end or not code["raw_size"]:
        raise Refused("the entry point is not in the data of the first section")
    for index in range(u32(data, optional + 92)):
        rva, size = struct.unpack_from("<II", data, optional + 96 + 8 * index)
        if index == 4 and rva:
            raise Refused("the file is signed")
        if index == 9 and rva:
            raise Refused("the file has thread-local data, whose routines run before the entry")
        if size and rva < code_end and rva + size > code_start:
            raise Refused("table %d of the loader lies in the code section" % index)
    placed = [s for s in sections if s["raw_size"]]
    if sorted(placed, key=lambda s: s["raw_offset"]) != placed:
        raise Refused("the sections' data are not in the order of their addresses")
    if placed[-1]["raw_offset"] + placed[-1]["raw_size"] != len(data):
        raise Refused("data after the last section")

    plain = bytes(data[code["raw_offset"]:code["raw_offset"] +
                       min(code["raw_size"], code["virtual_size"])]).rstrip(b"\0")
    if not plain:
        raise Refused("the code section is empty")
    stream = bit_lz.compress(plain)
    if bit_lz.decompress(stream, len(plain)) != plain:
        raise Refused("the compressed code does not decode to the code")

    # The start routine and the stream follow the last section's own data, in that section.
    at = align(last["virtual_size"], 16)
    routine = bytearray(stub)
    fill(routine, STREAM, base + last["rva"] + at + len(routine))
    fill(routine, CODE, base + code_start)
    fill(routine, CODE_END, base + code_start + len(plain))
    fill(routine, ENTRY, base + entry)
    fill(routine, CODE_SIZE, code["virtual_size"])
    if b"KERNEL32\0" not in routine:
        raise Refused("the start routine does not hold the library's name")
    fill(routine, NAMES, base + last["rva"] + at + routine.find(b"KERNEL32\0"))
    fill(routine, GET_MODULE_HANDLE,
         import_slot(data, optional, sections, "KERNEL32.DLL", "GetModuleHandleA"))
    fill(routine, GET_PROC_ADDRESS,
         import_slot(data, optional, sections, "KERNEL32.DLL", "GetProcAddress"))
    own = bytes(data[last["raw_offset"]:last["raw_offset"] + last["raw_size"]])
    body = own[:at] + bytes(at - min(at, len(own))) + bytes(routine) + stream
    body += bytes(align(len(body), file_alignment) - len(body))

    # The file: the headers, then the data of every section but the code, moved up in turn.
    out = bytearray(data[:u32(data, optional + 60)])
    for s in sections[1:]:
        raw = body if s is last else data[s["raw_offset"]:s["raw_offset"] + s["raw_size"]]
        put32(out, s["header"] + 16, len(raw))
        put32(out, s["header"] + 20, len(out) if raw else 0)
        out += raw
    put32(out, last["header"] + 8, len(body))
    # The start routine runs from the last section but never writes it: when that section holds
    # the resources, which the program only reads, it loses the write access the linker gave it.
    flags = u32(out, last["header"] + 36) | EXECUTE
    resources = u32(data, optional + 96 + 8 * 2)
    if last["rva"] <= resources < last["rva"] + last["virtual_size"]:
        flags &= ~WRITE
    put32(out, last["header"] + 36, flags)
    put32(out, code["header"] + 16, 0)
    put32(out, code["header"] + 20, 0)
    put32(out, code["header"] + 36, u32(out, code["header"] + 36) | WRITE)

    put32(out, optional + 4, sum(u32(out, s["header"] + 16) for s in sections
                                 if u32(out, s["header"] + 36) & CODE_CONTENT))
    put32(out, optional + 8, sum(u32(out, s["header"] + 16) for s in sections
                                 if u32(out, s["header"] + 36) & INITIALISED_DATA))
    put32(out, optional + 16, last["rva"] + at)    # the entry point: the start routine
    put32(out, optional + 56, align(last["rva"] + len(body), section_alignment))
    put32(out, optional + 64, 0)
    put32(out, optional + 64, checksum(bytes(out)))
    return bytes(out), len(plain), len(stream)


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    stub_path, path = sys.argv[1:]
    try:
        with open(path, "rb") as f:
            original = f.read()
        packed, plain, stream = pack(original, stub_code(stub_path))
    except (OSError, Refused) as problem:
        print("pack_pe: %s: %s" % (path, problem), file=sys.stderr)
        return 1
    # Written beside the file and then put in its place, so that a failed write leaves it whole.
    with open(path + ".packing", "wb") as f:
        f.write(packed)
    os.chmod(path + ".packing", os.stat(path).st_mode)
    os.replace(path + ".packing", path)
    print("pack_pe: code %d bytes, stored in %d; file %d bytes to %d" %
          (plain, stream, len(original), len(packed)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
