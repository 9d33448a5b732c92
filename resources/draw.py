#!/usr/bin/env python3
"""Draws the button glyphs and the window icon as 16-colour pixel art.

Run from anywhere: python3 resources/draw.py
Writes BitBtn1.bmp, BitBtn2.bmp, BitBtn3.bmp and MAINICON.ico next to itself, and the
application icon for the desktop's hicolor theme in hicolor/<size>x<size>/apps/ and, as a
drawing that scales, in hicolor/scalable/apps/.
Standard library only, so it works on a bare Debian install.
"""

import math
import os
import struct
import zlib

# Classic 16-colour VGA palette; glyphs refer to colours by these indices.
PALETTE = [
    (0, 0, 0),        # 0 black
    (128, 0, 0),      # 1 maroon
    (0, 128, 0),      # 2 green
    (128, 128, 0),    # 3 olive
    (0, 0, 128),      # 4 navy
    (128, 0, 128),    # 5 purple
    (0, 128, 128),    # 6 teal
    (192, 192, 192),  # 7 silver
    (128, 128, 128),  # 8 grey
    (255, 0, 0),      # 9 red
    (0, 255, 0),      # 10 lime
    (255, 255, 0),    # 11 yellow
    (0, 0, 255),      # 12 blue
    (255, 0, 255),    # 13 fuchsia
    (0, 255, 255),    # 14 aqua
    (255, 255, 255),  # 15 white
]
BLACK, MAROON, GREEN, OLIVE, NAVY = 0, 1, 2, 3, 4
SILVER, GREY, RED, WHITE = 7, 8, 9, 15

# Button glyphs use olive as the transparent colour (taken from the
# bottom-left pixel), so it must never appear inside a drawing.
TRANSPARENT = OLIVE

GLYPH = 16


# --- canvas and drawing helpers ------------------------------------------

class Canvas:
    """A grid of palette indices, row 0 at the top."""

    def __init__(self, width, height, fill):
        self.width = width
        self.height = height
        self.rows = [[fill] * width for _ in range(height)]

    def get(self, x, y):
        return self.rows[y][x]

    def set(self, x, y, colour):
        # Clipping here lets shapes run off the edge without special cases.
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = colour

    def line(self, x0, y0, x1, y1, colour):
        """Bresenham line, both ends included."""
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx = 1 if x0 < x1 else -1
        sy = 1 if y0 < y1 else -1
        err = dx + dy
        while True:
            self.set(x0, y0, colour)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def ring(self, cx, cy, r_in, r_out, colour):
        """Pixels whose centres lie between the two radii; r_in < 0 fills."""
        for y in range(self.height):
            for x in range(self.width):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if r_in < d <= r_out:
                    self.set(x, y, colour)

    def disc(self, cx, cy, r, colour):
        self.ring(cx, cy, -1.0, r, colour)

    def sprite(self, x0, y0, art, colours):
        """Stamps ASCII art; characters missing from `colours` stay untouched."""
        for dy, text in enumerate(art):
            for dx, ch in enumerate(text):
                if ch in colours:
                    self.set(x0 + dx, y0 + dy, colours[ch])

    def blit(self, other, x0, y0):
        for y in range(other.height):
            for x in range(other.width):
                self.set(x0 + x, y0 + y, other.get(x, y))


def polar(cx, cy, radius, hour):
    """Pixel at `radius` from the centre in the direction of a clock hour."""
    angle = math.radians(hour * 30.0)
    return (int(math.floor(cx + radius * math.sin(angle))),
            int(math.floor(cy - radius * math.cos(angle))))


def luminance(index):
    r, g, b = PALETTE[index]
    return 0.299 * r + 0.587 * g + 0.114 * b


def emboss(glyph, background):
    """Grey-and-white relief of a glyph, as old toolkits drew disabled buttons.

    Light colours (white faces, silver) count as background, as they did in
    the monochrome mask those toolkits used, so only the outline survives.
    """
    shape = [[glyph.get(x, y) != background and luminance(glyph.get(x, y)) < 160
              for x in range(glyph.width)] for y in range(glyph.height)]
    out = Canvas(glyph.width, glyph.height, background)
    # Highlight first, so the grey shape covers it wherever they overlap.
    for y in range(glyph.height):
        for x in range(glyph.width):
            if shape[y][x]:
                out.set(x + 1, y + 1, WHITE)
    for y in range(glyph.height):
        for x in range(glyph.width):
            if shape[y][x]:
                out.set(x, y, GREY)
    return out


