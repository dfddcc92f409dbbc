#!/usr/bin/env python3
"""Tests for make_icon.py.  Run: python3 resources/test_make_icon.py

The icon bytes are checked with a decoder written here from the file
format, not by calling back into make_icon, so a mistake in row order,
nibble order or mask polarity shows up as a wrong pixel.
"""

import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_icon  # noqa: E402

SCRIPT = os.path.join(HERE, 'make_icon.py')
ICONS = [('vanto.txt', 'vanto.ico'), ('tick.txt', 'tick.ico')]

# The Windows 16-colour palette written out independently of make_icon.
VGA = ['000000', '800000', '008000', '808000', '000080', '800080', '008080',
       'C0C0C0', '808080', 'FF0000', '00FF00', 'FFFF00', '0000FF', 'FF00FF',
       '00FFFF', 'FFFFFF']


def decode_ico(data):
    """Return (fields, palette, pixels) of a one-image 32x32 4-bpp .ico.

    pixels[y][x] is None where the mask is set, else the XOR index; y = 0 is
    the top row.  Asserts the XOR index is 0 under a set mask bit.
    """
    reserved, typ, count = struct.unpack_from('<HHH', data, 0)
    (w, h, ncol, res2, planes, bpp, nbytes,
     offset) = struct.unpack_from('<BBBBHHII', data, 6)
    (bi_size, bi_w, bi_h, bi_planes, bi_bpp, bi_comp, bi_img, _, _,
     bi_used, _) = struct.unpack_from('<IiiHHIIiiII', data, offset)
    fields = dict(reserved=reserved, type=typ, count=count, width=w,
                  height=h, colours=ncol, reserved2=res2, planes=planes,
                  bitcount=bpp, bytes=nbytes, offset=offset, bi_size=bi_size,
                  bi_width=bi_w, bi_height=bi_h, bi_planes=bi_planes,
                  bi_bitcount=bi_bpp, bi_compression=bi_comp,
                  bi_size_image=bi_img, bi_clr_used=bi_used,
                  file_size=len(data))
    pal_at = offset + bi_size
    palette = []
    for i in range(16):
        b, g, r, z = data[pal_at + 4 * i:pal_at + 4 * i + 4]
        palette.append(('%02X%02X%02X' % (r, g, b), z))
    xor_at = pal_at + 64
    and_at = xor_at + 16 * 32
    pixels = []
    for y in range(32):
        stored = 31 - y                       # bottom-up
        xrow = data[xor_at + 16 * stored:xor_at + 16 * stored + 16]
        arow = data[and_at + 4 * stored:and_at + 4 * stored + 4]
        row = []
        for x in range(32):
            byte = xrow[x // 2]
            idx = byte >> 4 if x % 2 == 0 else byte & 0x0F
            masked = arow[x // 8] & (0x80 >> (x % 8))
            if masked:
                assert idx == 0, 'XOR index %d under mask at %d,%d' % (
                    idx, x, y)
                row.append(None)
            else:
                row.append(idx)
        pixels.append(row)
    return fields, palette, pixels


def decode_png(data):
    """Return (width, height, rows of (r, g, b)) for an 8-bit RGB PNG."""
    assert data[:8] == b'\x89PNG\r\n\x1a\n'
    pos, idat, ihdr = 8, b'', None
    while pos < len(data):
        n, tag = struct.unpack_from('>I4s', data, pos)
        body = data[pos + 8:pos + 8 + n]
        crc, = struct.unpack_from('>I', data, pos + 8 + n)
        assert crc == zlib.crc32(tag + body) & 0xFFFFFFFF, tag
        if tag == b'IHDR':
            ihdr = struct.unpack('>IIBBBBB', body)
        elif tag == b'IDAT':
            idat += body
        pos += 12 + n
    w, h, depth, ctype = ihdr[:4]
    assert (depth, ctype) == (8, 2)
    raw = zlib.decompress(idat)
    stride = 1 + 3 * w
    rows = []
    for y in range(h):
        line = raw[y * stride:(y + 1) * stride]
        assert line[0] == 0, 'unexpected filter type'
        rows.append([tuple(line[1 + 3 * x:4 + 3 * x]) for x in range(w)])
    return w, h, rows


def grid(fill='.'):
    return [[fill] * 32 for _ in range(32)]


def text_of(g, header='# test\n'):
    return header + ''.join(''.join(r) + '\n' for r in g)


def expected_pixels(g):
    return [[make_icon.CHARS[c] for c in row] for row in g]


def run(*args):
    return subprocess.run([sys.executable, SCRIPT] + list(args),
                          capture_output=True, text=True)


class Encoding(unittest.TestCase):

    def sample(self):
        # Asymmetric in every direction so a flipped or swapped image differs.
        g = grid()
        letters = [c for c in make_icon.CHARS if c != '.']
        for i, c in enumerate(letters):       # every colour, on row 0
            g[0][i] = c
        g[31][0] = 'R'                         # bottom-left corner
        g[31][31] = 'g'                        # bottom-right corner
        g[5][1] = 'W'                          # odd column (low nibble)
        g[5][2] = 'K'                          # black but opaque
        for x in range(8, 16):
            g[20][x] = 'B'                     # spans a mask byte
        return g

    def test_header_fields(self):
        data = make_icon.build_ico(make_icon.parse_source(text_of(grid())))
        f, _, _ = decode_ico(data)
        xor_and = 32 * 16 + 32 * 4
        self.assertEqual((f['reserved'], f['type'], f['count']), (0, 1, 1))
        self.assertEqual((f['width'], f['height'], f['colours'],
                          f['reserved2'], f['planes'], f['bitcount']),
                         (32, 32, 16, 0, 1, 4))
        self.assertEqual(f['offset'], 22)
        self.assertEqual((f['bi_size'], f['bi_width'], f['bi_height'],
                          f['bi_planes'], f['bi_bitcount'],
                          f['bi_compression']), (40, 32, 64, 1, 4, 0))
        self.assertEqual(f['bi_size_image'], xor_and)
        self.assertIn(f['bi_clr_used'], (0, 16))
        self.assertEqual(f['bytes'], 40 + 64 + xor_and)
        self.assertEqual(f['file_size'], f['offset'] + f['bytes'])

    def test_palette_is_windows_16_colour_order(self):
        data = make_icon.build_ico(make_icon.parse_source(text_of(grid())))
        _, pal, _ = decode_ico(data)
        self.assertEqual([rgb for rgb, _ in pal], VGA)
        self.assertTrue(all(z == 0 for _, z in pal))

    def test_pixels_round_trip(self):
        g = self.sample()
        data = make_icon.build_ico(make_icon.parse_source(text_of(g)))
        _, _, pixels = decode_ico(data)
        self.assertEqual(pixels, expected_pixels(g))

    def test_letters_name_their_colours(self):
        # The legend in the sources relies on these meanings.
        names = {'K': '000000', 'r': '800000', 'v': '008000', 'G': 'C0C0C0',
                 'D': '808080', 'R': 'FF0000', 'g': '00FF00', 'Y': 'FFFF00',
                 'C': '00FFFF', 't': '008080', 'W': 'FFFFFF'}
        for ch, rgb in names.items():
            self.assertEqual(VGA[make_icon.CHARS[ch]], rgb, ch)
        self.assertIsNone(make_icon.CHARS['.'])
        used = [v for v in make_icon.CHARS.values() if v is not None]
        self.assertEqual(sorted(used), list(range(16)))

    def test_deterministic(self):
        src = text_of(self.sample())
        a = make_icon.build_ico(make_icon.parse_source(src))
        b = make_icon.build_ico(make_icon.parse_source(src))
        self.assertEqual(a, b)

    def test_comment_lines_are_ignored_anywhere(self):
        g = self.sample()
        plain = text_of(g)
        lines = plain.splitlines(True)
        lines.insert(10, '# a note between rows\n')
        self.assertEqual(make_icon.parse_source(plain),
                         make_icon.parse_source(''.join(lines)))

    def test_crlf_source_reads_the_same(self):
        plain = text_of(self.sample())
        self.assertEqual(make_icon.parse_source(plain),
                         make_icon.parse_source(plain.replace('\n', '\r\n')))


class Rejection(unittest.TestCase):

    def assertRejected(self, text, fragment):
        with self.assertRaises(make_icon.SourceError) as cm:
            make_icon.parse_source(text, 'x.txt')
        self.assertIn(fragment, str(cm.exception))

    def test_too_few_rows(self):
        self.assertRejected(text_of(grid()[:31]), '31 pixel rows')

    def test_too_many_rows(self):
        self.assertRejected(text_of(grid() + [['.'] * 32]), '33 pixel rows')

    def test_short_row(self):
        g = grid()
        g[7] = g[7][:31]
        self.assertRejected(text_of(g), 'x.txt:9:')   # header is line 1

    def test_long_row(self):
        g = grid()
        g[0].append('.')
        self.assertRejected(text_of(g), '33 characters')

    def test_trailing_space_counts(self):
        lines = text_of(grid()).splitlines(True)
        lines[3] = lines[3].rstrip('\n')[:31] + ' \n'
        self.assertRejected(''.join(lines), 'unknown pixel character')

    def test_unknown_character(self):
        g = grid()
        g[12][17] = 'Q'
        self.assertRejected(text_of(g), "x.txt:14:18: unknown pixel "
                                        "character 'Q'")

    def test_blank_line(self):
        lines = text_of(grid()).splitlines(True)
        lines.insert(5, '\n')
        self.assertRejected(''.join(lines), '0 characters')


class CommandLine(unittest.TestCase):

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, text):
        with open(self.path(name), 'w', newline='') as f:
            f.write(text)
        return self.path(name)

    def test_writes_icon(self):
        g = grid()
        g[3][4] = 'Y'
        src = self.write('a.txt', text_of(g))
        r = run(src, self.path('a.ico'))
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(self.path('a.ico'), 'rb') as f:
            _, _, pixels = decode_ico(f.read())
        self.assertEqual(pixels, expected_pixels(g))

    def test_bad_source_fails_and_keeps_old_icon(self):
        good = self.write('good.txt', text_of(grid()))
        out = self.path('a.ico')
        self.assertEqual(run(good, out).returncode, 0)
        with open(out, 'rb') as f:
            before = f.read()
        g = grid()
        g[0][0] = '?'
        bad = self.write('bad.txt', text_of(g))
        r = run(bad, out)
        self.assertNotEqual(r.returncode, 0)
        self.assertIn('unknown pixel character', r.stderr)
        with open(out, 'rb') as f:
            self.assertEqual(f.read(), before)

    def test_missing_source(self):
        r = run(self.path('nope.txt'), self.path('a.ico'))
        self.assertNotEqual(r.returncode, 0)
        self.assertIn('nope.txt', r.stderr)
        self.assertFalse(os.path.exists(self.path('a.ico')))

    def test_wrong_argument_count(self):
        self.assertNotEqual(run('only-one.txt').returncode, 0)
        self.assertNotEqual(run('--check', 'a.txt').returncode, 0)
        self.assertNotEqual(run('--check', 'a', 'b', 'c').returncode, 0)

    def test_check_detects_one_changed_byte(self):
        g = grid()
        g[10][10] = 'R'
        src = self.write('a.txt', text_of(g))
        ico = self.path('a.ico')
        run(src, ico)
        self.assertEqual(run('--check', src, ico).returncode, 0)
        with open(ico, 'rb') as f:
            data = bytearray(f.read())
        data[-1] ^= 0x01
        with open(ico, 'wb') as f:
            f.write(data)
        r = run('--check', src, ico)
        self.assertEqual(r.returncode, 1)
        self.assertIn('out of date', r.stderr)

    def test_check_detects_edited_source(self):
        g = grid()
        src = self.write('a.txt', text_of(g))
        ico = self.path('a.ico')
        run(src, ico)
        g[31][31] = 'K'
        self.write('a.txt', text_of(g))
        self.assertEqual(run('--check', src, ico).returncode, 1)

    def test_check_fails_if_any_pair_fails(self):
        a = self.write('a.txt', text_of(grid()))
        g = grid()
        g[1][1] = 'W'
        b = self.write('b.txt', text_of(g))
        run(a, self.path('a.ico'))
        run(a, self.path('b.ico'))            # b.ico built from the wrong source
        r = run('--check', a, self.path('a.ico'), b, self.path('b.ico'))
        self.assertEqual(r.returncode, 1)
        self.assertIn('b.ico', r.stderr)
        self.assertNotIn('a.ico is', r.stderr)

    def test_check_missing_icon(self):
        src = self.write('a.txt', text_of(grid()))
        r = run('--check', src, self.path('none.ico'))
        self.assertEqual(r.returncode, 1)

    def test_png_preview(self):
        g = grid()
        g[0][0] = 'R'
        g[31][30] = 'C'
        src = self.write('a.txt', text_of(g))
        out = self.path('a.png')
        r = run('--png', src, out)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(out, 'rb') as f:
            w, h, rows = decode_png(f.read())
        self.assertEqual((w, h), (256, 256))

        def rgb(ch):
            return tuple(bytes.fromhex(VGA[make_icon.CHARS[ch]]))
        # Every preview pixel of an opaque icon pixel has its colour.
        for y in range(8):
            for x in range(8):
                self.assertEqual(rows[y][x], rgb('R'))
                self.assertEqual(rows[248 + y][240 + x], rgb('C'))
        # Transparent cells show a two-tone checkerboard, not a palette
        # colour, so it cannot be confused with drawn pixels.
        cell = {rows[y][x] for y in range(8, 16) for x in range(8, 16)}
        self.assertEqual(len(cell), 2)
        self.assertFalse(cell & {tuple(bytes.fromhex(c)) for c in VGA})


class CommittedIcons(unittest.TestCase):

    def test_icons_match_their_sources(self):
        for txt, ico in ICONS:
            with open(os.path.join(HERE, txt), encoding='ascii',
                      newline='') as f:
                rows = make_icon.parse_source(f.read(), txt)
            with open(os.path.join(HERE, ico), 'rb') as f:
                data = f.read()
            f_, _, pixels = decode_ico(data)
            self.assertEqual(pixels, rows, ico)
            self.assertEqual(data, make_icon.build_ico(rows), ico)

    def test_drawings_use_their_colours(self):
        # Guard against an edit that empties or recolours a drawing.
        def colours(txt):
            with open(os.path.join(HERE, txt), encoding='ascii') as f:
                rows = make_icon.parse_source(f.read(), txt)
            return {i for row in rows for i in row if i is not None}
        self.assertTrue({1, 9} <= colours('vanto.txt'))       # reds
        self.assertTrue({7, 8, 15} <= colours('vanto.txt'))   # cloud greys
        self.assertTrue({10, 8} <= colours('tick.txt'))       # green, shadow

    def test_icon_edges_are_transparent_somewhere(self):
        for txt, _ in ICONS:
            with open(os.path.join(HERE, txt), encoding='ascii') as f:
                rows = make_icon.parse_source(f.read(), txt)
            corners = [rows[0][0], rows[0][31], rows[31][0], rows[31][31]]
            self.assertEqual(corners, [None] * 4, txt)


if __name__ == '__main__':
    unittest.main()
