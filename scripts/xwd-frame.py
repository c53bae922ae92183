#!/usr/bin/env python3
"""Judges a window capture made by xwd: has the window drawn something?

Usage: xwd-frame.py CAPTURE.xwd OUTPUT.png
Writes the capture as a PNG, prints a one-line summary and exits 0 when the frame
holds a drawing (several colours, no single colour covering nearly all of it), 1 when
it is blank. Reads 24/32-bit TrueColor captures, which is what Xvfb gives.
"""
import collections
import struct
import sys
import zlib


def read_xwd(path):
    data = open(path, "rb").read()
    fields = struct.unpack_from(">25I", data, 0)
    (header_size, version, _fmt, _depth, width, height, _xoff, byte_order, _unit, _bit_order,
     _pad, bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask, blue_mask,
     _bits_rgb, _cmap_entries, ncolors) = fields[:20]
    if version != 7:
        raise ValueError(f"not an X11 window dump (version {version})")
    if bits_per_pixel not in (24, 32):
        raise ValueError(f"unsupported {bits_per_pixel} bits per pixel")
    offset = header_size + 12 * ncolors
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def channel(pixel, mask):
        shift = (mask & -mask).bit_length() - 1
        return (pixel & mask) >> shift

    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * step]
        row = bytearray()
        for x in range(0, len(line), step):
            pixel = int.from_bytes(line[x:x + step], order)
            row += bytes((channel(pixel, red_mask), channel(pixel, green_mask), channel(pixel, blue_mask)))
        rows.append(bytes(row))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: xwd-frame.py CAPTURE.xwd OUTPUT.png")
    width, height, rows = read_xwd(sys.argv[1])
    counts = collections.Counter()
    for row in rows:
        for x in range(0, len(row), 3):
            counts[row[x:x + 3]] += 1
    total = width * height
    top_share = counts.most_common(1)[0][1] / total if total else 1.0
    write_png(sys.argv[2], width, height, rows)
    print(f"{width}x{height}, {len(counts)} colours, the commonest covers {top_share:.0%}")
    # A blank frame is one flat colour (or nearly: a lone cursor or border).
    sys.exit(0 if len(counts) >= 8 and top_share < 0.98 else 1)


if __name__ == "__main__":
    main()