def button_strip(glyph):
    """Enabled glyph on the left, its disabled relief on the right."""
    strip = Canvas(2 * GLYPH, GLYPH, TRANSPARENT)
    strip.blit(glyph, 0, 0)
    strip.blit(emboss(glyph, TRANSPARENT), GLYPH, 0)
    assert strip.get(0, GLYPH - 1) == TRANSPARENT, "transparent key pixel lost"
    return strip


# --- the drawings --------------------------------------------------------

RUNNER = [
    ".....##",
    ".....##",
    "...###.",
    ".##.#.#",
    "#..##..",
    "...#...",
    "..##...",
    ".#..#..",
    "#...#..",
    "....##.",
]


def draw_start():
    """Two runners on a track."""
    g = Canvas(GLYPH, GLYPH, TRANSPARENT)
    g.line(0, 1, 15, 1, BLACK)
    g.line(0, 14, 15, 14, BLACK)
    g.sprite(1, 3, RUNNER, {"#": RED})
    g.sprite(9, 3, RUNNER, {"#": RED})
    return g


def draw_stop():
    """Dial with a heavy red rim, stopped hands."""
    g = Canvas(GLYPH, GLYPH, TRANSPARENT)
    c = GLYPH / 2.0
    g.disc(c, c, 7.3, WHITE)
    g.ring(c, c, 5.2, 7.3, RED)
    g.line(7, 7, 7, 3, BLACK)      # minute hand, pointing at 12
    g.line(8, 8, 10, 10, NAVY)     # second hand, towards 4-5
    g.set(8, 7, BLACK)
    g.set(7, 8, BLACK)
    return g


def draw_lap():
    """Dial with a thin black rim and green hour ticks."""
    g = Canvas(GLYPH, GLYPH, TRANSPARENT)
    c = GLYPH / 2.0
    g.disc(c, c, 7.3, WHITE)
    g.ring(c, c, 6.2, 7.3, BLACK)
    # Long ticks at the quarters, single dots at the other hours.
    g.line(7, 2, 8, 2, GREEN)
    g.line(7, 13, 8, 13, GREEN)
    g.line(2, 7, 2, 8, GREEN)
    g.line(13, 7, 13, 8, GREEN)
    for hour in (1, 2, 4, 5, 7, 8, 10, 11):
        x, y = polar(c, c, 5.0, hour)
        g.set(x, y, GREEN)
    g.line(7, 7, 8, 8, BLACK)      # centre boss
    g.line(8, 7, 7, 8, BLACK)
    return g


# 3 x 5 digits for the icon numerals.
DIGITS = {
    "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["##.", "..#", ".#.", "#..", "###"],
    "3": ["##.", "..#", ".#.", "..#", "##."],
    "6": ["###", "#..", "###", "#.#", "###"],
    "9": ["###", "#.#", "###", "..#", "###"],
}


def text(canvas, x, y, digits, colour, scale=1):
    """Numerals of the 3 x 5 font, each of its pixels a square of `scale`."""
    for ch in digits:
        for dy, row in enumerate(DIGITS[ch]):
            for dx, bit in enumerate(row):
                if bit == "#":
                    for sy in range(scale):
                        for sx in range(scale):
                            canvas.set(x + scale * dx + sx, y + scale * dy + sy, colour)
        x += 4 * scale


def draw_icon():
    """Square white clock face showing ten past ten."""
    size = 32
    g = Canvas(size, size, WHITE)
    g.line(0, 0, size - 1, 0, GREY)
    g.line(0, size - 1, size - 1, size - 1, GREY)
    g.line(0, 0, 0, size - 1, GREY)
    g.line(size - 1, 0, size - 1, size - 1, GREY)

    text(g, 12, 2, "12", BLACK)
    text(g, 27, 13, "3", BLACK)
    text(g, 14, 25, "6", BLACK)
    text(g, 2, 13, "9", BLACK)
    c = size / 2.0
    for hour in (1, 2, 4, 5, 7, 8, 10, 11):
        x, y = polar(c, c, 12.0, hour)
        g.set(x, y, GREY)

    # Long thin minute hand, short doubled hour hand, so they stay apart.
    g.line(16, 15, 24, 11, BLACK)   # minute hand towards 2
    g.line(15, 15, 10, 12, BLACK)   # hour hand towards 10
    g.line(15, 16, 10, 13, BLACK)
    g.disc(c, c, 1.5, BLACK)
    return g


