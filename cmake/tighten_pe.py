#!/usr/bin/env python3
"""Tightens a linked 32-bit Windows executable, in place, without changing what is loaded.

1. Every import descriptor names its functions once, in the import address table: the second
   copy, the import lookup table, is cleared and the descriptor's pointer to it set to 0. Every
   loader, from Windows 95's on, then reads the names from the import address table, as it does
   for the files of the linkers that never wrote a lookup table.
2. When the names of the imported functions end the import section's data and the padding
   behind the resources can take enough of them to let that section's data end one file
   alignment unit earlier, those names move there: the loader reads each name through the
   address table, wherever it lies in the image. The names that stay are laid out again from
   the start of their block, each at an even address, as before.
3. The zero bytes at the end of each section are left out of the file: its size in the file
   shrinks to the file alignment around what is not zero, its size in memory stays, and the
   loader fills the rest with zeros, as for every section whose data ends before its memory.
   With the zero-initialised data and the cleared lookup table at the end of the last section,
   neither takes room in the file. The sections' data stay in their order, each moved up to
   the end of the one before it; nothing else in the file refers to where they lie in it. The
   header's sizes of code and of initialised data are those of the sections in the file.
4. The header checksum is computed anew.

Refuses (exit status 1, file unchanged) anything it does not expect: a file that is no 32-bit
executable, data past the last section, or a lookup table that differs from its address table.

Usage: tighten_pe.py FILE
"""
import sys

from pe_headers import Refused, checksum, file_offset, put32, read_headers, u16, u32


def drop_lookup_tables(data, optional, sections):
    directory = optional + 96
    import_rva = u32(data, directory + 8)
    if import_rva == 0:
        return
    descriptor = file_offset(sections, import_rva)
    while u32(data, descriptor + 12) != 0:  # the name of the library
        lookup_rva = u32(data, descriptor)
        if lookup_rva != 0:
            lookup = file_offset(sections, lookup_rva)
            address = file_offset(sections, u32(data, descriptor + 16))
            count = 0
            while u32(data, lookup + 4 * count) != 0:
                if u32(data, lookup + 4 * count) != u32(data, address + 4 * count):
                    raise Refused("a lookup table differs from its address table")
                count += 1
            if u32(data, address + 4 * count) != 0:
                raise Refused("an address table runs past its lookup table")
            data[lookup:lookup + 4 * count] = bytes(4 * count)
            put32(data, descriptor, 0)
        descriptor += 20


