#!/usr/bin/env python3
# Draws the demo game's pictures (backgrounds, standing figures, sprites, the
# wipe mask and the caption bands) as small BMP files; run from anywhere.
import math
import os
import struct
import sys

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
KEY = (255, 0, 255)  # the transparent key colour, always the top-left pixel


def write_bmp8(name, width, height, palette, pixel):
    """An 8-bit BMP; pixel(x, y) from the top-left gives a palette index."""
    stride = (width + 3) // 4 * 4
    rows = bytearray()
    for y in range(height - 1, -1, -1):
        rows += bytes(pixel(x, y) for x in range(width)) + b"\0" * (stride - width)
    pal = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette) + b"\0" * 4 * (256 - len(palette))
    offset = 54 + len(pal)
    head = b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset)
    head += struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, 0, 0, 0, 256, 0)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(head + pal + rows)


def write_bmp24(name, width, height, pixel):
    """A 24-bit BMP; pixel(x, y) gives (r, g, b)."""
    stride = (width * 3 + 3) // 4 * 4
    rows = bytearray()
    for y in range(height - 1, -1, -1):
        for x in range(width):
            r, g, b = pixel(x, y)
            rows += bytes((b, g, r))
        rows += b"\0" * (stride - width * 3)
    head = b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54)
    head += struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, 0, 0, 0, 0, 0)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(head + rows)


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def sky():
    # Indices 0-127 sky, 128-191 far hills, 192-254 near hills, 255 the sun.
    pal = [mix((40, 90, 200), (250, 200, 150), i / 127) for i in range(128)]
    pal += [mix((70, 120, 90), (40, 80, 60), i / 63) for i in range(64)]
    pal += [mix((90, 170, 60), (30, 90, 30), i / 62) for i in range(63)]
    pal += [(255, 240, 170)]

    def px(x, y):
        if (x - 470) ** 2 + (y - 150) ** 2 < 45 ** 2:
            return 255
        far = 300 + 30 * math.sin(x / 70.0) + 15 * math.sin(x / 23.0)
        near = 360 + 25 * math.sin(x / 110.0 + 1.0)
        if y > near:
            return 192 + min(62, int((y - near) / 2))
        if y > far:
            return 128 + min(63, int((y - far) / 2))
        return min(127, y * 128 // 300)

    write_bmp8("sky.bmp", 640, 480, pal, px)


def night():
    # 320 x 240: the engine centres it on black.
    pal = [mix((5, 10, 40), (40, 40, 110), i / 199) for i in range(200)]
    pal += [(255, 255, 220), (250, 240, 180)]
    stars = {((i * 97) % 320, (i * 57) % 150) for i in range(60)}

    def px(x, y):
        if (x - 240) ** 2 + (y - 60) ** 2 < 22 ** 2:
            return 201
        if (x, y) in stars:
            return 200
        return min(199, y * 200 // 240)

    write_bmp8("night.bmp", 320, 240, pal, px)


def figure(name, dress, hair):
    """A standing figure 180 x 300 on the key colour."""
    skin, dark = (250, 215, 180), (40, 30, 30)
    pal = [KEY, skin, hair, dress, mix(dress, (0, 0, 0), 0.35), dark, (255, 255, 255)]
    w, h, cx = 180, 300, 90

    def px(x, y):
        dx = x - cx
        if (dx + 14) ** 2 + (y - 62) ** 2 < 16 or (dx - 14) ** 2 + (y - 62) ** 2 < 16:
            return 5  # eyes
        if dx * dx + (y - 60) ** 2 < 38 ** 2:
            return 2 if y < 45 or abs(dx) > 30 else 1  # hair around the face
        if 98 <= y < 110 and abs(dx) < 10:
            return 1  # neck
        if 110 <= y < 290:
            half = 30 + (y - 110) * 45 // 180
            if abs(dx) < half:
                return 4 if abs(dx) < 6 and y < 200 else 3
            if 115 <= y < 220 and half <= abs(dx) < half + 14:
                return 1  # arms
        if 290 <= y < 300 and 10 < abs(dx) < 30:
            return 5  # shoes
        return 0

    write_bmp8(name, w, h, pal, px)


def star():
    pal = [KEY, (255, 220, 60), (255, 160, 20)]

    def inside(x, y):
        ang = math.atan2(y - 24, x - 24)
        r = math.hypot(x - 24, y - 24)
        k = (ang + math.pi / 2) % (2 * math.pi / 5) / (2 * math.pi / 5)
        edge = 10 + 12 * abs(1 - 2 * k)
        return r < edge

    write_bmp8("star.bmp", 48, 48, pal, lambda x, y: (2 if math.hypot(x - 24, y - 24) < 7 else 1) if inside(x, y) else 0)


def wheel():
    # 24-bit, for the rotated sprite: coloured sectors and a rim.
    def px(x, y):
        dx, dy = x - 48, y - 48
        r = math.hypot(dx, dy)
        if r >= 46:
            return KEY
        if r >= 40:
            return (60, 60, 70)
        sector = int((math.atan2(dy, dx) + math.pi) / (2 * math.pi) * 6) % 6
        colours = [(230, 60, 60), (240, 180, 40), (80, 200, 80), (60, 160, 230), (120, 80, 220), (230, 90, 200)]
        return colours[sector] if r > 8 else (255, 255, 255)

    write_bmp24("wheel.bmp", 96, 96, px)


def mask():
    # Tiled over the screen; each tile opens as an iris from its centre.
    grey = [(i, i, i) for i in range(256)]
    write_bmp8("mask.bmp", 80, 80, grey, lambda x, y: min(255, int(math.hypot(x - 39.5, y - 39.5) * 255 / 57)))


# 5 x 7 glyphs, one string of five bits per row.
FONT = {
    "A": "01110 10001 10001 11111 10001 10001 10001", "B": "11110 10001 10001 11110 10001 10001 11110",
    "C": "01110 10001 10000 10000 10000 10001 01110", "D": "11110 10001 10001 10001 10001 10001 11110",
    "E": "11111 10000 10000 11110 10000 10000 11111", "F": "11111 10000 10000 11110 10000 10000 10000",
    "G": "01110 10001 10000 10111 10001 10001 01111", "H": "10001 10001 10001 11111 10001 10001 10001",
    "I": "01110 00100 00100 00100 00100 00100 01110", "J": "00111 00010 00010 00010 00010 10010 01100",
    "K": "10001 10010 10100 11000 10100 10010 10001", "L": "10000 10000 10000 10000 10000 10000 11111",
    "M": "10001 11011 10101 10101 10001 10001 10001", "N": "10001 10001 11001 10101 10011 10001 10001",
    "O": "01110 10001 10001 10001 10001 10001 01110", "P": "11110 10001 10001 11110 10000 10000 10000",
    "Q": "01110 10001 10001 10001 10101 10010 01101", "R": "11110 10001 10001 11110 10100 10010 10001",
    "S": "01111 10000 10000 01110 00001 00001 11110", "T": "11111 00100 00100 00100 00100 00100 00100",
    "U": "10001 10001 10001 10001 10001 10001 01110", "V": "10001 10001 10001 10001 10001 01010 00100",
    "W": "10001 10001 10001 10101 10101 10101 01010", "X": "10001 10001 01010 00100 01010 10001 10001",
    "Y": "10001 10001 01010 00100 00100 00100 00100", "Z": "11111 00001 00010 00100 01000 10000 11111",
    "0": "01110 10001 10011 10101 11001 10001 01110", "1": "00100 01100 00100 00100 00100 00100 01110",
    "2": "01110 10001 00001 00010 00100 01000 11111", "3": "11111 00010 00100 00010 00001 10001 01110",
    "4": "00010 00110 01010 10010 11111 00010 00010", "5": "11111 10000 11110 00001 00001 10001 01110",
    "6": "00110 01000 10000 11110 10001 10001 01110", "7": "11111 00001 00010 00100 01000 01000 01000",
    "8": "01110 10001 10001 01110 10001 10001 01110", "9": "01110 10001 10001 01111 00001 00010 01100",
    " ": "00000 00000 00000 00000 00000 00000 00000", ":": "00000 01100 01100 00000 01100 01100 00000",
    ",": "00000 00000 00000 00000 01100 00100 01000", ".": "00000 00000 00000 00000 00000 01100 01100",
    "-": "00000 00000 00000 11111 00000 00000 00000", "(": "00010 00100 01000 01000 01000 00100 00010",
    ")": "01000 00100 00010 00010 00010 00100 01000", "/": "00001 00010 00010 00100 01000 01000 10000",
    "#": "01010 11111 01010 01010 01010 11111 01010", "\"": "01010 01010 00000 00000 00000 00000 00000", "%": "11001 11010 00010 00100 01000 01011 10011",
}
SCALE, PITCH, PAD = 2, 12, 7

LABELS = [
    "OMBREL DEMO: THE SCENE AND SPRITE COMMANDS",
    "BG \"SKY.BMP\",1 - A CUT",
    "LD L - BLINDS (EFFECT 2)",
    "LD R - CROSS-FADE (EFFECT 10)",
    "TAL R,128 - HALF OPACITY",
    "LD C, THEN HUMANORDER \"CLR\" - CENTRE ON TOP",
    "LSP AND MSP - SPRITES MOVE",
    "LSP2 AND MSP2 - ROTATED AND SCALED",
    "BG 320X240 - CENTRED, MASK WIPE (EFFECT 15)",
    "BG #203858 - MOSAIC IN (EFFECT 17)",
    "THE END - SOFT MASK FADE (EFFECT 18)",
    "MOVIE - MPEG-1 WITH SOUND, A CLICK SKIPS",
]


def label(index, text):
    """White text on a dark band, drawn translucent by the script."""
    width = len(text) * PITCH + 2 * PAD
    height = 7 * SCALE + 2 * PAD
    pal = [(10, 10, 30), (255, 255, 255), (90, 90, 140)]
    rows = [FONT[c].split() for c in text]

    def px(x, y):
        gx, gy = x - PAD, y - PAD
        if x < 2 or y < 2 or x >= width - 2 or y >= height - 2:
            return 2  # frame
        if gx < 0 or gy < 0 or gy >= 7 * SCALE:
            return 0
        i, cx = divmod(gx, PITCH)
        if i >= len(rows) or cx >= 5 * SCALE:
            return 0
        return 1 if rows[i][gy // SCALE][cx // SCALE] == "1" else 0

    write_bmp8("label%02d.bmp" % index, width, height, pal, px)


def movie():
    """Two seconds of a moving test picture with a rising tone, as MPEG-1
    video and MP2 sound, made by FFmpeg's command-line tool."""
    import subprocess
    subprocess.run(["ffmpeg", "-v", "error", "-y",
                    "-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=2",
                    "-f", "lavfi", "-i", "aevalsrc=0.3*sin(2*PI*(330+110*t)*t):s=44100:d=2",
                    "-c:v", "mpeg1video", "-q:v", "4", "-c:a", "mp2", "-b:a", "96k",
                    "-fflags", "+bitexact", "-flags", "+bitexact",
                    os.path.join(OUT, "opening.mpg")], check=True)


def choice_buttons():
    """Two buttons for the last choice (an umbrella and a star on a plain
    plate), and the lit pair that btndef shows under the pointer: the left
    half lights the umbrella, the right half the star."""
    w, h = 160, 48

    def plate(x, y, lit, icon):
        if x < 2 or y < 2 or x >= w - 2 or y >= h - 2:
            return (255, 255, 255) if lit else (120, 130, 160)
        cx, cy = x - w // 2, y - h // 2
        if icon == "umbrella":
            on = (math.hypot(cx, cy + 2) < 16 and cy <= -2) or (abs(cx) <= 1 and -2 < cy < 14)
        else:
            angle = math.atan2(cy, cx)
            on = math.hypot(cx, cy) < 9 + 7 * math.cos(5 * angle)
        if on:
            return (255, 240, 120) if lit else (200, 190, 120)
        return (70, 90, 150) if lit else (40, 48, 80)

    write_bmp24("go_umbrella.bmp", w, h, lambda x, y: plate(x, y, False, "umbrella"))
    write_bmp24("go_star.bmp", w, h, lambda x, y: plate(x, y, False, "star"))
    write_bmp24("go_lit.bmp", 2 * w, h, lambda x, y: plate(x % w, y, True, "umbrella" if x < w else "star"))


def click_cursors():
    """The click-wait cursors the engine loads as ":l/3,160,2;cursor0.bmp" (a
    line wait) and cursor1.bmp (a page wait): three 16 x 16 cells side by
    side, shown in turn, the top-left pixel the key colour."""
    cell = 16

    def line_cursor(x, y):
        # A downward triangle that bobs by two pixels a cell.
        y -= 2 * (x // cell)
        x %= cell
        if 3 <= y <= 11 and abs(x - 7.5) <= (11 - y) * 0.6:
            return (255, 255, 255) if y > 4 else (200, 210, 255)
        return KEY

    def page_cursor(x, y):
        # A square whose inner light grows over the cells.
        c, x = x // cell, x % cell
        if 2 <= x <= 13 and 2 <= y <= 13:
            inner = 5 - 2 * c
            if inner <= x <= 15 - inner and inner <= y <= 15 - inner:
                return (255, 230, 120)
            return (230, 230, 255)
        return KEY

    write_bmp24("cursor0.bmp", 3 * cell, cell, line_cursor)
    write_bmp24("cursor1.bmp", 3 * cell, cell, page_cursor)


if __name__ == "__main__":
    sky()
    night()
    figure("ami.bmp", (210, 50, 60), (90, 50, 30))
    figure("ben.bmp", (50, 90, 200), (30, 30, 30))
    figure("cho.bmp", (60, 160, 80), (200, 150, 60))
    star()
    wheel()
    mask()
    for i, text in enumerate(LABELS):
        label(i, text)
    choice_buttons()
    click_cursors()
    movie()
