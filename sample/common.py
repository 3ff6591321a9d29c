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
    # Latin-1 letters without a mark of their own.
    "\u00c6": "01111 10100 10100 11110 10100 10100 10111",  # AE
    "\u00c7": "01110 10001 10000 10000 10001 01110 00100",  # C cedilla
    "\u00d0": "01110 01001 01001 11101 01001 01001 01110",  # Eth
    "\u00d8": "01111 10011 10101 10101 10101 11001 11110",  # O stroke
    "\u00de": "10000 11110 10001 10001 11110 10000 10000",  # Thorn
    "\u00df": "01110 10001 10010 10110 10001 10001 10110",  # sharp s
    "\u00b5": "00000 00000 10001 10001 10011 11101 10000",  # micro
    "\u00aa": "01110 00001 01111 10001 01111 00000 11111",  # feminine ordinal
    "\u00ba": "01110 10001 10001 10001 01110 00000 11111",  # masculine ordinal
    "\u00c5": "00100 01010 00100 01010 10001 11111 10001",  # A ring
    # Cyrillic capitals whose shapes the Latin ones do not give.
    "\u0411": "11111 10000 10000 11110 10001 10001 11110",  # Be
    "\u0413": "11111 10000 10000 10000 10000 10000 10000",  # Ghe
    "\u0414": "00110 01010 01010 01010 01010 11111 10001",  # De
    "\u0416": "10101 10101 01110 00100 01110 10101 10101",  # Zhe
    "\u0417": "01110 10001 00001 00110 00001 10001 01110",  # Ze
    "\u0418": "10001 10001 10011 10101 11001 10001 10001",  # I
    "\u041b": "00111 01001 01001 01001 01001 01001 11001",  # El
    "\u041f": "11111 10001 10001 10001 10001 10001 10001",  # Pe
    "\u0423": "10001 10001 10001 01111 00001 10001 01110",  # U
    "\u0424": "00100 01110 10101 10101 10101 01110 00100",  # Ef
    "\u0426": "10010 10010 10010 10010 10010 11111 00001",  # Tse
    "\u0427": "10001 10001 10001 01111 00001 00001 00001",  # Che
    "\u0428": "10101 10101 10101 10101 10101 10101 11111",  # Sha
    "\u0429": "10101 10101 10101 10101 10101 11111 00001",  # Shcha
    "\u042a": "11000 01000 01000 01110 01001 01001 01110",  # Hard sign
    "\u042b": "10001 10001 10001 11101 10011 10011 11101",  # Yeru
    "\u042c": "10000 10000 10000 11110 10001 10001 11110",  # Soft sign
    "\u042d": "01110 10001 00001 00111 00001 10001 01110",  # E
    "\u042e": "10010 10101 10101 11101 10101 10101 10010",  # Yu
    "\u042f": "01111 10001 10001 01111 00101 01001 10001",  # Ya
    "\u0402": "11100 01000 01110 01001 01001 01001 00110",  # Dje
    "\u0404": "01110 10001 10000 11100 10000 10001 01110",  # Ukrainian Ie
    "\u0409": "01100 10100 10100 10110 10101 10101 10110",  # Lje
    "\u040a": "10100 10100 10100 11110 10101 10101 10110",  # Nje
    "\u040b": "11100 01000 01110 01001 01001 01001 01001",  # Tshe
    "\u040f": "10001 10001 10001 10001 10001 11111 00100",  # Dzhe
    "\u0490": "00001 11111 10000 10000 10000 10000 10000",  # Ghe with upturn
}

