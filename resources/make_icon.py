#!/usr/bin/env python3
"""Build a 32x32, 16-colour Windows .ico from a character-grid text source.

Usage:
    make_icon.py SRC.txt OUT.ico          write the icon
    make_icon.py --check SRC.txt ICO.ico [SRC.txt ICO.ico ...]
                                          exit 1 unless each ICO.ico is exactly
                                          what its SRC.txt generates
    make_icon.py --png SRC.txt OUT.png    write an 8x preview (checkerboard
                                          where transparent)

Source format: lines starting with '#' are comments; every other line is a
pixel row.  Exactly 32 rows of exactly 32 characters, one character per
pixel, from the table CHARS below.  Blank lines are rejected rather than
skipped so a stray edit cannot silently shift the picture.
"""

import struct
import sys
import zlib

SIZE = 32

# The fixed Windows 16-colour palette, in index order, as (R, G, B).
PALETTE = [
    (0x00, 0x00, 0x00),  # 0  black
    (0x80, 0x00, 0x00),  # 1  dark red
    (0x00, 0x80, 0x00),  # 2  dark green
    (0x80, 0x80, 0x00),  # 3  dark yellow
    (0x00, 0x00, 0x80),  # 4  dark blue
    (0x80, 0x00, 0x80),  # 5  dark magenta
    (0x00, 0x80, 0x80),  # 6  dark cyan
    (0xC0, 0xC0, 0xC0),  # 7  light grey
    (0x80, 0x80, 0x80),  # 8  dark grey
    (0xFF, 0x00, 0x00),  # 9  red
    (0x00, 0xFF, 0x00),  # 10 green
    (0xFF, 0xFF, 0x00),  # 11 yellow
    (0x00, 0x00, 0xFF),  # 12 blue
    (0xFF, 0x00, 0xFF),  # 13 magenta
    (0x00, 0xFF, 0xFF),  # 14 cyan
    (0xFF, 0xFF, 0xFF),  # 15 white
]

# Source character -> palette index; None means transparent.
CHARS = {
    '.': None,
    'K': 0,   # black
    'r': 1,   # dark red
    'v': 2,   # dark green
    'o': 3,   # dark yellow (olive)
    'n': 4,   # dark blue (navy)
    'p': 5,   # dark magenta (purple)
    't': 6,   # dark cyan (teal)
    'G': 7,   # light grey
    'D': 8,   # dark grey
    'R': 9,   # red
    'g': 10,  # green
    'Y': 11,  # yellow
    'B': 12,  # blue
    'M': 13,  # magenta
    'C': 14,  # cyan
    'W': 15,  # white
}


class SourceError(Exception):
    pass


def parse_source(text, name='<source>'):
    """Return SIZE rows of SIZE entries (palette index or None)."""
    rows = []
    for lineno, line in enumerate(text.splitlines(), 1):
        if line.startswith('#'):
            continue
        if len(line) != SIZE:
            raise SourceError('%s:%d: row has %d characters, expected %d'
                              % (name, lineno, len(line), SIZE))
        row = []
        for col, ch in enumerate(line, 1):
            if ch not in CHARS:
                raise SourceError('%s:%d:%d: unknown pixel character %r'
                                  % (name, lineno, col, ch))
            row.append(CHARS[ch])
        rows.append(row)
    if len(rows) != SIZE:
        raise SourceError('%s: %d pixel rows, expected %d'
                          % (name, len(rows), SIZE))
    return rows


