#!/usr/bin/env python3
"""Writes the small seed files of the BMP and ICO fuzz targets."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def stride(width, bits):
    return ((width * bits + 31) // 32) * 4


def info_header(width, height, bits, compression=0, colors=0, size=40):
    return struct.pack('<IiiHHIIiiII', size, width, height, 1, bits, compression,
                       stride(width, bits) * abs(height), 0, 0, colors, 0) + b'\0' * (size - 40)


def bmp(width, height, bits, rows, table=b'', compression=0, masks=b'', size=40):
    colors = len(table) // 4
    head = info_header(width, height, bits, compression, colors, size) + masks + table
    pixels = b''.join(r.ljust(stride(width, bits), b'\0') for r in rows)
    offset = 14 + len(head)
    return b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset) + head + pixels


def ico(width, height, bits, rows, mask_rows, table=b''):
    colors = len(table) // 4
    head = info_header(width, height * 2, bits, 0, colors) + table
    pixels = b''.join(r.ljust(stride(width, bits), b'\0') for r in rows)
    mask = b''.join(r.ljust(stride(width, 1), b'\0') for r in mask_rows)
    image = head + pixels + mask
    entry = struct.pack('<BBBBHHII', width, height, 0, 0, 1, bits, len(image), 22)
    return struct.pack('<HHH', 0, 1, 1) + entry + image


def write(folder, name, data):
    with open(os.path.join(HERE, folder, name), 'wb') as f:
        f.write(data)


grey4 = b''.join(bytes((v, v, v, 0)) for v in (0, 85, 170, 255))
write('bmp_corpus', 'rgb24.bmp', bmp(3, 2, 24, [b'\0\0\xff\0\xff\0\xff\0\0', b'\xff' * 9]))
write('bmp_corpus', 'mono.bmp', bmp(9, 2, 1, [b'\xaa\x80', b'\x55\x00'],
                                    b'\0\0\0\0\xff\xff\xff\0'))
write('bmp_corpus', 'pal4.bmp', bmp(3, 1, 4, [b'\x01\x30'], grey4))
write('bmp_corpus', 'pal8_topdown.bmp', bmp(2, -2, 8, [b'\x00\x01', b'\x02\x03'], grey4))
write('bmp_corpus', 'rgb565.bmp', bmp(2, 1, 16, [b'\x00\xf8\xe0\x07'], compression=3,
                                      masks=struct.pack('<III', 0xF800, 0x07E0, 0x001F)))
write('bmp_corpus', 'v5_32.bmp', bmp(1, 1, 32, [b'\x10\x20\x30\x40'], compression=3,
                                     size=124))
write('ico_corpus', 'pal8.ico', ico(2, 2, 8, [b'\x00\x01', b'\x02\x03'],
                                    [b'\x80', b'\x40'], grey4))
write('ico_corpus', 'argb32.ico', ico(2, 1, 32, [b'\x00\x00\xff\xff\x00\xff\x00\x00'],
                                      [b'\x00']))