def draw_icon_small(size=16):
    """The same face drawn for small sizes: bars for the quarters, one-pixel hands.

    Laid out for 16 x 16; the hicolor theme's 22 and 24 px icons take the same
    marks at the same distance from the rim, the hands lengthened with the face.
    """
    g = Canvas(size, size, WHITE)
    g.line(0, 0, size - 1, 0, GREY)
    g.line(0, size - 1, size - 1, size - 1, GREY)
    g.line(0, 0, 0, size - 1, GREY)
    g.line(size - 1, 0, size - 1, size - 1, GREY)
    c = size // 2
    k = size / 16.0
    # The quarters as short black bars, the other hours left out.
    g.line(c - 1, 2, c, 2, BLACK)
    g.line(c - 1, size - 3, c, size - 3, BLACK)
    g.line(2, c - 1, 2, c, BLACK)
    g.line(size - 3, c - 1, size - 3, c, BLACK)
    # Ten past ten, as on the large face: the minute hand longer than the hour hand.
    g.line(c, c - 1, c + round(3 * k), c - 1 - round(2 * k), BLACK)
    g.line(c - 1, c - 1, c - 1 - round(2 * k), c - 1 - round(1 * k), BLACK)
    g.set(c - 1, c, BLACK)
    g.set(c, c, BLACK)
    return g


def draw_icon_large():
    """The face drawn for 48 x 48: numerals of doubled pixels, dots and hands of two."""
    size = 48
    g = Canvas(size, size, WHITE)
    g.line(0, 0, size - 1, 0, GREY)
    g.line(0, size - 1, size - 1, size - 1, GREY)
    g.line(0, 0, 0, size - 1, GREY)
    g.line(size - 1, 0, size - 1, size - 1, GREY)
    text(g, 17, 3, "12", BLACK, 2)
    text(g, 39, 19, "3", BLACK, 2)
    text(g, 21, 35, "6", BLACK, 2)
    text(g, 3, 19, "9", BLACK, 2)
    c = size / 2.0
    for hour in (1, 2, 4, 5, 7, 8, 10, 11):
        x, y = polar(c, c, 18.0, hour)
        for d in ((0, 0), (1, 0), (0, 1), (1, 1)):
            g.set(x + d[0] - 1, y + d[1] - 1, GREY)
    # The minute hand two pixels wide towards 2, the hour hand three wide towards 10.
    g.line(24, 23, 36, 17, BLACK)
    g.line(24, 22, 36, 16, BLACK)
    g.line(23, 23, 16, 19, BLACK)
    g.line(23, 24, 16, 20, BLACK)
    g.line(23, 25, 16, 21, BLACK)
    g.disc(c, c, 2.5, BLACK)
    return g


def svg_icon():
    """The face as a drawing that scales: a 32-unit square like the 32 x 32 picture, the
    numerals in the same pixel font, dots, round hands."""
    def hexcolour(index):
        return "#%02x%02x%02x" % PALETTE[index]

    cells = Canvas(32, 32, WHITE)
    text(cells, 12, 2, "12", BLACK)
    text(cells, 27, 13, "3", BLACK)
    text(cells, 14, 25, "6", BLACK)
    text(cells, 2, 13, "9", BLACK)
    numerals = "".join("M%d %dh1v1h-1z" % (x, y) for y in range(32) for x in range(32)
                       if cells.get(x, y) == BLACK)
    dots = []
    for hour in (1, 2, 4, 5, 7, 8, 10, 11):
        angle = math.radians(hour * 30.0)
        dots.append('<circle cx="%.3f" cy="%.3f" r="0.6"/>'
                    % (16 + 12.5 * math.sin(angle), 16 - 12.5 * math.cos(angle)))
    return "\n".join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">',
        '  <rect x="0.5" y="0.5" width="31" height="31" fill="%s" stroke="%s"/>'
        % (hexcolour(WHITE), hexcolour(GREY)),
        '  <path fill="%s" d="%s"/>' % (hexcolour(BLACK), numerals),
        '  <g fill="%s">%s</g>' % (hexcolour(GREY), "".join(dots)),
        '  <g stroke="%s" stroke-linecap="round" fill="none">' % hexcolour(BLACK),
        '    <line x1="16" y1="16" x2="24.5" y2="11.5" stroke-width="1"/>',
        '    <line x1="16" y1="16" x2="10.5" y2="13" stroke-width="2"/>',
        '  </g>',
        '  <circle cx="16" cy="16" r="1.5" fill="%s"/>' % hexcolour(BLACK),
        '</svg>',
        '',
    ])


# --- file writers --------------------------------------------------------

def palette_bytes():
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)


def pixels_4bpp(canvas):
    """Bottom-up rows, two pixels per byte, each row padded to 4 bytes."""
    out = bytearray()
    for y in reversed(range(canvas.height)):
        row = canvas.rows[y] + [0] * (canvas.width % 2)
        data = bytes((row[i] << 4) | row[i + 1] for i in range(0, len(row), 2))
        out += data + b"\0" * (-len(data) % 4)
    return bytes(out)


