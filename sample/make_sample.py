#!/usr/bin/env python3
"""Writes the sample game from nothing but code.

    make_sample.py --pakpack PAKPACK --a3dquad A3DQUAD --out FOLDER [--config FOLDER]

Draws the pictures (menu background with the captions painted where the
buttons lie, scene, items with alpha, credits, icon), makes a bitmap font
picture from the glyph table, synthesises WAV sounds, writes the XML and
"lua/main.lua", and packs the six archives into FOLDER/packages with
pakpack; the room of mini games (minigame_room.py) has its still
animations written by the project's a3dquad. The rooms beyond the garden
come from their own modules beside this one, the building blocks they and
this script share (screen size, pictures, file writers) from common.py.
The application configuration (windowed, no logo, no statistics, no pause
on lost focus) goes to the configuration folder beside the program.
Standard library only."""

import argparse
import math
import os
import shutil
import subprocess
import sys
import tempfile

from common import (HEIGHT, OFFSET, OPTIONS_SLIDERS, SCREEN_WIDTH, Picture, caption_keys, caption_width, font_chars,
                    rect_keys, scene_picture, shape_of, write, write_sound)
import difficulty
import media_room
import minigame_room
import sample_world
import story
import task_rooms

LANG = "en"

# The menu's buttons: name, caption, rectangle (x, y, width, height) on the
# screen (the window shows them OFFSET further left).
BUTTONS = [
    ("start", "PLAY", (OFFSET + 412, 300, 200, 60)),
    ("options", "OPTIONS", (OFFSET + 412, 380, 200, 60)),
    ("credits", "CREDITS", (OFFSET + 412, 460, 200, 60)),
    ("exit", "EXIT", (OFFSET + 412, 540, 200, 60)),
]
# The menu's buttons are 3-D animated buttons: a face for each state, the
# pointed one lighter with a gold caption (the background paints the plain
# faces too).
MENU_FACE = 0xFF405080
MENU_FACE_POINTED = 0xFF5068A0
MENU_CAPTION = 0xFFFFFFFF
MENU_CAPTION_POINTED = 0xFFF0D060
CREDITS_BACK = (OFFSET + 812, 668, 180, 60)
# The new-player panel: its size, the name field in it, and its OK and
# CANCEL text buttons below (faces of the button font, a space's cell at
# each end of a caption), in a row with equal gaps between them and the
# panel's edges. CANCEL is greyed out where there is no list to go back to.
NEW_PLAYER = (480, 240)
NEW_PLAYER_EDIT = (40, 100, 400, 40)
NEW_PLAYER_CAPTIONS = [("ok", " OK "), ("cancel", " CANCEL ")]


def spaced_buttons(captions, panel_width, y):
    """Each text button's rectangle: its face's (a cell of the button font
    per character of its caption), the faces spaced evenly across a panel."""
    widths = [len(caption) * BUTTON_CELL[0] for _, caption in captions]
    gap = (panel_width - sum(widths)) // (len(widths) + 1)
    buttons, x = [], gap
    for (name, _), width in zip(captions, widths):
        buttons.append((name, (x, y, width, BUTTON_CELL[1])))
        x += width + gap
    return buttons


def new_player_buttons():
    return spaced_buttons(NEW_PLAYER_CAPTIONS, NEW_PLAYER[0], 171)


