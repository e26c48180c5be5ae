"""Reads an X window dump (the file that xwd writes) and writes it as a PNG, and reads the
PNG pictures of the build, with the standard library only."""

import struct
import zlib

_HEADER_FIELDS = 25


class Picture:
    """An RGB picture: width, height and rows of (r, g, b) triples."""

    def __init__(self, width, height, rows):
        self.width = width
        self.height = height
        self.rows = rows

    def pixel(self, x, y):
        return self.rows[y][x]

    def crop(self, left, top, width, height):
        rows = [row[left:left + width] for row in self.rows[top:top + height]]
        return Picture(width, height, rows)


def _mask_reader(mask):
    shift = (mask & -mask).bit_length() - 1
    top = mask >> shift
    return lambda value: ((value & mask) >> shift) * 255 // top


def read_xwd(path):
    """The picture of a 24- or 32-bit TrueColor dump, as xwd makes it of an Xvfb screen."""
    with open(path, "rb") as f:
        data = f.read()
    header = struct.unpack(">%dI" % _HEADER_FIELDS, data[:4 * _HEADER_FIELDS])
    (header_size, version, _fmt, _depth, width, height, _xoffset, byte_order, _unit,
     _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask,
     blue_mask, _bits_per_rgb, _entries, ncolors) = header[:20]
    if version != 7:
        raise ValueError("%s: not an X11 window dump (version %d)" % (path, version))
    if bits_per_pixel not in (24, 32):
        raise ValueError("%s: %d bits per pixel, only 24 and 32 are read" %
                         (path, bits_per_pixel))
    offset = header_size + 12 * ncolors
    step = bits_per_pixel // 8
    endian = "little" if byte_order == 0 else "big"
    red, green, blue = (_mask_reader(m) for m in (red_mask, green_mask, blue_mask))
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line:offset + y * bytes_per_line + width * step]
        row = []
        for x in range(0, width * step, step):
            value = int.from_bytes(line[x:x + step], endian)
            row.append((red(value), green(value), blue(value)))
        rows.append(row)
    return Picture(width, height, rows)


def write_png(picture, path):
    """Writes the picture as an 8-bit RGB PNG."""
    raw = bytearray()
    for row in picture.rows:
        raw.append(0)  # filter type None
        for r, g, b in row:
            raw += bytes((r, g, b))

    def chunk(kind, body):
        crc = zlib.crc32(kind + body) & 0xFFFFFFFF
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)

    ihdr = struct.pack(">IIBBBBB", picture.width, picture.height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", ihdr))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


def read_png(path):
    """The pixels of an 8-bit RGBA PNG that is not interlaced (as rsvg-convert writes them), as
    (width, height, [(r, g, b, a), ...]) row after row."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG file" % path)
    at, header, packed = 8, None, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            packed += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        raise ValueError("%s: not 8-bit RGBA without interlace" % path)
    raw = zlib.decompress(packed)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            left = line[x - 4] if x >= 4 else 0
            up = previous[x]
            corner = previous[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc
                                      else corner)) & 0xFF
        rows.append(line)
        previous = line
    pixels = [tuple(row[x:x + 4]) for row in rows for x in range(0, stride, 4)]
    return width, height, pixels
