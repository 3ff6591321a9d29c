"""The sample's building blocks, shared by the entry script (make_sample.py)
and the modules of its rooms: the screen's size, the glyph table and the
pictures drawn with it, the writers of files, the XML keys of rectangles and
captions, the rooms' doors and exits. Imports no other module of the sample.
"""

import array
import math
import os
import struct
import sys
import wave
import zlib

WIDTH, HEIGHT = 1024, 768
# The screens are wider than the play area; the window shows their middle.
SCREEN_WIDTH = 1280
OFFSET = (SCREEN_WIDTH - WIDTH) // 2

# A 5 x 7 glyph table: one string of 7 rows of 5 bits per character.
GLYPHS = {
    "A": "01110 10001 10001 11111 10001 10001 10001",
    "B": "11110 10001 10001 11110 10001 10001 11110",
    "C": "01110 10001 10000 10000 10000 10001 01110",
    "D": "11110 10001 10001 10001 10001 10001 11110",
    "E": "11111 10000 10000 11110 10000 10000 11111",
    "F": "11111 10000 10000 11110 10000 10000 10000",
    "G": "01110 10001 10000 10111 10001 10001 01111",
    "H": "10001 10001 10001 11111 10001 10001 10001",
    "I": "01110 00100 00100 00100 00100 00100 01110",
    "K": "10001 10010 10100 11000 10100 10010 10001",
    "L": "10000 10000 10000 10000 10000 10000 11111",
    "M": "10001 11011 10101 10101 10001 10001 10001",
    "N": "10001 11001 10101 10011 10001 10001 10001",
    "O": "01110 10001 10001 10001 10001 10001 01110",
    "P": "11110 10001 10001 11110 10000 10000 10000",
    "R": "11110 10001 10001 11110 10100 10010 10001",
    "S": "01111 10000 10000 01110 00001 00001 11110",
    "T": "11111 00100 00100 00100 00100 00100 00100",
    "U": "10001 10001 10001 10001 10001 10001 01110",
    "V": "10001 10001 10001 10001 10001 01010 00100",
    "W": "10001 10001 10001 10101 10101 10101 01010",
    "X": "10001 10001 01010 00100 01010 10001 10001",
    "Y": "10001 10001 01010 00100 00100 00100 00100",
    " ": "00000 00000 00000 00000 00000 00000 00000",
    # Digits and the colon, for times.
    "0": "01110 10001 10011 10101 11001 10001 01110",
    "1": "00100 01100 00100 00100 00100 00100 01110",
    "2": "01110 10001 00001 00010 00100 01000 11111",
    "3": "11110 00001 00001 01110 00001 00001 11110",
    "4": "00010 00110 01010 10010 11111 00010 00010",
    "5": "11111 10000 11110 00001 00001 10001 01110",
    "6": "00110 01000 10000 11110 10001 10001 01110",
    "7": "11111 00001 00010 00100 01000 01000 01000",
    "8": "01110 10001 10001 01110 10001 10001 01110",
    "9": "01110 10001 10001 01111 00001 00010 01100",
    ":": "00000 01100 01100 00000 01100 01100 00000",
    # The rest of the alphabet and some punctuation, for names and texts.
    "J": "00111 00010 00010 00010 00010 10010 01100",
    "Q": "01110 10001 10001 10001 10101 10010 01101",
    "Z": "11111 00001 00010 00100 01000 10000 11111",
    "?": "01110 10001 00001 00010 00100 00000 00100",
    "!": "00100 00100 00100 00100 00100 00000 00100",
    "-": "00000 00000 00000 11111 00000 00000 00000",
    ".": "00000 00000 00000 00000 00000 01100 01100",
    ",": "00000 00000 00000 00000 01100 00100 01000",
}