def menu_background():
    picture = Picture(SCREEN_WIDTH, HEIGHT, 0xFF203050)
    picture.text(SCREEN_WIDTH // 2 - caption_width("ORVELLE", 8) // 2, 120, "ORVELLE", 8, 0xFFF0D060)
    for _, caption, (x, y, w, h) in BUTTONS:
        picture.fill(x, y, w, h, MENU_FACE)
        picture.text(x + (w - caption_width(caption, 4)) // 2, y + (h - 28) // 2, caption, 4, MENU_CAPTION)
    return picture


def menu_button_face(rect, caption, pointed):
    _, _, w, h = rect
    picture = Picture(w, h, MENU_FACE_POINTED if pointed else MENU_FACE)
    picture.text((w - caption_width(caption, 4)) // 2, (h - 28) // 2, caption, 4,
                 MENU_CAPTION_POINTED if pointed else MENU_CAPTION)
    return picture


def menu_buttons_xml():
    """The menu's buttons: their rectangles and their states' animations
    (menu_buttons/<name>_normal and _active, the pressed state the pointed
    one)."""
    return "\n".join('      <%s %s animation_normal="menu_buttons/%s_normal" animation_active="menu_buttons/%s_active" '
                     'animation_selected="menu_buttons/%s_active"/>' % (name, rect_keys(rect), name, name, name)
                     for name, _, rect in BUTTONS)


# The engine's own sounds in data/sounds, by what plays them: the hint and
# its recharge, an inventory item taken, an item in hand flying back or
# pointing at its target, an object of a type or a silhouette found.
ENGINE_SOUNDS = (("hint", 1200), ("recharged", 1600), ("take_inventory_item", 700), ("object_in_hand_fly_back", 500),
                 ("item_in_hand_fly_back", 450), ("item_in_hand_target_hint", 1400), ("take_item_by_type", 1100),
                 ("take_item_by_contour", 1050))
# The sounds a button of a group plays at each of its events: pressed
# (selected), released (deselected), pointed at (activated) and left
# (deactivated). The menus' and the interface's buttons are of the groups
# "default", "in_game_menu" and "game_menu"; the options' check boxes have
# their own.
BUTTON_SOUND_GROUPS = (("default_button", 1040), ("in_game_menu_button", 780), ("game_menu_button", 880),
                       ("options_checkbox", 620))
BUTTON_SOUND_EVENTS = (("selected", 1.0), ("deselected", 0.8), ("activated", 1.5), ("deactivated", 1.25))


def write_engine_sounds(data):
    for name, frequency in ENGINE_SOUNDS:
        write_sound(data, "data/sounds/%s.wav" % name, frequency)
    for group, frequency in BUTTON_SOUND_GROUPS:
        for event, step in BUTTON_SOUND_EVENTS:
            write_sound(data, "data/sounds/%s_%s.wav" % (group, event), int(frequency * step), seconds=0.04)
    # The garden's blocks game plays its swap from the scene's sounds.
    write_sound(data, "data/objects/garden/sounds/swap_blocks.wav", 660, seconds=0.08)


def write_menu_buttons(write, data, a3dquad):
    """The menu buttons' faces and their animations, in a folder of their
    own (a folder with animations holds nothing else)."""
    folder = "data/gui/menu_buttons/"
    for name, caption, rect in BUTTONS:
        for state, pointed in (("normal", False), ("active", True)):
            texture = "%s_%s_face" % (name, state)
            write(data, folder + texture + ".png", menu_button_face(rect, caption, pointed).png())
            path = os.path.join(data, folder + "%s_%s.a3d" % (name, state))
            subprocess.run([a3dquad, path, texture + ".png", str(rect[2]), str(rect[3])], check=True)


def item_picture(argb):
    """A disc with a soft alpha edge."""
    size = 64
    picture = Picture(size, size, 0x00000000)
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - 31.5, y - 31.5)
            alpha = 255 if d < 26 else max(0, int(255 * (30 - d) / 4)) if d < 30 else 0
            picture.pixels[y * size + x] = (alpha << 24) | (argb & 0xFFFFFF)
    return picture


def credits_background():
    picture = Picture(SCREEN_WIDTH, HEIGHT, 0xFF101010)
    picture.text(SCREEN_WIDTH // 2 - caption_width("CREDITS", 8) // 2, 200, "CREDITS", 8, 0xFFF0D060)
    picture.text(SCREEN_WIDTH // 2 - caption_width("MADE WITH ORVELLE", 4) // 2, 360, "MADE WITH ORVELLE", 4, 0xFFFFFFFF)
    x, y, w, h = CREDITS_BACK
    picture.fill(x, y, w, h, 0xFF405080)
    picture.text(x + (w - caption_width("BACK", 4)) // 2, y + (h - 28) // 2, "BACK", 4, 0xFFFFFFFF)
    return picture


def credits_back_picture():
    """The back button's face: its picture answers the button's hit test."""
    _, _, w, h = CREDITS_BACK
    picture = Picture(w, h, 0xFF405080)
    picture.text((w - caption_width("BACK", 4)) // 2, (h - 28) // 2, "BACK", 4, 0xFFFFFFFF)
    return picture


def new_player_picture():
    """The panel behind the name field; its OK button draws its own face."""
    w, h = NEW_PLAYER
    picture = Picture(w, h, 0xFF304060)
    picture.text(w // 2 - caption_width("NEW PLAYER", 4) // 2, 30, "NEW PLAYER", 4, 0xFFF0D060)
    x, y, ew, eh = NEW_PLAYER_EDIT
    picture.fill(x, y, ew, eh, 0xFFE0E0E0)
    return picture


# The fonts' glyphs stand in rows of this many cells.
FONT_ROW = 32


def font_cells(chars):
    """Each character's cell index in a font picture: one cell for each
    drawing, shared by the characters drawn alike (a capital and its small
    letter, a Cyrillic capital and the Latin letter of its shape)."""
    cells, shapes = {}, {}
    for char in chars:
        cells[char] = shapes.setdefault(shape_of(char), len(shapes))
    return cells, list(shapes)


def font_descriptor(chars, cells, cell, lines):
    """The descriptor of a font's one layer (its picture's name left as
    %s): the characters, their cells and widths, then the given lines. It is
    UTF-16 with a byte-order mark, so each character is one of the
    descriptor's (8-bit text would split the letters past ASCII)."""
    cw, ch = cell
    text = """# One %d x %d cell per character.
Define Chars (%s);
Define Cells (%s);
Define Widths (%s);
CreateLayer Main;
LayerSetImage Main '%%s';
%s
LayerSetImageMap Main Chars Cells;
LayerSetCharWidths Main Chars Widths;
""" % (cw, ch, " ".join("'%s'" % c for c in chars),
       " ".join("(%d %d %d %d)" % (cells[c] % FONT_ROW * cw, cells[c] // FONT_ROW * ch, cw, ch) for c in chars),
       " ".join(str(cw) for _ in chars), lines)
    return "\ufeff" + text


def font_grid(count, cell, face):
    cw, ch = cell
    rows = (count + FONT_ROW - 1) // FONT_ROW
    return Picture(min(count, FONT_ROW) * cw, rows * ch, face)


def font_picture():
    """The glyph table as 12 x 16 cells, the glyphs white on nothing, and
    its font descriptor: the cells, widths and ascent of the one layer."""
    chars = [c for c in font_chars() if c != " "]
    cells, shapes = font_cells(chars)
    picture = font_grid(len(shapes), (12, 16), 0x00000000)
    for index, shape in enumerate(shapes):
        picture.text(index % FONT_ROW * 12 + 1, index // FONT_ROW * 16 + 1, shape, 2, 0xFFFFFFFF)
    descriptor = font_descriptor(chars, cells, (12, 16), """LayerSetAscent Main 14;
LayerSetDefaultHeight Main 16;
LayerSetPointSize Main 14;""") + """LayerSetCharWidths Main (' ') (12);
SetDefaultPointSize 14;
"""
    return picture, descriptor % "sample.png"


# The faces of the text buttons' fonts: each glyph fills an opaque cell of
# the button's colour, so a label is a button face as large as the area the
# button answers to (a text button takes the size of its label).
BUTTON_CELL = (24, 48)
BUTTON_FACES = [("button", 0xFF405080, 0xFFFFFFFF), ("button_active", 0xFF5870B0, 0xFFF0D060),
                ("button_disabled", 0xFF404858, 0xFF9098A8)]


def button_font_picture(face, ink):
    """The glyph table at four times its size, centred in cells of the face
    colour, the space included, and the descriptor of its one layer (its
    picture's name left as %s)."""
    chars = font_chars()
    cells, shapes = font_cells(chars)
    cw, ch = BUTTON_CELL
    picture = font_grid(len(shapes), BUTTON_CELL, face)
    for index, shape in enumerate(shapes):
        picture.text(index % FONT_ROW * cw + (cw - 20) // 2, index // FONT_ROW * ch + (ch - 28) // 2, shape, 4, ink)
    descriptor = font_descriptor(chars, cells, BUTTON_CELL, """LayerSetAscent Main %d;
LayerSetDefaultHeight Main %d;
LayerSetPointSize Main %d;""" % (ch, ch, ch)) + "SetDefaultPointSize %d;\n" % ch
    return picture, descriptor


# What the engine reads under another name on a wide screen (any shape
# but 4:3): the element at each path gets a copy under the new tag beside it,
# and the attributes of an element a copy under the new name. The wide
# picture shows the whole screen-wide scene, so the places stay the same.
WIDE_ELEMENTS = [
    ("gui/interface/menu", "menu_wide"),
    ("gui/interface/inventory", "inventory_wide"),
    ("gui/interface/guide/button", "button_wide"),
    ("gui/interface/diary/button", "button_wide"),
    ("gui/necessary_objects_by_name", "necessary_objects_by_name_wide"),
    ("gui/main_menu/version", "version_wide"),
]
WIDE_ATTRIBUTES = [
    ("gui/interface", "background", "background_wide"),
    ("gui/interface", "background_offset", "background_offset_wide"),
]


def with_wide_variants(xml):
    """The properties text with the wide screen's copies of what the engine
    reads under another name there, where the text has no copy of its own."""
    import xml.etree.ElementTree as tree
    root = tree.fromstring(xml)
    for path, wide in WIDE_ELEMENTS:
        parent_path, _, _ = path.rpartition("/")
        for parent in root.findall(parent_path):
            element = parent.find(path.rpartition("/")[2])
            if element is not None and parent.find(wide) is None:
                copy = tree.fromstring(tree.tostring(element))
                copy.tag = wide
                parent.insert(list(parent).index(element) + 1, copy)
    for path, name, wide in WIDE_ATTRIBUTES:
        for element in root.findall(path):
            if name in element.attrib and wide not in element.attrib:
                element.set(wide, element.get(name))
    return '<?xml version="1.0" encoding="utf-8"?>\n' + tree.tostring(root, encoding="unicode") + "\n"


def properties_xml():
    buttons = menu_buttons_xml()
    return """<?xml version="1.0" encoding="utf-8"?>
<root>
  <gui>
    <main_menu background="main_menu/background">
%s
%s
    </main_menu>
    <new_player>
      <edit %s max_chars="12"/>
%s
    </new_player>
    <credits>
      <exit_button %s>
        <back normal_image="credits/back" active_image="credits/back" selected_image="credits/back"/>
        <text/>
      </exit_button>
    </credits>
%s
  </gui>
%s
  <kv_engine>
    <scenario>
      <scenes>
        <garden type="hidden_objects" objects_folder="garden"/>
%s
      </scenes>
    </scenario>
  </kv_engine>
</root>
""" % (buttons, menus_main_menu_xml(), rect_keys(NEW_PLAYER_EDIT),
       "\n".join('      <%s %s text_key="root/new_player_buttons/@%s"/>' % (name, rect_keys(rect), name)
                 for name, rect in new_player_buttons()), rect_keys(CREDITS_BACK),
       "\n".join((menus_gui_xml(), sample_world.gui_xml(minigame_room.skip_xml(sample_world.HINT_BUTTON),
                                                          story.interface_xml()),
                  story.gui_xml(), task_rooms.gui_xml())),
       menus_common_xml(),
       sample_world.scenario_scenes_xml() + minigame_room.scenario_entry() + story.scenario_scenes_xml() +
       task_rooms.scenario_entries())


def scenario_xml():
    """The scenario the game reads its scenes from when a game starts."""
    return """<?xml version="1.0" encoding="utf-8"?>
<root>
  <kv_engine>
    <scenario>
      <scenes>
        <garden type="hidden_objects" objects_folder="garden"/>
%s
      </scenes>
    </scenario>
  </kv_engine>
</root>
""" % (sample_world.scenario_scenes_xml() + minigame_room.scenario_entry() + story.scenario_scenes_xml() +
       task_rooms.scenario_entries())


def texts_xml():
    return """<?xml version="1.0" encoding="utf-8"?>
<root>
  <app title="Orvelle sample"/>
  <buttons credits_back="Back" new_game="New game" continue_game="Continue" cancel="Cancel" guide_back="Back"/>
%s
%s
%s  <object_names>
    <garden %s/>
%s
  </object_names>
</root>
""" % (menus_texts_xml(), story.texts_xml(), task_rooms.texts_xml(),
       " ".join('%s="%s"' % (name, caption) for name, caption, _, _ in ITEMS),
       sample_world.object_names_xml() + minigame_room.object_names() + task_rooms.object_names_xml())


# The garden's hidden items: name, caption, colour and top-left corner on
# the screen-wide scene (64 x 64 each).
ITEMS = [
    ("apple", "Apple", 0xD03030, (OFFSET + 200, 560)),
    ("key", "Key", 0xE0C040, (OFFSET + 620, 620)),
    ("shell", "Shell", 0xF0F0F0, (OFFSET + 860, 300)),
]


# The box on the garden's grass: a click on it starts the blocks mini game,
# a swap of two blocks on a board of two cells; solving it removes the box.
BOX = (OFFSET + 448, 360, 128, 64)
BOX_COLOUR = 0xFF8040A0
BLOCKS_BACKGROUND = 0xFF281838
# The board's top-left corner and the blocks (type, colour), left to right
# as they start; each cell needs the other's block.
BLOCKS_BOARD = (OFFSET + 412, 334)
BLOCK_SIZE = 100
BLOCKS = [("block_b", 0xFF20A0C0), ("block_a", 0xFFE08020)]


def box_picture():
    _, _, w, h = BOX
    picture = Picture(w, h, BOX_COLOUR)
    picture.fill(8, 8, w - 16, h - 16, 0xFF603080)
    return picture


def blocks_background():
    picture = Picture(SCREEN_WIDTH, HEIGHT, BLOCKS_BACKGROUND)
    x, y = BLOCKS_BOARD
    picture.fill(x - 8, y - 8, 2 * BLOCK_SIZE + 16, BLOCK_SIZE + 16, 0xFF000000)
    return picture


def block_picture(argb):
    picture = Picture(BLOCK_SIZE, BLOCK_SIZE, argb)
    picture.fill(4, 4, BLOCK_SIZE - 8, BLOCK_SIZE - 8, argb ^ 0x00202020)
    return picture


def blocks_xml():
    """The mini game's node: a board of two cells whose blocks start swapped,
    and the box's removal once it is solved."""
    (first, _), (second, _) = BLOCKS
    x, y = BLOCKS_BOARD
    return """      <mini_games>
        <blocks table_dim="2; 1">
          <table>
            <y_1>
              <x_1 type="%s" need_type="%s"/>
              <x_2 type="%s" need_type="%s"/>
            </y_1>
          </table>
          <board position="%d; %d" dimensions="%d; %d" time="0.3"/>
          <on_complete actions="hide_object">
            <hide_object name="box"/>
          </on_complete>
        </blocks>
      </mini_games>""" % (first, second, second, first, x, y, 2 * BLOCK_SIZE, BLOCK_SIZE)


def level_xml(name):
    return """<?xml version="1.0" encoding="utf-8"?>
<root>
  <scenes>
    <%s/>
  </scenes>
</root>
""" % name


def garden_level_xml():
    """The garden's objects: the background picture, the box that starts the
    mini game, then the items found by name; the hidden-objects builder adds
    their task list. The scene's first visit enables the items' group, so the
    task list offers them; finding them all completes the scene, and its
    completion ends the scenario."""
    # Their dimensions centre the hint's marker on them.
    items = "\n".join('        <%s object_type="item_by_name" position="%d; %d" dimensions="64; 64" deep_level="10"/>'
                      % (name, x, y)
                      for name, _, _, (x, y) in ITEMS)
    return """<?xml version="1.0" encoding="utf-8"?>
<root>
  <scenes>
    <garden>
      <objects>
        <background object_type="image" position="0; 0" deep_level="0"/>
        <box object_type="material" %s deep_level="5">
          <actions actions="start_mini_game">
            <start_mini_game type="swap_blocks" name="blocks"/>
          </actions>
        </box>
%s%s
%s
      </objects>
%s
%s
      <stored_actions>
        <on_start actions="enable_group">
          <enable_group name="default"/>
        </on_start>
        <on_complete actions="scenario_complete"/>
      </stored_actions>
    </garden>
  </scenes>
</root>
""" % (rect_keys(BOX), minigame_room.door_xml(), items, sample_world.garden_objects_xml(), blocks_xml(),
       sample_world.exits_xml("garden"))


# ---------------------------------------------------------------------------
# Menus of saved games and options: the new-or-continue choice and the
# options popup with its check boxes and volume sliders. Rectangles are
# inside each popup's background; the popups show centred. The buttons are
# window buttons of two skins: "simple" (140 x 50) and "wide" (200 x 60),
# each one picture. The in-game (pause) menu and its buttons, and the options
# popup's ok and cancel, are sample_world.py's (GAME_MENU_BUTTONS,
# OPTIONS_BUTTONS), with their pictures and skins.

WINDOW_BUTTON_COLOUR = 0xFF507090
WINDOW_BUTTON_ACTIVE = 0xFF6888B0
WINDOW_SKINS = [("simple", (140, 50)), ("wide", (200, 60))]
# The captions of window buttons: white, gold under the cursor.
CAPTION_COLOUR = "255; 255; 255; 255"
CAPTION_ACTIVE = "240; 208; 96; 255"
NEW_OR_CONTINUE = (480, 200)
# Its title: a line across the popup's top.
NEW_OR_CONTINUE_TITLE = (0, 30, 480, 40)
NEW_OR_CONTINUE_BUTTONS = [("new", "simple", (10, 120)), ("continue", "simple", (170, 120)),
                           ("cancel", "simple", (330, 120))]
CHECKBOX = 32
OPTIONS_BOXES = [("full_screen", (40, 44)), ("wide_screen", (40, 80)), ("custom_cursor", (40, 116))]
# The labels: each check box's beside it, each slider's at its right end.
OPTIONS_LABELS = [("full_screen_text", (90, 44, 200, 32)), ("wide_screen_text", (90, 80, 200, 32)),
                  ("custom_cursor_text", (90, 116, 200, 32)), ("sfx_text", (316, 156, 72, 24)),
                  ("music_text", (316, 188, 72, 24))]
OPTIONS_LABEL_COLOUR = "240; 224; 176; 255"


# The main menu's log-off text button (on the screen, like the menu's
# buttons) and the player list popup (600 x 300): its title across the top,
# four name lines, then ok, new and delete text buttons, whose faces are
# their fonts' (as the new player's OK): a caption keeps a space on each
# side, so its face is a cell wider than its letters at each end. The faces
# stand in a row with equal gaps between them and the popup's edges.
LOGOFF = (OFFSET + 412, 620, 200, 40)
SELECT_PLAYER = (600, 300)
SELECT_PLAYER_TITLE = (0, 6, SELECT_PLAYER[0], 30)
SELECT_PLAYER_SLOTS = [((SELECT_PLAYER[0] - 320) // 2, 40 + 44 * n, 320, 36) for n in range(4)]
SELECT_PLAYER_CAPTIONS = [("ok", " OK "), ("new", " NEW "), ("delete", " DELETE ")]


def select_player_buttons():
    return spaced_buttons(SELECT_PLAYER_CAPTIONS, SELECT_PLAYER[0], 236)


def menus_main_menu_xml():
    return "      <logoff %s/>" % rect_keys(LOGOFF)


def menus_texts_xml():
    return ('  <main_menu logoff="NOT %name%? LOG OFF"/>\n' +
            ('  <select_player_buttons %s/>\n' % " ".join('%s="%s"' % entry for entry in SELECT_PLAYER_CAPTIONS)) +
            ('  <new_player_buttons %s/>\n' % " ".join('%s="%s"' % entry for entry in NEW_PLAYER_CAPTIONS)) +
            '  <screens><select_player title="CHOOSE A PLAYER"/>'
            '<new_or_continue_game title="NEW GAME OR CONTINUE"/><options full_screen="FULL SCREEN" '
            'wide_screen="WIDE SCREEN" custom_cursor="GAME CURSOR" sfx="SOUND" music="MUSIC"/></screens>\n' +
            difficulty.texts_xml())


def select_player_xml():
    slots = "".join("<slot_%d %s/>" % (n + 1, rect_keys(rect)) for n, rect in enumerate(SELECT_PLAYER_SLOTS))
    buttons = "".join('<%s %s text_key="root/select_player_buttons/@%s"/>' % (name, rect_keys(rect), name)
                      for name, rect in select_player_buttons())
    return ('    <select_player background="select_player/background"><title %s rect_alignment_ver="center"/>'
            '<slots>%s</slots>%s</select_player>' % (rect_keys(SELECT_PLAYER_TITLE), slots, buttons))


def menus_gui_xml():
    sizes = dict(WINDOW_SKINS)

    def buttons(entries):
        return "".join('<%s skin_id="%s" position="%d; %d" dimensions="%d; %d"/>' % (name, skin, x, y, *sizes[skin])
                       for name, skin, (x, y) in entries)

    boxes = "".join('<%s position="%d; %d"/>' % (name, x, y) for name, (x, y) in OPTIONS_BOXES)
    sliders = "".join("<%s %s/>" % (name, rect_keys(rect)) for name, rect in OPTIONS_SLIDERS)
    labels = "".join('<%s %s rect_alignment_ver="center"/>' % (name, rect_keys(rect)) for name, rect in OPTIONS_LABELS)
    return (select_player_xml() + "\n"
            '    <new_or_continue_game background="new_or_continue/background"><title %s rect_alignment_ver="center"/>%s'
            '</new_or_continue_game>\n'
            "    <options>%s%s%s%s</options>"
            % (rect_keys(NEW_OR_CONTINUE_TITLE), buttons(NEW_OR_CONTINUE_BUTTONS), boxes, sliders,
               sample_world.options_buttons_xml(), labels))


def caption_style(font="sample"):
    """A caption's fonts and colours, for the language's properties."""
    return ('normal_font="%s" active_font="%s" selected_font="%s" disabled_font="%s" normal_color="%s" '
            'active_color="%s" selected_color="%s" disabled_color="128; 128; 128; 255"'
            % (font, font, font, font, CAPTION_COLOUR, CAPTION_ACTIVE, CAPTION_ACTIVE))


def menus_common_xml():
    skins = "".join('<%s><back normal_image="buttons/window_%s" active_image="buttons/window_%s_active" '
                    'selected_image="buttons/window_%s_active"/><text %s/></%s>'
                    % (name, name, name, name, caption_keys(size), name) for name, size in WINDOW_SKINS)
    return sample_world.common_xml(skins, story.common_xml())


def language_properties_xml():
    skins = "".join("<%s><text %s/></%s>" % (name, caption_style(), name) for name, _ in WINDOW_SKINS)
    return ('<?xml version="1.0" encoding="utf-8"?>\n<root><gui>' + sample_world.lang_gui_xml() +
            task_rooms.lang_gui_xml(story.lang_interface_xml()) +
            '<options>' + "".join('<%s font="sample" color="%s"/>' % (name, OPTIONS_LABEL_COLOUR)
                                  for name, _ in OPTIONS_LABELS) +
            '</options><select_player font="sample" selected_color="240; 208; 96; 255">'
            '<title font="sample" color="240; 208; 96; 255" align="center"/></select_player><button_styles>'
            '<logoff normal_font="sample" active_font="sample" selected_font="sample"/>'
            '<select_player normal_font="button" active_font="button_active" selected_font="button_active" '
            'disabled_font="button_disabled"/>'
            '<menu normal_font="button" active_font="button_active" selected_font="button_active" '
            'disabled_font="button_disabled"/>'
            '</button_styles><new_or_continue_game><title font="sample" color="240; 208; 96; 255" align="center"/>'
            '</new_or_continue_game>' + difficulty.lang_gui_xml(caption_style()) +
            "</gui><common><window_buttons>" + skins + "</window_buttons></common>" + story.lang_xml() + "</root>\n")


# The high-score table's default entries: name and time in seconds. They
# fill the table when its file cannot be read.
DEFAULT_SCORES = [("ANNA", 125.5), ("BORIS", 3725)]


def default_scores_xml():
    entries = "".join('<entry name="%s" time="%s"/>' % (name, time) for name, time in DEFAULT_SCORES)
    return '<?xml version="1.0" encoding="utf-8"?>\n<root><scores><kv_engine>%s</kv_engine></scores></root>\n' % entries


def write_menus_pictures(data):
    def panel(size, colour):
        return Picture(size[0], size[1], colour)

    for name, size in WINDOW_SKINS:
        write(data, "data/gui/buttons/window_%s.png" % name, panel(size, WINDOW_BUTTON_COLOUR).png())
        write(data, "data/gui/buttons/window_%s_active.png" % name, panel(size, WINDOW_BUTTON_ACTIVE).png())
    new_or_continue = panel(NEW_OR_CONTINUE, 0xFF284050)
    new_or_continue.fill(0, 0, NEW_OR_CONTINUE[0], 4, 0xFFF0D060)
    new_or_continue.fill(0, NEW_OR_CONTINUE[1] - 4, NEW_OR_CONTINUE[0], 4, 0xFFF0D060)
    write(data, "data/gui/new_or_continue/background.png", new_or_continue.png())
    write(data, "data/gui/select_player/background.png", panel(SELECT_PLAYER, 0xFF283850).png())
    write(data, "data/gui/options/slider.png", panel((16, 24), 0xFFE0E0E0).png())
    unchecked, checked = 0xFF808080, 0xFF30C030
    for name, colour in (("checkbox_normal", unchecked), ("checkbox_active", unchecked),
                         ("checkbox_checked_normal", checked), ("checkbox_checked_active", checked)):
        write(data, "data/gui/buttons/%s.png" % name, panel((CHECKBOX, CHECKBOX), colour).png())


MAIN_LUA = """-- The sample game's scripts.
sample = { started = true }
"""

APP_CONFIG = """<?xml version="1.0" encoding="utf-8"?>
<root>
  <app check_for_patches="0" survey_mode="0"/>
  <options full_screen="0" wide_screen="0"/>
  <debug show_logo="0" pause_on_lost_focus="0" design_mode="0"/>
</root>
"""


def generate(out, pakpack, config, a3dquad, ivfplain):
    stage = tempfile.mkdtemp(prefix="orvelle_sample_")
    try:
        xml, xml_lang, lua = (os.path.join(stage, n) for n in ("xml", "xml_lang", "lua"))
        data, data_lang, logo = (os.path.join(stage, n) for n in ("data", "data_lang", "logo"))
        write(xml, "xml/properties.xml", with_wide_variants(properties_xml()))
        write(xml, "xml/scenario.xml", scenario_xml())
        write(xml, "xml/resources.xml", '<?xml version="1.0" encoding="utf-8"?>\n<resources/>\n')
        write(xml, "xml/levels/common_scene.xml", sample_world.common_scene_xml(story.common_dialogs_xml()))
        write(xml, "xml/levels/garden.xml", garden_level_xml())
        sample_world.write_content(write, xml, data)
        sample_world.write_animations(write, data, a3dquad)
        write_menu_buttons(write, data, a3dquad)
        media_room.write_files(write, xml, data, a3dquad, ivfplain)
        story.write_content(write, xml, data)
        story.write_animations(write, data, a3dquad)
        task_rooms.write_content(write, xml, data, a3dquad)
        write(xml_lang, "xml_%s/properties_%s.xml" % (LANG, LANG), with_wide_variants(language_properties_xml()))
        write(xml_lang, "xml_%s/%s.xml" % (LANG, LANG), texts_xml())
        write(lua, "lua/main.lua", MAIN_LUA + media_room.LUA)
        write(data, "data/gui/main_menu/background.png", menu_background().png())
        write(data, "data/gui/credits/background.png", credits_background().png())
        write(data, "data/gui/credits/back.png", credits_back_picture().png())
        write(data, "data/gui/new_player/background.png", new_player_picture().png())
        write_menus_pictures(data)
        write(xml_lang, "xml_%s/default_scores_%s.xml" % (LANG, LANG), default_scores_xml())
        write(data, "icon.png", item_picture(0xF0D060).png())
        write(data, "data/objects/garden/background.png", scene_picture().png())
        for name, _, colour, _ in ITEMS:
            write(data, "data/objects/garden/%s.png" % name, item_picture(colour).png())
        write(data, "data/objects/garden/box.png", box_picture().png())
        write(data, "data/objects/garden/mini_games/blocks/background.png", blocks_background().png())
        for name, colour in BLOCKS:
            write(data, "data/objects/garden/mini_games/blocks/%s.png" % name, block_picture(colour).png())
        font, descriptor = font_picture()
        write(data, "data/fonts/sample.png", font.png())
        write(data, "data/fonts/sample.txt", descriptor.encode("utf-16-le"))
        for name, face, ink in BUTTON_FACES:
            font, descriptor = button_font_picture(face, ink)
            write(data, "data/fonts/%s.png" % name, font.png())
            write(data, "data/fonts/%s.txt" % name, (descriptor % (name + ".png")).encode("utf-16-le"))
        # take_item_by_name and miss_click: the engine's sounds for an item
        # taken by its name and for a click on nothing in a scene;
        # hint_exits: the hint's for the way to another room.
        for name, frequency in (("click", 880), ("found", 1320), ("music", 220), ("take_item_by_name", 990),
                                ("miss_click", 330), ("hint_exits", 1480)):
            write_sound(data, "data/sounds/%s.wav" % name, frequency)
        write_engine_sounds(data)
        minigame_room.write_files(write, xml, data, lambda relative, width, height, texture, more=(): subprocess.run(
            [a3dquad, os.path.join(data, relative), texture, str(width), str(height)] + list(more), check=True))
        write(data_lang, "data_%s/readme.txt" % LANG, "sample\n")
        write(logo, "data_logo/readme.txt", "sample\n")

        packages = os.path.join(out, "packages")
        os.makedirs(packages, exist_ok=True)
        for archive, source in (("xml", xml), ("xml_" + LANG, xml_lang), ("lua", lua), ("data", data),
                                ("data_" + LANG, data_lang), ("data_logo", logo)):
            subprocess.run([pakpack, "-o", os.path.join(packages, archive + ".pak"), source], check=True)
        difficulty.write_variant(out, pakpack, properties_xml(), write, with_wide_variants)
        write(out, "publisher/app.xml", '<?xml version="1.0" encoding="utf-8"?>\n<app language="%s" '
              'publisher="talvorin"/>\n' % LANG)
        if config:
            write(config, "config.cfg.xml", APP_CONFIG)
    finally:
        shutil.rmtree(stage, ignore_errors=True)


def main(argv):
    parser = argparse.ArgumentParser(description="Writes the sample game.")
    parser.add_argument("--pakpack", required=True)
    parser.add_argument("--a3dquad", required=True, help="the tool that writes the buttons' 3-D animations")
    parser.add_argument("--ivfplain", required=True, help="the tool that writes the studio's video")
    parser.add_argument("--out", required=True)
    parser.add_argument("--config", help="the configuration folder beside the program")
    args = parser.parse_args(argv)
    generate(args.out, args.pakpack, args.config, args.a3dquad, args.ivfplain)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
