#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the program's pictures into resources/: the window icon (32 x 32,
16 colours), the folder picture of the folder button (16 x 16) and the logo
(88 x 31 GIF of three frames, of which the window shows the first), and the
desktop icon in the hicolor theme at every size the menus ask for, with its
SVG, in the same motif as the window icon. For the Windows program the same
window icon and folder picture as icons (.ico) and the logo's first frame as
a bitmap (.bmp), which its resource file takes.
Plain Python, no image library: small PNG, GIF, ICO and BMP writers are below."""
import math
import os
import struct
import zlib

# The 16 colours of the classic palette.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, TEAL, SILVER, GREY, RED, YELLOW, BLUE, WHITE = 0, 4, 6, 7, 8, 9, 11, 12, 15
OLIVE, CYAN = 3, 14
TRANSPARENT = 13  # magenta marks the transparent background


class Canvas:
    def __init__(self, width, height, fill):
        self.width, self.height = width, height
        self.pixels = [[fill] * width for _ in range(height)]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def box(self, x1, y1, x2, y2, colour):
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                self.set(x, y, colour)

    def frame(self, x1, y1, x2, y2, colour):
        for x in range(x1, x2 + 1):
            self.set(x, y1, colour)
            self.set(x, y2, colour)
        for y in range(y1, y2 + 1):
            self.set(x1, y, colour)
            self.set(x2, y, colour)


def write_png(path, canvas, transparent=None):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b""
    for row in canvas.pixels:
        packed = bytes((row[i] << 4) | (row[i + 1] if i + 1 < len(row) else 0)
                       for i in range(0, len(row), 2))
        raw += b"\x00" + packed
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", canvas.width, canvas.height, 4, 3, 0, 0, 0))
    png += chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE))
    if transparent is not None:
        png += chunk(b"tRNS", bytes(0 if i == transparent else 255 for i in range(16)))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def dib_rows(canvas, transparent=None):
    """The 16-colour pixel rows of a Windows bitmap, bottom row first, each
    padded to four bytes; transparent pixels are black (the icon's mask
    clears them)."""
    rows = b""
    for row in reversed(canvas.pixels):
        row = [0 if p == transparent else p for p in row]
        packed = bytes((row[i] << 4) | (row[i + 1] if i + 1 < len(row) else 0)
                       for i in range(0, len(row), 2))
        rows += packed + b"\x00" * (-len(packed) % 4)
    return rows


def dib_header(width, height, image_size):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, image_size, 0, 0, 16, 0)


def dib_palette():
    return b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)


def write_ico(path, canvas, transparent):
    """A one-image icon of 16 colours with its transparency mask."""
    colours = dib_rows(canvas, transparent)
    mask = b""
    for row in reversed(canvas.pixels):
        bits = 0
        for x, p in enumerate(row):
            if p == transparent:
                bits |= 1 << (len(row) - 1 - x)
        packed = bits.to_bytes((len(row) + 7) // 8, "big")
        mask += packed + b"\x00" * (-len(packed) % 4)
    image = (dib_header(canvas.width, canvas.height * 2, len(colours) + len(mask)) +
             dib_palette() + colours + mask)
    ico = struct.pack("<HHH", 0, 1, 1)
    ico += struct.pack("<BBBBHHII", canvas.width % 256, canvas.height % 256, 16, 0, 1, 4,
                       len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(ico + image)


def write_bmp(path, canvas):
    """A 16-colour bitmap file."""
    pixels = dib_rows(canvas)
    offset = 14 + 40 + 16 * 4
    bmp = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    bmp += dib_header(canvas.width, canvas.height, len(pixels)) + dib_palette() + pixels
    with open(path, "wb") as f:
        f.write(bmp)


def lzw_literals(indices):
    """GIF image data for 4-bit pixels without real compression: every pixel
    is a literal code, and a clear code comes before the table would grow."""
    clear, end, bits = 16, 17, 5
    codes = [clear]
    since_clear = 0
    for index in indices:
        if since_clear == 12:
            codes.append(clear)
            since_clear = 0
        codes.append(index)
        since_clear += 1
    codes.append(end)
    out, acc, nbits = bytearray(), 0, 0
    for code in codes:
        acc |= code << nbits
        nbits += bits
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8
    if nbits:
        out.append(acc & 0xFF)
    blocks = bytearray([4])  # LZW minimum code size
    for i in range(0, len(out), 255):
        piece = out[i:i + 255]
        blocks += bytes([len(piece)]) + piece
    return bytes(blocks + b"\x00")


def write_gif(path, frames, delay_cs=50):
    width, height = frames[0].width, frames[0].height
    gif = b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF3, 0, 0)
    gif += b"".join(bytes(c) for c in PALETTE)
    for canvas in frames:
        gif += b"\x21\xF9\x04\x04" + struct.pack("<H", delay_cs) + b"\x00\x00"
        gif += b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0)
        gif += lzw_literals([p for row in canvas.pixels for p in row])
    gif += b"\x3B"
    with open(path, "wb") as f:
        f.write(gif)


def page(c, x, y, w, h):
    c.box(x, y, x + w, y + h, WHITE)
    c.frame(x, y, x + w, y + h, BLACK)
    for i in range(4):  # the folded corner
        c.set(x + w - i, y + 3 - i, TRANSPARENT)
        c.set(x + w - 3, y + i, BLACK)
        c.set(x + w - 3 + i, y + 3, BLACK)
    for line_y in range(y + 5, y + h - 1, 3):
        c.box(x + 2, line_y, x + w - 3, line_y, GREY)


def draw_icon():
    c = Canvas(32, 32, TRANSPARENT)
    page(c, 1, 1, 13, 19)
    page(c, 17, 11, 13, 19)
    # The arrow from the first page to the second.
    for i in range(11):
        c.box(8 + i, 21 + i // 3, 8 + i, 22 + i // 3, RED)
    for y in range(20, 30):
        width = 4 - abs(y - 25)
        if width >= 0:
            c.box(18, y, 18 + width, y, RED)
    return c


def draw_folder():
    c = Canvas(16, 16, TRANSPARENT)
    c.box(1, 3, 6, 4, YELLOW)
    c.frame(1, 3, 6, 5, OLIVE)
    c.box(1, 5, 14, 13, YELLOW)
    c.frame(1, 5, 14, 13, OLIVE)
    c.box(2, 6, 13, 6, WHITE)
    return c


GLYPHS = {
    "O": [".##.", "#..#", "#..#", "#..#", ".##."],
    "R": ["###.", "#..#", "###.", "#.#.", "#..#"],
    "D": ["###.", "#..#", "#..#", "#..#", "###."],
    "N": ["#..#", "##.#", "#.##", "#..#", "#..#"],
    "E": ["####", "#...", "###.", "#...", "####"],
    "P": ["###.", "#..#", "###.", "#...", "#..."],
    "A": [".##.", "#..#", "####", "#..#", "#..#"],
    "C": [".###", "#...", "#...", "#...", ".###"],
    "K": ["#..#", "#.#.", "##..", "#.#.", "#..#"],
}


def text(c, word, top, colour, scale=2):
    width = len(word) * 5 * scale - scale
    left = (c.width - width) // 2
    for n, letter in enumerate(word):
        for gy, row in enumerate(GLYPHS[letter]):
            for gx, mark in enumerate(row):
                if mark == "#":
                    x = left + (n * 5 + gx) * scale
                    y = top + gy * scale
                    c.box(x, y, x + scale - 1, y + scale - 1, colour)


def draw_logo(background, letters, stripe):
    c = Canvas(88, 31, background)
    c.frame(0, 0, 87, 30, stripe)
    text(c, "ORDNER", 3, letters)
    text(c, "PACK", 17, stripe)
    return c

# The application icon for the desktop (hicolor theme): the motif of the
# window icon as shapes on a 32 x 32 grid, so that one drawing gives the SVG
# and every PNG size. Each shape is a convex polygon filled with one colour;
# later shapes cover earlier ones.
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
SAMPLES = 4  # samples per pixel and axis for the smooth edges


def inset(polygon, d):
    """The convex polygon shrunk by d on every side (its outline's width)."""
    n = len(polygon)
    area = sum(polygon[i][0] * polygon[(i + 1) % n][1] - polygon[(i + 1) % n][0] * polygon[i][1]
               for i in range(n))
    turn = 1 if area > 0 else -1
    lines = []
    for i in range(n):
        (x1, y1), (x2, y2) = polygon[i], polygon[(i + 1) % n]
        length = ((x2 - x1) ** 2 + (y2 - y1) ** 2) ** 0.5
        nx, ny = -(y2 - y1) / length * turn, (x2 - x1) / length * turn
        lines.append(((x1 + nx * d, y1 + ny * d), (x2 - x1, y2 - y1)))
    corners = []
    for i in range(n):
        (px, py), (dx, dy) = lines[i - 1]
        (qx, qy), (ex, ey) = lines[i]
        t = ((qx - px) * ey - (qy - py) * ex) / (dx * ey - dy * ex)
        corners.append((px + t * dx, py + t * dy))
    return corners


def outlined(polygon, fill, width):
    return [(polygon, BLACK), (inset(polygon, width), fill)]


def icon_shapes(size):
    # Below 32 pixels the outline keeps one whole pixel and the page carries
    # fewer lines, so that the small icons stay crisp.
    width = max(1.0, 32.0 / size)
    line_step = 3 if size >= 32 else 5
    line_height = width
    shapes = []
    for left, top in ((1, 1), (17, 11)):
        right, bottom, fold = left + 14, top + 20, 4
        sheet = [(left, top), (right - fold, top), (right, top + fold), (right, bottom),
                 (left, bottom)]
        shapes += outlined(sheet, WHITE, width)
        corner = [(right - fold, top), (right - fold, top + fold), (right, top + fold)]
        shapes += outlined(corner, SILVER, width * 0.75)
        for y in range(top + 6, bottom - 2, line_step):
            shapes.append(([(left + 3, y), (right - 3, y), (right - 3, y + line_height),
                            (left + 3, y + line_height)], GREY))
    # The arrow from the first page to the second.
    shapes.append(([(7.5, 21), (18.5, 24.5), (18.5, 26.5), (7.5, 23)], RED))
    shapes.append(([(18, 20.5), (23.5, 25.5), (18, 30.5)], RED))
    return shapes


def fill_polygon(samples, size, polygon, colour):
    """Scan-line fill of the sample grid of a size x size icon. Corners snap
    to whole pixels, so that straight edges stay sharp at every size."""
    n = size * SAMPLES
    points = [(math.floor(x * size / 32.0 + 0.5) * SAMPLES, math.floor(y * size / 32.0 + 0.5) * SAMPLES)
              for x, y in polygon]
    top = max(0, int(min(y for _, y in points)))
    bottom = min(n - 1, int(max(y for _, y in points)) + 1)
    for row in range(top, bottom + 1):
        y = row + 0.5
        crossings = []
        for i in range(len(points)):
            (x1, y1), (x2, y2) = points[i - 1], points[i]
            if (y1 <= y < y2) or (y2 <= y < y1):
                crossings.append(x1 + (y - y1) * (x2 - x1) / (y2 - y1))
        crossings.sort()
        line = samples[row]
        for a, b in zip(crossings[0::2], crossings[1::2]):
            start, end = max(0, int(a + 0.5)), min(n, int(b + 0.5))
            if start < end:
                line[start:end] = [colour] * (end - start)


def render_icon(size):
    """RGBA rows of the icon at size x size pixels."""
    n = size * SAMPLES
    samples = [[None] * n for _ in range(n)]
    for polygon, colour in icon_shapes(size):
        fill_polygon(samples, size, polygon, colour)
    rows = []
    for y in range(size):
        row = bytearray()
        block = samples[y * SAMPLES:(y + 1) * SAMPLES]
        for x in range(size):
            r = g = b = covered = 0
            for line in block:
                for colour in line[x * SAMPLES:(x + 1) * SAMPLES]:
                    if colour is not None:
                        pr, pg, pb = PALETTE[colour]
                        r, g, b, covered = r + pr, g + pg, b + pb, covered + 1
            if covered:
                row += bytes((r // covered, g // covered, b // covered,
                              covered * 255 // (SAMPLES * SAMPLES)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def write_rgba_png(path, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    size = len(rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(b"\x00" + row for row in rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def icon_svg():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!-- SPDX-License-Identifier: GPL-3.0-or-later -->',
             '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" '
             'viewBox="0 0 32 32">']
    for polygon, colour in icon_shapes(256):
        points = " ".join(f"{x:.3f},{y:.3f}".replace(".000", "") for x, y in polygon)
        lines.append(f'  <polygon points="{points}" fill="#{"%02x%02x%02x" % PALETTE[colour]}"/>')
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def write_desktop_icons(out):
    hicolor = os.path.join(out, "icons", "hicolor")
    name = "test.ordnerpack.Ordnerpack"
    for size in ICON_SIZES:
        folder = os.path.join(hicolor, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        write_rgba_png(os.path.join(folder, name + ".png"), render_icon(size))
    folder = os.path.join(hicolor, "scalable", "apps")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".svg"), "w", encoding="utf-8") as f:
        f.write(icon_svg())


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    write_png(os.path.join(out, "ordnerpack.png"), draw_icon(), TRANSPARENT)
    write_png(os.path.join(out, "folder.png"), draw_folder(), TRANSPARENT)
    logo_frames = [
        draw_logo(NAVY, WHITE, CYAN),
        draw_logo(TEAL, WHITE, YELLOW),
        draw_logo(NAVY, YELLOW, WHITE),
    ]
    write_gif(os.path.join(out, "logo.gif"), logo_frames)
    windows = os.path.join(out, "windows")
    os.makedirs(windows, exist_ok=True)
    write_ico(os.path.join(windows, "ordnerpack.ico"), draw_icon(), TRANSPARENT)
    write_ico(os.path.join(windows, "folder.ico"), draw_folder(), TRANSPARENT)
    write_bmp(os.path.join(windows, "logo.bmp"), logo_frames[0])
    write_desktop_icons(out)


if __name__ == "__main__":
    main()