class Picture:
    """An ARGB picture written as a PNG."""

    def __init__(self, width, height, argb=0xFF000000):
        self.width, self.height = width, height
        self.pixels = [argb] * (width * height)

    def fill(self, x, y, w, h, argb):
        left, right = max(0, x), min(self.width, x + w)
        if left >= right:
            return
        run = [argb] * (right - left)
        for row in range(max(0, y), min(self.height, y + h)):
            start = row * self.width
            self.pixels[start + left:start + right] = run

    def text(self, x, y, caption, scale, argb):
        for index, char in enumerate(caption):
            rows = GLYPHS.get(char, GLYPHS[" "]).split()
            for r, bits in enumerate(rows):
                for c, bit in enumerate(bits):
                    if bit == "1":
                        self.fill(x + (index * 6 + c) * scale, y + r * scale, scale, scale, argb)

    def png(self):
        # ARGB words to RGBA bytes, each row after its filter byte (none).
        words = array.array("I", self.pixels)
        if sys.byteorder == "big":
            words.byteswap()
        argb = words.tobytes()
        rgba = bytearray(len(argb))
        rgba[0::4], rgba[1::4], rgba[2::4], rgba[3::4] = argb[2::4], argb[1::4], argb[0::4], argb[3::4]
        stride = self.width * 4
        raw = bytearray()
        for row in range(self.height):
            raw.append(0)
            raw += rgba[row * stride:(row + 1) * stride]

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                + chunk(b"IEND", b""))


def caption_width(caption, scale):
    return (len(caption) * 6 - 1) * scale


def write_wav(path, frequency, seconds=0.2, rate=22050):
    frames = bytearray()
    count = int(rate * seconds)
    for i in range(count):
        envelope = 1.0 - i / count
        frames += struct.pack("<h", int(12000 * envelope * math.sin(2 * math.pi * frequency * i / rate)))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(frames))


def write_sound(root, relative, frequency, seconds=0.2):
    """A tone (write_wav) at the relative path below root."""
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    write_wav(path, frequency, seconds)


def write(root, relative, data):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data.encode("utf-8") if isinstance(data, str) else data)


def rect_keys(rect):
    x, y, w, h = rect
    return 'position="%d; %d" dimensions="%d; %d"' % (x, y, w, h)


def caption_keys(size):
    """A window button's caption: centred on the button, a pixel lower while
    pressed."""
    w, h = size
    return ('normal_position="%d; %d" active_position="%d; %d" selected_position="%d; %d" '
            'disabled_position="%d; %d" h_align="center" v_align="center"'
            % (w // 2, h // 2, w // 2, h // 2, w // 2, h // 2 + 1, w // 2, h // 2))


def scene_picture():
    """The garden's background (the guide book shows it too)."""
    picture = Picture(SCREEN_WIDTH, HEIGHT, 0xFF306030)
    picture.fill(0, 500, SCREEN_WIDTH, 268, 0xFF604020)
    return picture


# The options popup's volume sliders: the menus lay them out, the in-game
# options picture paints their grooves.
OPTIONS_SLIDERS = [("sfx_volume", (40, 156, 260, 24)), ("music_volume", (40, 188, 260, 24))]

# The doors between the rooms.
DOOR_COLOUR = 0xFF705030
DOOR_PANEL = 0xFF503820


def door(picture, rect):
    x, y, w, h = rect
    picture.fill(x, y, w, h, DOOR_COLOUR)
    picture.fill(x + 12, y + 12, w - 24, h // 2 - 18, DOOR_PANEL)
    picture.fill(x + 12, y + h // 2 + 6, w - 24, h // 2 - 18, DOOR_PANEL)
    picture.fill(x + w - 24, y + h // 2 - 6, 12, 12, 0xFFE0C040)


def exits_xml(exits):
    """The "params" node with a scene's exit rectangles (name, rectangle,
    target scene, effect); the scene is kept as the player leaves it (not
    made anew at every visit)."""
    rects = "\n".join('          <%s exit_to_scene="%s" change_scene_effect="%s" %s/>'
                      % (name, target, effect, rect_keys(rect)) for name, rect, target, effect in exits)
    return """      <params visit_once="false">
        <exit_rects rects="%s">
%s
        </exit_rects>
      </params>""" % ("; ".join(name for name, _, _, _ in exits), rects)


def scene_level_xml(scene, objects, exits, extra=""):
    return """<?xml version="1.0" encoding="utf-8"?>
<root>
  <scenes>
    <%s>
      <objects>
        <background object_type="image" position="0; 0" deep_level="0"/>
%s
      </objects>
%s
%s
    </%s>
  </scenes>
</root>
""" % (scene, objects, exits_xml(exits), extra, scene)