def build_ico(rows):
    """Encode parsed rows as the bytes of a single-image .ico file."""
    xor_stride = SIZE // 2                      # 4 bpp, already a multiple of 4
    and_stride = ((SIZE + 31) // 32) * 4        # 1 bpp, padded to 32 bits
    xor_size = xor_stride * SIZE
    and_size = and_stride * SIZE

    xor = bytearray()
    mask = bytearray()
    # DIBs are stored bottom-up.
    for row in reversed(rows):
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for x, idx in enumerate(row):
            if idx is None:
                # Transparent: black in the XOR image so nothing is
                # inverted where the mask lets the background through.
                idx = 0
                bits[x // 8] |= 0x80 >> (x % 8)
            if x % 2 == 0:
                line[x // 2] |= idx << 4
            else:
                line[x // 2] |= idx
        xor += line
        mask += bits

    palette = b''.join(struct.pack('<BBBB', b, g, r, 0)
                       for (r, g, b) in PALETTE)
    header = struct.pack('<IiiHHIIiiII',
                         40,           # biSize
                         SIZE,         # biWidth
                         SIZE * 2,     # biHeight: XOR + AND
                         1,            # biPlanes
                         4,            # biBitCount
                         0,            # biCompression (BI_RGB)
                         xor_size + and_size,
                         0, 0,         # resolution, unused for icons
                         16,           # biClrUsed
                         0)            # biClrImportant
    image = header + palette + bytes(xor) + bytes(mask)

    icondir = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII',
                        SIZE, SIZE, 16, 0,   # width, height, colours, reserved
                        1, 4,                # planes, bit count
                        len(image),
                        6 + 16)              # offset past ICONDIR + one entry
    return icondir + entry + image


def _png_chunk(tag, data):
    body = tag + data
    return struct.pack('>I', len(data)) + body + \
        struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)


def build_png(rows, scale=8):
    """Encode rows as an RGB PNG, scaled up, checkerboard where transparent."""
    light, dark = (0xFF, 0xD0, 0xF0), (0xE0, 0xA8, 0xD0)
    raw = bytearray()
    for y in range(SIZE * scale):
        raw.append(0)                   # filter type: none
        src = rows[y // scale]
        for x in range(SIZE * scale):
            idx = src[x // scale]
            if idx is None:
                # Checker cells of 4 preview pixels, i.e. half an icon pixel,
                # so the pattern cannot be mistaken for drawn pixels.
                rgb = light if ((x // 4) + (y // 4)) % 2 == 0 else dark
            else:
                rgb = PALETTE[idx]
            raw += bytes(rgb)
    w = h = SIZE * scale
    ihdr = struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + _png_chunk(b'IHDR', ihdr) +
            _png_chunk(b'IDAT', zlib.compress(bytes(raw), 9)) +
            _png_chunk(b'IEND', b''))


def _load(path):
    with open(path, 'r', encoding='ascii', newline='') as f:
        return parse_source(f.read(), path)


def _check(src, ico):
    """Return an error message, or None when ico matches src."""
    want = build_ico(_load(src))
    try:
        with open(ico, 'rb') as f:
            have = f.read()
    except OSError as e:
        return 'cannot read %s: %s' % (ico, e)
    if have != want:
        return ('%s is out of date with %s; regenerate with: '
                'python3 resources/make_icon.py %s %s' % (ico, src, src, ico))
    return None


def main(argv):
    usage = ('usage: make_icon.py SRC.txt OUT.ico\n'
             '       make_icon.py --png SRC.txt OUT.png\n'
             '       make_icon.py --check SRC.txt ICO.ico [SRC.txt ICO.ico ...]\n')
    if argv in (['-h'], ['--help']):
        sys.stdout.write(usage)
        return 0
    mode = 'ico'
    if argv and argv[0] in ('--check', '--png'):
        mode = argv[0][2:]
        argv = argv[1:]
    if (len(argv) != 2 if mode != 'check'
            else (len(argv) < 2 or len(argv) % 2)):
        sys.stderr.write(usage)
        return 2
    try:
        if mode == 'check':
            failed = False
            for src, ico in zip(argv[0::2], argv[1::2]):
                err = _check(src, ico)
                if err:
                    sys.stderr.write('make_icon: %s\n' % err)
                    failed = True
            return 1 if failed else 0
        src, out = argv
        rows = _load(src)
    except (OSError, UnicodeDecodeError) as e:
        sys.stderr.write('make_icon: cannot read source: %s\n' % e)
        return 1
    except SourceError as e:
        sys.stderr.write('make_icon: %s\n' % e)
        return 1

    # Encode fully before opening the output, so a bad source never
    # truncates an icon that is already there.
    data = build_ico(rows) if mode == 'ico' else build_png(rows)
    try:
        with open(out, 'wb') as f:
            f.write(data)
    except OSError as e:
        sys.stderr.write('make_icon: cannot write %s: %s\n' % (out, e))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
