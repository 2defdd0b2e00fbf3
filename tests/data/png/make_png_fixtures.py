#!/usr/bin/env python3
"""Writes the small PNG files the PNG codec's tests read, with Python's own
zlib, so that they come from another encoder than the one under test.

palette_trns.png  4x2, 2-bit palette, entry 0 fully transparent (tRNS):
                  rows 0 1 2 3 / 3 2 1 0 over red, green, blue, grey 0x80.
rgba16_adam7.png  5x3, 16 bits a channel, RGBA, Adam7-interlaced: the colour of
                  pixel (x, y) is `rgba16_pixel`, fully transparent where x == y.
"""
import struct
import sys
import zlib


def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def png(width, height, depth, colour_type, interlace, raw, extra=b""):
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def palette_trns():
    rows = [[0, 1, 2, 3], [3, 2, 1, 0]]
    raw = b""
    for row in rows:  # filter 0, four 2-bit indices packed into one byte
        raw += b"\x00" + bytes([row[0] << 6 | row[1] << 4 | row[2] << 2 | row[3]])
    plte = chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 0x80, 0x80, 0x80]))
    trns = chunk(b"tRNS", bytes([0]))
    return png(4, 2, 2, 3, 0, raw, plte + trns)


def rgba16_pixel(x, y):
    # Each channel a multiple of 257, so its 8-bit value is exact.
    r, g, b = 0x11 * (x + 1), 0x22 * (y + 1), 0x10 * (x + y) + 0x05
    a = 0 if x == y else 255
    return [v * 257 for v in (r, g, b, a)]


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def rgba16_adam7(width=5, height=3):
    raw = b""
    for x0, y0, dx, dy in ADAM7:
        xs = range(x0, width, dx)
        if not xs:
            continue
        for y in range(y0, height, dy):
            raw += b"\x00" + b"".join(struct.pack(">4H", *rgba16_pixel(x, y)) for x in xs)
    return png(width, height, 16, 6, 1, raw)


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for name, data in (("palette_trns.png", palette_trns()), ("rgba16_adam7.png", rgba16_adam7())):
        with open(f"{folder}/{name}", "wb") as f:
            f.write(data)
