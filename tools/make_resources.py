#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the generated resources of velmaro.exe.

  make_resources.py icon OUT.ico      the program icon: 16, 32 and 64 pixels, 32 bpp
  make_resources.py cursor OUT.cur    the link cursor: 32x32, 16 colours, hot spot 12,0
  make_resources.py strings MESSAGES.inc OUT.rc
                                      the string table, from the message catalogue

The pictures are drawn here, so that the repository holds their recipe
rather than opaque binaries.
"""
import math
import re
import struct
import sys


# --- pictures ---------------------------------------------------------------

def bitmap_header(width, height, bits, image_size, colours=0):
    # The height covers the colour image and the AND mask stacked.
    return struct.pack('<IiiHHIIiiII', 40, width, 2 * height, 1, bits, 0,
                       image_size, 0, 0, colours, 0)


def and_mask(width, height, transparent):
    """1 bpp mask, bottom-up, rows padded to 32 bits; 1 is transparent."""
    stride = (width + 31) // 32 * 4
    out = bytearray()
    for y in reversed(range(height)):
        row = bytearray(stride)
        for x in range(width):
            if transparent(x, y):
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def icon_pixel(size, x, y):
    """Colour (r, g, b, a) of one pixel of the program icon: a railway
    curve with its tangents on a rounded dark-teal tile."""
    # Supersample 4x4 for smooth edges.
    acc = [0.0, 0.0, 0.0, 0.0]
    n = 4
    for sy in range(n):
        for sx in range(n):
            u = (x + (sx + 0.5) / n) / size   # 0..1, left to right
            v = (y + (sy + 0.5) / n) / size   # 0..1, top to bottom
            r, g, b, a = icon_sample(u, v, size)
            acc[0] += r * a
            acc[1] += g * a
            acc[2] += b * a
            acc[3] += a
    a = acc[3] / (n * n)
    if acc[3] == 0:
        return (0, 0, 0, 0)
    return tuple(int(round(c / acc[3])) for c in acc[:3]) + (int(round(a * 255)),)


def _alignment_path():
    """The icon's alignment as a polyline: a straight, a quarter circle
    and a straight, in tile coordinates (0..1, y downwards)."""
    pts = [(0.08, 0.76), (0.40, 0.76)]
    cx, cy, r = 0.40, 0.40, 0.36
    for i in range(1, 64):
        t = math.pi / 2 * (1 - i / 64)
        pts.append((cx + r * math.cos(t), cy + r * math.sin(t)))
    pts += [(0.76, 0.40), (0.76, 0.08)]
    return pts


ALIGNMENT = _alignment_path()


def _distance_to_path(u, v):
    best = None
    for (ax, ay), (bx, by) in zip(ALIGNMENT, ALIGNMENT[1:]):
        ex, ey = bx - ax, by - ay
        t = max(0.0, min(1.0, ((u - ax) * ex + (v - ay) * ey) / (ex * ex + ey * ey)))
        d = math.hypot(u - ax - t * ex, v - ay - t * ey)
        best = d if best is None or d < best else best
    return best


def icon_sample(u, v, size):
    # Rounded tile.
    margin, radius = 0.03, 0.18
    dx = max(margin + radius - u, 0, u - (1 - margin - radius))
    dy = max(margin + radius - v, 0, v - (1 - margin - radius))
    if dx * dx + dy * dy > radius * radius:
        return (0, 0, 0, 0.0)
    colour = (18, 92, 104)
    # The tangents meet at the intersection point, marked in amber.
    if abs(u - 0.76) < 0.02 and 0.40 <= v <= 0.76 or abs(v - 0.76) < 0.02 and 0.40 <= u <= 0.76:
        colour = (120, 170, 176)
    if math.hypot(u - 0.76, v - 0.76) < 0.09:
        colour = (255, 190, 40)
    if _distance_to_path(u, v) <= max(0.05, 1.2 / size):
        colour = (250, 250, 240)
    return colour + (1.0,)


def make_icon(path):
    sizes = (16, 32, 64)
    images = []
    for s in sizes:
        pixels = [[icon_pixel(s, x, y) for x in range(s)] for y in range(s)]
        xor = bytearray()
        for y in reversed(range(s)):
            for x in range(s):
                r, g, b, a = pixels[y][x]
                xor += bytes((b, g, r, a))
        mask = and_mask(s, s, lambda x, y: pixels[y][x][3] == 0)
        images.append(bitmap_header(s, s, 32, len(xor) + len(mask)) + bytes(xor) + mask)
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for s, image in zip(sizes, images):
        out += struct.pack('<BBBBHHII', s, s, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    for image in images:
        out += image
    with open(path, 'wb') as f:
        f.write(out)


# A pointing hand, 32x32. 'X' black outline, 'o' white, '.' transparent.
# The fingertip is the top black pixel at column 12, row 0: the hot spot.
HAND = [
    "............X...................",
    "...........XoX..................",
    "...........XoX..................",
    "...........XoX..................",
    "...........XoX..................",
    "...........XoXXX................",
    "...........XoXoXXX..............",
    "...........XoXoXoXXX............",
    "...........XoXoXoXoX............",
    "........XX.XoXoXoXoX............",
    "........XoXXoooooooX............",
    "........XooXoooooooX............",
    ".........XoXoooooooX............",
    ".........XooooooooX.............",
    "..........XoooooooX.............",
    "..........XooooooX..............",
    "...........XoooooX..............",
    "...........XoooooX..............",
    "...........XXXXXXX..............",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
]
HOT_SPOT = (12, 0)

# The 16 colours of the cursor's palette (the standard VGA set).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def make_cursor(path):
    assert len(HAND) == 32 and all(len(row) == 32 for row in HAND)
    assert HAND[HOT_SPOT[1]][HOT_SPOT[0]] == 'X'
    index = {'X': 0, 'o': 15, '.': 0}
    xor = bytearray()
    for y in reversed(range(32)):
        for x in range(0, 32, 2):
            xor.append(index[HAND[y][x]] << 4 | index[HAND[y][x + 1]])
    mask = and_mask(32, 32, lambda x, y: HAND[y][x] == '.')
    palette = b''.join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    image = bitmap_header(32, 32, 4, len(xor) + len(mask), 16) + palette + bytes(xor) + mask
    out = struct.pack('<HHH', 0, 2, 1)
    out += struct.pack('<BBBBHHII', 32, 32, 16, 0, HOT_SPOT[0], HOT_SPOT[1], len(image), 6 + 16)
    with open(path, 'wb') as f:
        f.write(out + image)


# --- string table -------------------------------------------------------------

LITERAL = r'"(?:[^"\\]|\\.)*"'
MESSAGE = re.compile(r'^VELMARO_MESSAGE\((\d+),\s*((?:' + LITERAL + r'\s*)+)\)\s*$')


def messages(source):
    """The (number, text) pairs of the catalogue, each text one C string
    literal: a message may run on over several lines of adjacent literals."""
    pending, start = '', 0
    with open(source, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\r\n')
            if not pending and (not line.strip() or line.lstrip().startswith('//')):
                continue
            if not pending:
                start = number
            pending += (' ' if pending else '') + line.strip()
            m = MESSAGE.match(pending)
            if m:
                pieces = re.findall(LITERAL, m.group(2))
                yield m.group(1), '"' + ''.join(piece[1:-1] for piece in pieces) + '"'
                pending = ''
            elif not pending.startswith('VELMARO_MESSAGE(') or pending.endswith(')'):
                sys.exit(f'{source}:{start}: not a VELMARO_MESSAGE(id, "text") line')
    if pending:
        sys.exit(f'{source}:{start}: a VELMARO_MESSAGE without its end')


def make_strings(source, path):
    lines = ['// Made by tools/make_resources.py from app/messages.inc; do not edit.',
             '#pragma code_page(65001)', '', 'STRINGTABLE', 'BEGIN']
    count = 0
    for number, text in messages(source):
        # Both C++ and the resource compiler read \n as a line feed and
        # \" as a quote; the resource compiler writes a quote as "".
        if '\\"' in text:
            text = '"' + text[1:-1].replace('\\"', '""') + '"'
        lines.append(f'  {number} {text}')
        count += 1
    if count == 0:
        sys.exit(f'{source}: no message')
    lines += ['END', '']
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(lines))


def main(argv):
    if len(argv) == 3 and argv[1] == 'icon':
        make_icon(argv[2])
    elif len(argv) == 3 and argv[1] == 'cursor':
        make_cursor(argv[2])
    elif len(argv) == 4 and argv[1] == 'strings':
        make_strings(argv[2], argv[3])
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main(sys.argv)