def move_import_names(data, optional, sections):
    """Moves some of the import names into the padding behind the resources when that lets the
    import section's data end one file-alignment unit earlier: the names are read-only and only
    the loader reads them, through the address table, wherever they lie in the image. Takes the
    names only where they end the import section's data (uninstaller.ld puts them there), and
    lays those that stay out again from the start of their block."""
    directory = optional + 96
    import_rva, resource_rva = u32(data, directory + 8), u32(data, directory + 16)
    if not import_rva or not resource_rva:
        return
    home = next(s for s in sections if s["rva"] <= import_rva < s["rva"] + s["raw_size"])
    owner = [s for s in sections if s["rva"] <= resource_rva < s["rva"] + s["virtual_size"]]
    if not owner or owner[0] is home or owner[0]["raw_size"] <= owner[0]["virtual_size"]:
        return
    resources = owner[0]
    # Every name, with the address-table entries that hold its address.
    slots = {}
    descriptor = file_offset(sections, import_rva)
    while u32(data, descriptor + 12):
        entry = file_offset(sections, u32(data, descriptor + 16))
        while u32(data, entry):
            if not u32(data, entry) & 0x80000000:
                slots.setdefault(u32(data, entry), []).append(entry)
            entry += 4
        descriptor += 20
    if not slots:
        return
    names = {}
    for rva in slots:
        if not home["rva"] <= rva < home["rva"] + home["raw_size"]:
            return
        at = file_offset(sections, rva)
        names[rva] = bytes(data[at:data.index(b"\0", at + 2) + 1])
    start = min(names)
    end = max(rva + len(name) for rva, name in names.items())
    tail = home["raw_offset"] + end - home["rva"]
    if any(data[tail:home["raw_offset"] + home["raw_size"]]):
        return  # other data follow the names
    alignment = u32(data, optional + 36)
    used = end - home["rva"]
    need = used - ((used + alignment - 1) // alignment - 1) * alignment
    room = resources["raw_size"] - (resources["virtual_size"] + 1) // 2 * 2
    # The fewest bytes of names, each kept at an even address, that make room enough.
    size = {rva: (len(name) + 1) // 2 * 2 for rva, name in names.items()}
    reach = {0: []}
    for rva in sorted(names):
        for total, chosen in list(reach.items()):
            if total + size[rva] <= room and total + size[rva] not in reach:
                reach[total + size[rva]] = chosen + [rva]
    enough = [total for total in reach if total >= need]
    if not enough:
        return
    moved = set(reach[min(enough)])
    data[file_offset(sections, start):tail] = bytes(tail - file_offset(sections, start))
    places = {}
    at = start
    for rva in sorted(set(names) - moved):
        places[rva] = at
        at += size[rva]
    at = resources["rva"] + (resources["virtual_size"] + 1) // 2 * 2
    for rva in sorted(moved):
        places[rva] = at
        at += size[rva]
    for rva, place in places.items():
        offset = file_offset(sections, place)
        data[offset:offset + len(names[rva])] = names[rva]
        for entry in slots[rva]:
            put32(data, entry, place)
    resources["virtual_size"] = at - resources["rva"]
    put32(data, resources["header"] + 8, resources["virtual_size"])


def trim_sections(data, optional, sections):
    """The file again, each section's data without the zeros that end it, rounded up to the file
    alignment, and packed one after the other behind the headers."""
    placed = sorted((s for s in sections if s["raw_size"]), key=lambda s: s["raw_offset"])
    if placed and placed[-1]["raw_offset"] + placed[-1]["raw_size"] != len(data):
        raise Refused("data after the last section")
    alignment = u32(data, optional + 36)
    headers_size = u32(data, optional + 60)
    out = bytearray(data[:headers_size])
    for s in placed:
        raw = data[s["raw_offset"]:s["raw_offset"] + s["raw_size"]]
        used = len(raw.rstrip(b"\0"))
        if s["virtual_size"] < used:
            put32(out, s["header"] + 8, used)  # the memory keeps every byte that is not zero
        used = (used + alignment - 1) // alignment * alignment
        put32(out, s["header"] + 20, len(out) if used else 0)
        put32(out, s["header"] + 16, used)
        s["raw_size"] = used
        out += raw[:used] + bytes(used - min(used, len(raw)))
    # The header's sizes of code and of initialised data: the file sizes of the sections that
    # hold such contents.
    put32(out, optional + 4, sum(s["raw_size"] for s in sections
                                 if u32(out, s["header"] + 36) & 0x20))
    put32(out, optional + 8, sum(s["raw_size"] for s in sections
                                 if u32(out, s["header"] + 36) & 0x40))
    return out


def tighten(original):
    data = bytearray(original)
    pe, optional, sections = read_headers(data)
    if u32(data, pe + 12) != 0:  # a symbol table would follow the sections
        raise Refused("a symbol table is present")
    drop_lookup_tables(data, optional, sections)
    move_import_names(data, optional, sections)
    data = trim_sections(data, optional, sections)
    put32(data, optional + 64, 0)
    put32(data, optional + 64, checksum(bytes(data)))
    return bytes(data)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    path = sys.argv[1]
    with open(path, "rb") as f:
        original = f.read()
    try:
        tightened = tighten(original)
    except Refused as problem:
        print("tighten_pe: %s: %s" % (path, problem), file=sys.stderr)
        return 1
    if tightened != original:
        with open(path, "wb") as f:
            f.write(tightened)
    return 0


if __name__ == "__main__":
    sys.exit(main())
