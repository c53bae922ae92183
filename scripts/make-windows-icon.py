#!/usr/bin/env python3
"""Renders packaging/icons/tessaro-tools.svg into the Windows icon file.

Windows builds have no SVG renderer at hand, so the .ico is kept in the
repository; run this again (on Debian, with rsvg-convert from librsvg2-bin)
whenever the SVG changes. Each size is stored as a PNG entry, which Windows
has read since Vista.
"""
import pathlib
import struct
import subprocess
import sys

SIZES = (16, 20, 24, 32, 40, 48, 64, 256)


def render_png(svg: pathlib.Path, size: int) -> bytes:
    return subprocess.run(
        ["rsvg-convert", "-w", str(size), "-h", str(size), str(svg)],
        check=True, capture_output=True).stdout


def pack_ico(images: list[tuple[int, bytes]]) -> bytes:
    header = struct.pack("<HHH", 0, 1, len(images))
    directory = b""
    body = b""
    offset = 6 + 16 * len(images)
    for size, png in images:
        side = 0 if size >= 256 else size  # 0 means 256 in an icon directory
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset + len(body))
        body += png
    return header + directory + body


def main() -> None:
    root = pathlib.Path(__file__).resolve().parent.parent
    svg = root / "packaging" / "icons" / "tessaro-tools.svg"
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "packaging" / "windows" / "tessaro-tools.ico"
    out.write_bytes(pack_ico([(size, render_png(svg, size)) for size in SIZES]))
    print(out)


if __name__ == "__main__":
    main()