def info_header(width, height, image_size):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0,
                       image_size, 0, 0, len(PALETTE), 0)


def write_bmp(path, canvas):
    pixels = pixels_4bpp(canvas)
    offset = 14 + 40 + 4 * len(PALETTE)
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset))
        f.write(info_header(canvas.width, canvas.height, len(pixels)))
        f.write(palette_bytes())
        f.write(pixels)


def ico_image(canvas):
    xor = pixels_4bpp(canvas)
    # Fully opaque: an all-zero AND mask, rows padded to 4 bytes.
    and_row = (canvas.width + 31) // 32 * 4
    mask = b"\0" * (and_row * canvas.height)
    # Icon bitmaps declare double height to cover both the XOR and AND parts.
    return (info_header(canvas.width, 2 * canvas.height, len(xor) + len(mask))
            + palette_bytes() + xor + mask)


def png_bytes(canvas):
    rows = [bytes(row) for row in canvas.rows]
    return png_data(canvas.width, canvas.height, 3, rows, PALETTE)


def write_ico(path, canvases):
    """One icon file holding each canvas as an image of its own size: a bitmap, or from 256 x 256
    on a PNG, as Windows from Vista on reads them, a fraction of the bitmap's size."""
    images = [png_bytes(c) if c.width >= 256 else ico_image(c) for c in canvases]
    offset = 6 + 16 * len(images)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)))
        for canvas, image in zip(canvases, images):
            # A size of 256 is written as 0.
            f.write(struct.pack("<BBBBHHII", canvas.width % 256, canvas.height % 256,
                                len(PALETTE), 0, 1, 4, len(image), offset))
            offset += len(image)
        for image in images:
            f.write(image)


def png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def png_data(width, height, colour_type, rows, palette=None):
    """8-bit PNG; each row is a bytes object without its filter byte."""
    raw = b"".join(b"\0" + row for row in rows)
    data = [png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))]
    if palette is not None:
        data.append(png_chunk(b"PLTE", b"".join(bytes(c) for c in palette)))
    # Fixed compression level and no time stamp, so a rerun writes the same bytes.
    data.append(png_chunk(b"IDAT", zlib.compress(raw, 9)))
    data.append(png_chunk(b"IEND", b""))
    return b"\x89PNG\r\n\x1a\n" + b"".join(data)


def write_png(path, width, height, colour_type, rows, palette=None):
    with open(path, "wb") as f:
        f.write(png_data(width, height, colour_type, rows, palette))


def scaled(canvas, factor):
    """Whole-factor nearest-neighbour enlargement: every pixel stays a crisp square."""
    out = Canvas(canvas.width * factor, canvas.height * factor, 0)
    out.rows = [[i for i in row for _ in range(factor)] for row in canvas.rows for _ in range(factor)]
    return out


def write_png_canvas(path, canvas):
    rows = [bytes(row) for row in canvas.rows]
    write_png(path, canvas.width, canvas.height, 3, rows, PALETTE)


# The icon's name in the theme: the application's desktop file id.
ICON_NAME = "io.github.sekundomer.stopwatch"


def icon_path(here, size, extension="png"):
    folder = os.path.join(here, "hicolor", size, "apps")
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, ICON_NAME + "." + extension)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write_bmp(os.path.join(here, "BitBtn1.bmp"), button_strip(draw_start()))
    write_bmp(os.path.join(here, "BitBtn2.bmp"), button_strip(draw_stop()))
    write_bmp(os.path.join(here, "BitBtn3.bmp"), button_strip(draw_lap()))
    icon = draw_icon()
    large = draw_icon_large()
    # Windows picks the 16 x 16 image for the title bar and the task bar's small icons, the
    # 48 x 48 one for Explorer's large icons and the 256 x 256 one for its largest views.
    write_ico(os.path.join(here, "MAINICON.ico"),
              [icon, draw_icon_small(), large, scaled(icon, 8)])
    # The theme's sizes: each drawn for its size, or a whole-factor enlargement of a drawing.
    pictures = {16: draw_icon_small(), 22: draw_icon_small(22), 24: draw_icon_small(24),
                32: icon, 48: large}
    for factor in (2, 4, 8, 16):
        pictures[32 * factor] = scaled(icon, factor)
    for size, canvas in sorted(pictures.items()):
        assert canvas.width == size
        write_png_canvas(icon_path(here, "%dx%d" % (size, size)), canvas)
    with open(icon_path(here, "scalable", "svg"), "w", encoding="utf-8", newline="\n") as f:
        f.write(svg_icon())


if __name__ == "__main__":
    main()