# Letters drawn as a mark over a letter of five rows.
SHORT_LETTERS = {
    "A": "01110 10001 11111 10001 10001",
    "C": "01111 10000 10000 10000 01111",
    "E": "11111 10000 11110 10000 11111",
    "I": "01110 00100 00100 00100 01110",
    "N": "10001 11001 10101 10011 10001",
    "O": "01110 10001 10001 10001 01110",
    "U": "10001 10001 10001 10001 01110",
    "Y": "10001 01010 00100 00100 00100",
    "\u0413": "11111 10000 10000 10000 10000",
    "\u0418": "10001 10011 10101 11001 10001",
    "\u041a": "10010 10100 11000 10100 10010",
    "\u0423": "10001 10001 01111 00001 01110",
}
MARKS = {
    "grave": "01000 00100",
    "acute": "00010 00100",
    "circumflex": "00100 01010",
    "tilde": "01101 10110",
    "diaeresis": "01010 00000",
    "breve": "01010 00100",
}
MARKED_LETTERS = {
    "\u00c0": ("grave", "A"), "\u00c1": ("acute", "A"), "\u00c2": ("circumflex", "A"), "\u00c3": ("tilde", "A"),
    "\u00c4": ("diaeresis", "A"), "\u00c8": ("grave", "E"), "\u00c9": ("acute", "E"),
    "\u00ca": ("circumflex", "E"), "\u00cb": ("diaeresis", "E"), "\u00cc": ("grave", "I"),
    "\u00cd": ("acute", "I"), "\u00ce": ("circumflex", "I"), "\u00cf": ("diaeresis", "I"),
    "\u00d1": ("tilde", "N"), "\u00d2": ("grave", "O"), "\u00d3": ("acute", "O"), "\u00d4": ("circumflex", "O"),
    "\u00d5": ("tilde", "O"), "\u00d6": ("diaeresis", "O"), "\u00d9": ("grave", "U"), "\u00da": ("acute", "U"),
    "\u00db": ("circumflex", "U"), "\u00dc": ("diaeresis", "U"), "\u00dd": ("acute", "Y"),
    "\u0178": ("diaeresis", "Y"),
    "\u0400": ("grave", "E"), "\u0401": ("diaeresis", "E"), "\u0403": ("acute", "\u0413"),
    "\u0407": ("diaeresis", "I"), "\u040c": ("acute", "\u041a"), "\u040d": ("grave", "\u0418"),
    "\u040e": ("breve", "\u0423"), "\u0419": ("breve", "\u0418"),
}
for _letter, (_mark, _base) in MARKED_LETTERS.items():
    GLYPHS[_letter] = MARKS[_mark] + " " + SHORT_LETTERS[_base]

# Cyrillic capitals drawn as the Latin letter of the same shape.
SAME_SHAPE = {
    "\u0410": "A", "\u0412": "B", "\u0415": "E", "\u041a": "K", "\u041c": "M", "\u041d": "H", "\u041e": "O",
    "\u0420": "P", "\u0421": "C", "\u0422": "T", "\u0425": "X", "\u0405": "S", "\u0406": "I", "\u0408": "J",
}


def shape_of(char):
    """The drawn character a character takes its glyph from: a small
    letter its capital's (the sample draws capitals only), a Cyrillic
    capital of a Latin shape that Latin letter's."""
    if char not in GLYPHS and char not in SAME_SHAPE and len(char.upper()) == 1:
        char = char.upper()
    return SAME_SHAPE.get(char, char)


def font_chars():
    """The characters of the sample's fonts, the space first: every drawn
    character, the Cyrillic capitals of Latin shapes, and the small letter
    of every capital (ASCII, Latin-1 and Cyrillic of page 4)."""
    chars = [" "] + sorted(c for c in list(GLYPHS) + list(SAME_SHAPE) if c != " ")
    smalls = [chr(c) for c in list(range(0x61, 0x7B)) + list(range(0xE0, 0x100)) + list(range(0x430, 0x460)) + [0x491]]
    chars += [c for c in smalls if c not in GLYPHS and len(c.upper()) == 1 and c.upper() in chars]
    return chars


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
            rows = GLYPHS.get(shape_of(char), GLYPHS[" "]).split()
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
