#!/usr/bin/env python3
"""Lists what a 32-bit Windows binary imports, one "LIBRARY FUNCTION" line per function
("LIBRARY #ORDINAL" for one imported by ordinal), reading every address as the loader does,
through the sections of the whole image: the names may lie in another section than the import
tables (cmake/tighten_pe.py moves some behind the resources).

Usage: list_imports.py FILE
"""
import struct
import sys


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from(
        "<H", data, pe + 20)[0]
    optional = pe + 24
    sections = [struct.unpack_from("<III", data, optional + optional_size + 40 * i + 12)
                for i in range(count)]

    def offset(rva):
        for start, raw_size, raw_offset in sections:
            if start <= rva < start + raw_size:
                return raw_offset + rva - start
        raise SystemExit("%s: address 0x%x is in no section's data" % (sys.argv[1], rva))

    def text(rva):
        at = offset(rva)
        return data[at:data.index(b"\0", at)].decode("ascii")

    descriptor = offset(struct.unpack_from("<I", data, optional + 96 + 8)[0])
    while struct.unpack_from("<I", data, descriptor + 12)[0]:
        lookup, _, _, name, address = struct.unpack_from("<IIIII", data, descriptor)
        library = text(name)
        entry = offset(lookup or address)
        while struct.unpack_from("<I", data, entry)[0]:
            value = struct.unpack_from("<I", data, entry)[0]
            print(library, "#%d" % (value & 0xFFFF) if value & 0x80000000 else text(value + 2))
            entry += 4
        descriptor += 20


if __name__ == "__main__":
    main()
