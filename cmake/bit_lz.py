#!/usr/bin/env python3
"""The compressed form of the uninstaller's code, and its reference decoder.

The stream is one run of bytes that the decoder reads front to back. Whole bytes (literals and
the low bytes of offsets) stand between the bytes that hold the control bits, each at the place
where the decoder needs it: a control byte is read when the bits of the one before are used up,
and its bits are taken from the highest down.

    the first byte of the output        a plain byte, before any control bit
    0, byte                             a literal
    1 0, gamma(high + 2), byte, gamma(length)
                                        a copy from offset high * 256 + byte + 1 back
    1 1, gamma(length)                  a copy from the offset of the copy before

gamma(v), for v >= 2, writes the bits of v after its leading 1, each followed by 1 when more
follow and 0 after the last. Copies are at least 2 bytes long and may overlap what they write.
The output's length is known to the decoder, which stops there: the stream has no end marker.

Used by pack_pe.py; usage as a program, for a look at a file's figures: bit_lz.py FILE
"""
import sys

CANDIDATES = 256    # earlier places tried per position, nearest first
NICE_LENGTH = 96    # a copy this long is taken as it is, without weighing its shorter forms


def gamma_bits(value):
    return 2 * (value.bit_length() - 1)


def copy_bits(offset, length):
    return 2 + gamma_bits(((offset - 1) >> 8) + 2) + 8 + gamma_bits(length)


def repeat_bits(length):
    return 2 + gamma_bits(length)


def _match_length(data, at, source, limit):
    length = 0
    while length < limit and data[at + length] == data[source + length]:
        length += 1
    return length


def _parse(data):
    """The cheapest sequence of literals and copies, by the bits each costs, with the offset of
    the last copy taken from the cheapest way to each position."""
    size = len(data)
    cost = [0] + [None] * size
    step = [None] * (size + 1)   # (length, offset, repeat) of the step that reaches a position
    last = [0] * (size + 1)      # the offset a repeated copy uses from this position
    chains = {}
    cost[1], step[1] = 8, (1, 0, False)

    def offer(to, bits, how, offset):
        if cost[to] is None or bits < cost[to]:
            cost[to], step[to], last[to] = bits, how, offset

    def remember(at):
        if at + 1 < size:
            chains.setdefault(data[at:at + 2], []).append(at)

    remember(0)
    at = 1
    while at < size:
        here, limit = cost[at], size - at
        offer(at + 1, here + 9, (1, 0, False), last[at])
        longest = 1
        if last[at] and limit >= 2:
            length = _match_length(data, at, at - last[at], limit)
            for n in range(2, length + 1):
                offer(at + n, here + repeat_bits(n), (n, last[at], True), last[at])
            longest = length
        taken = None
        for source in reversed(chains.get(data[at:at + 2], [])[-CANDIDATES:]):
            length = _match_length(data, at, source, limit)
            if length <= longest:
                continue
            offset = at - source
            for n in range(max(2, longest + 1), length + 1):
                offer(at + n, here + copy_bits(offset, n), (n, offset, False), offset)
            longest = length
            if length >= NICE_LENGTH:
                taken = length
                break
        remember(at)
        if taken:
            # A long copy: the positions inside it are reached by it alone.
            for inside in range(at + 1, at + taken):
                remember(inside)
            at += taken
            continue
        at += 1
    steps = []
    at = size
    while at > 1:
        steps.append(step[at])
        at -= step[at][0]
    steps.reverse()
    return steps


class _BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.control = None
        self.left = 0

    def bit(self, value):
        if self.left == 0:
            self.control, self.left = len(self.out), 8
            self.out.append(0)
        self.left -= 1
        if value:
            self.out[self.control] |= 1 << self.left

    def byte(self, value):
        self.out.append(value)

    def gamma(self, value):
        for shift in range(value.bit_length() - 2, -1, -1):
            self.bit((value >> shift) & 1)
            self.bit(1 if shift else 0)


def compress(data):
    if not data:
        raise ValueError("nothing to compress")
    writer = _BitWriter()
    writer.byte(data[0])
    at = 1
    for length, offset, repeat in _parse(bytes(data)):
        if length == 1 and offset == 0 and not repeat:
            writer.bit(0)
            writer.byte(data[at])
        elif repeat:
            writer.bit(1)
            writer.bit(1)
            writer.gamma(length)
        else:
            writer.bit(1)
            writer.bit(0)
            writer.gamma(((offset - 1) >> 8) + 2)
            writer.byte((offset - 1) & 0xFF)
            writer.gamma(length)
        at += length
    return bytes(writer.out)


def decompress(stream, size):
    """What the start-up code of a packed file does, step for step; refuses a stream that reads
    or copies out of bounds."""
    out = bytearray()
    state = {"at": 0, "bits": 0, "left": 0}

    def byte():
        if state["at"] >= len(stream):
            raise ValueError("the stream ends early")
        state["at"] += 1
        return stream[state["at"] - 1]

    def bit():
        if state["left"] == 0:
            state["bits"], state["left"] = byte(), 8
        state["left"] -= 1
        return (state["bits"] >> state["left"]) & 1

    def gamma():
        value = 1
        while True:
            value = value * 2 + bit()
            if not bit():
                return value

    out.append(byte())
    offset = 0
    while len(out) < size:
        if not bit():
            out.append(byte())
            continue
        if not bit():
            high = gamma() - 2
            offset = high * 256 + byte() + 1
        length = gamma()
        if offset == 0 or offset > len(out) or len(out) + length > size:
            raise ValueError("a copy out of bounds")
        for _ in range(length):
            out.append(out[-offset])
    return bytes(out)


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    packed = compress(data)
    if decompress(packed, len(data)) != data:
        print("bit_lz: the stream does not give the input back", file=sys.stderr)
        return 1
    print("%d bytes to %d (%.1f %%)" % (len(data), len(packed), 100.0 * len(packed) / len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
