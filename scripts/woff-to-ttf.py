#!/usr/bin/env python3
"""Unpacks a WOFF (version 1) font into the plain TrueType/OpenType file it wraps.

The console face is only published as WOFF; FreeType could read that directly,
but the Windows font back ends cannot, so the program bundles the unwrapped file.
"""
import struct
import sys
import zlib


def woff_to_sfnt(data: bytes) -> bytes:
    signature, flavor, _length, num_tables = struct.unpack_from(">4sIIH", data, 0)
    if signature != b"wOFF":
        raise ValueError("not a WOFF 1 file")
    entries = []
    for i in range(num_tables):
        tag, offset, comp_len, orig_len, checksum = struct.unpack_from(">4sIIII", data, 44 + 20 * i)
        raw = data[offset:offset + comp_len]
        table = zlib.decompress(raw) if comp_len < orig_len else raw
        if len(table) != orig_len:
            raise ValueError(f"table {tag!r}: expected {orig_len} bytes, got {len(table)}")
        entries.append((tag, checksum, table))

    entries.sort(key=lambda e: e[0])
    power = 1
    while power * 2 <= num_tables:
        power *= 2
    search_range = power * 16
    entry_selector = power.bit_length() - 1
    range_shift = num_tables * 16 - search_range

    header = struct.pack(">IHHHH", flavor, num_tables, search_range, entry_selector, range_shift)
    offset = 12 + 16 * num_tables
    directory = b""
    body = b""
    for tag, checksum, table in entries:
        directory += struct.pack(">4sIII", tag, checksum, offset + len(body), len(table))
        body += table + b"\0" * (-len(table) % 4)
    return header + directory + body


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: woff-to-ttf.py INPUT.woff OUTPUT.ttf")
    with open(sys.argv[1], "rb") as f:
        sfnt = woff_to_sfnt(f.read())
    with open(sys.argv[2], "wb") as f:
        f.write(sfnt)
