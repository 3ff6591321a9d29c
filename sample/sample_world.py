"""The sample game's world beyond the garden: the scenes, their pictures,
level files and exits, written by make_sample.py.

A gate on the garden's left leads to the hall. The hall's lever lights the
room (its sub-scene "lit"); its left door leads back to the garden, its right
door to the library. In the library the book, clicked, takes the player down
to the cellar (a "change_scene" action); the cellar's door leads up to the
hall, its right door on to the workshop (story.py). Each exit shows another
change-scene effect.
"""

import math
import os
import subprocess

import common
import item_lock
import media_room


OFFSET = common.OFFSET
WIDTH, HEIGHT = common.SCREEN_WIDTH, common.HEIGHT

# The new scenes, in the scenario's order after the garden.
SCENES = ["hall", "library", "cellar"] + media_room.SCENES

# Rectangles (x, y, width, height) on the screen-wide scenes; the window
# shows them OFFSET further left.
LEFT_DOOR = (OFFSET + 20, 200, 100, 240)
RIGHT_DOOR = (OFFSET + 904, 200, 100, 240)
GATE = (OFFSET + 20, 200, 80, 240)
LEVER = (OFFSET + 462, 600, 100, 60)
LAMP = (OFFSET + 472, 80, 80, 120)
# The lit hall's items to find, one after the other: a vase in two halves
# (one entry of the list), a candle listed once the vase is found and a
# coin listed once the candle is.
CANDLE = (OFFSET + 300, 400, 32, 72)
VASE_LEFT = (OFFSET + 600, 420, 36, 64)
VASE_RIGHT = (OFFSET + 800, 300, 36, 64)
COIN = (OFFSET + 180, 600, 40, 40)
CANDLE_WAX = 0xFFF0E8D0
CANDLE_FLAME = 0xFFFF8020
VASE_COLOUR = 0xFF3050C0
COIN_COLOUR = 0xFFE0C020
COIN_RIM = 0xFF907010
BOOK = (OFFSET + 472, 380, 80, 120)
# The library's torch: a global inventory item, which the player takes
# along to other scenes; its picture in the inventory is "inventory/torch".
TORCH = (OFFSET + 700, 440, 40, 80)
TORCH_STICK = 0xFF805020
TORCH_FIRE = 0xFFFF4010

# Colours the play test probes.
GATE_COLOUR = 0xFF806040
HALL_WALL = 0xFF504070
HALL_LIT_WALL = 0xFFB0A0D0
HALL_FLOOR = 0xFF302818
LEVER_COLOUR = 0xFF909090
LEVER_KNOB = 0xFFD02020
LAMP_COLOUR = 0xFFF0E040
LIBRARY_WALL = 0xFF304060
SHELF_COLOUR = 0xFF604830
BOOK_COLOUR = 0xFF20A040
BOOK_PAGES = 0xFFF0F0E0
CELLAR_WALL = 0xFF282828
CELLAR_LIT_WALL = 0xFF686050
BRAZIER = (OFFSET + 452, 420, 120, 140)
BRAZIER_COLOUR = 0xFF505860
CELLAR_STONE = 0xFF383838

# The exits of each scene: name, rectangle, target scene, effect.
EXITS = {
    "garden": [("to_hall", GATE, "hall", "fade")],
    "hall": [("to_garden", LEFT_DOOR, "garden", "default"), ("to_library", RIGHT_DOOR, "library", "zoom"),
             media_room.hall_exit()],
    "library": [("to_hall", LEFT_DOOR, "hall", "default"), ("to_study", RIGHT_DOOR, "study", "default")],
    "cellar": [("to_hall", LEFT_DOOR, "hall", "default"), ("to_workshop", RIGHT_DOOR, "workshop", "zoom")],
    **media_room.exits(),
}


def hall_picture(wall):
    picture = common.Picture(WIDTH, HEIGHT, wall)
    picture.fill(0, 560, WIDTH, HEIGHT - 560, HALL_FLOOR)
    common.door(picture, LEFT_DOOR)
    common.door(picture, RIGHT_DOOR)
    media_room.hall_door(picture)
    return picture


def library_picture():
    picture = common.Picture(WIDTH, HEIGHT, LIBRARY_WALL)
    for y in (150, 300, 450, 600):
        picture.fill(OFFSET + 200, y, 624, 16, SHELF_COLOUR)
    common.door(picture, LEFT_DOOR)
    common.door(picture, RIGHT_DOOR)
    return picture


def cellar_picture(wall=CELLAR_WALL, stone=CELLAR_STONE):
    picture = common.Picture(WIDTH, HEIGHT, wall)
    for row, y in enumerate(range(0, HEIGHT, 64)):
        for x in range((row % 2) * 64, WIDTH, 128):
            picture.fill(x + 4, y + 4, 56, 56, stone)
    common.door(picture, LEFT_DOOR)
    common.door(picture, RIGHT_DOOR)
    return picture


def gate_picture():
    """Bars with a cross piece: the garden's way to the hall."""
    _, _, w, h = GATE
    picture = common.Picture(w, h, 0x00000000)
    for x in range(0, w, 20):
        picture.fill(x, 0, 10, h, GATE_COLOUR)
    picture.fill(0, h // 2 - 8, w, 16, GATE_COLOUR)
    return picture


def lever_picture():
    _, _, w, h = LEVER
    picture = common.Picture(w, h, 0x00000000)
    picture.fill(0, h - 16, w, 16, LEVER_COLOUR)
    picture.fill(w // 2 - 6, 10, 12, h - 26, LEVER_COLOUR)
    picture.fill(w // 2 - 14, 0, 28, 20, LEVER_KNOB)
    return picture


def lamp_picture():
    """A diamond of light."""
    _, _, w, h = LAMP
    picture = common.Picture(w, h, 0x00000000)
    for y in range(h):
        half = int((w // 2) * (1 - abs(y - h / 2) / (h / 2)))
        picture.fill(w // 2 - half, y, 2 * half, 1, LAMP_COLOUR)
    return picture


def candle_picture():
    _, _, w, h = CANDLE
    picture = common.Picture(w, h, 0x00000000)
    picture.fill(6, 20, w - 12, h - 20, CANDLE_WAX)
    picture.fill(w // 2 - 5, 0, 10, 18, CANDLE_FLAME)
    return picture


def vase_half_picture(left):
    """Half of a round vase: the left half bulges left, the right half right."""
    _, _, w, h = VASE_LEFT
    picture = common.Picture(w, h, 0x00000000)
    for y in range(h):
        bulge = int(w * (0.35 + 0.65 * math.sin(math.pi * y / h)))
        if left:
            picture.fill(w - bulge, y, bulge, 1, VASE_COLOUR)
        else:
            picture.fill(0, y, bulge, 1, VASE_COLOUR)
    return picture


def coin_picture():
    """A ring with a square hole."""
    _, _, w, h = COIN
    picture = common.Picture(w, h, 0x00000000)
    for y in range(h):
        for x in range(w):
            d = math.hypot(x - w / 2 + 0.5, y - h / 2 + 0.5)
            if d < w / 2 - 1:
                picture.pixels[y * w + x] = COIN_RIM if d > w / 2 - 5 else COIN_COLOUR
    picture.fill(w // 2 - 5, h // 2 - 5, 10, 10, 0x00000000)
    return picture


def torch_picture():
    """A stick with a flame on top."""
    _, _, w, h = TORCH
    picture = common.Picture(w, h, 0x00000000)
    picture.fill(w // 2 - 6, 30, 12, h - 30, TORCH_STICK)
    for y in range(30):
        half = int((w // 2 - 2) * math.sin(math.pi * (y + 1) / 31))
        picture.fill(w // 2 - half, y, 2 * half, 1, TORCH_FIRE)
    return picture


def book_picture():
    _, _, w, h = BOOK
    picture = common.Picture(w, h, BOOK_COLOUR)
    picture.fill(w - 14, 6, 8, h - 12, BOOK_PAGES)
    return picture


def exits_xml(scene):
    """The "params" node with the scene's exit rectangles."""
    return common.exits_xml(EXITS.get(scene, []))


def garden_objects_xml():
    """What the garden gains: the gate to the hall."""
    return '        <gate object_type="image" position="%d; %d" deep_level="2"/>' % GATE[:2]


def scene_level_xml(scene, objects, extra=""):
    return common.scene_level_xml(scene, objects, EXITS.get(scene, []), extra)


def hall_level_xml():
    """The hall: its lever shows the sub-scene "lit", a brighter room with a
    lamp, in place of the dark one. Its items carry their sizes: the hint
    points at the middle of an item's rectangle."""
    # The vase's entry on the list stands for its two halves, whose own
    # group is never enabled.
    objects = """        <vase group="hall_items"/>
        <lever object_type="material" %s deep_level="5">
          <actions actions="show_sub_scene; enable_group">
            <show_sub_scene name="lit"/>
            <enable_group name="hall_items"/>
          </actions>
        </lever>""" % common.rect_keys(LEVER)
    sub_scenes = """      <sub_scenes>
        <lit>
          <objects>
            <lit_background object_type="image" position="0; 0" deep_level="0"/>
            <lamp object_type="image" position="%d; %d" deep_level="5"/>
            <candle object_type="item_by_name" group="hall_items" %s deep_level="10">
              <task dependencies="vase_left; vase_right"/>
            </candle>
            <vase_left object_type="item_by_name" group="never_enabled" multi_object_name="vase"
                       %s deep_level="10"/>
            <vase_right object_type="item_by_name" group="never_enabled" multi_object_name="vase"
                        %s deep_level="10"/>
            <coin object_type="item_by_name" group="hall_items" %s deep_level="10">
              <task dependencies="candle"/>
            </coin>
          </objects>
        </lit>
      </sub_scenes>""" % (LAMP[:2] + tuple(common.rect_keys(rect) for rect in (CANDLE, VASE_LEFT, VASE_RIGHT, COIN)))
    return scene_level_xml("hall", objects, sub_scenes + "\n" + one_name_grid_xml())


def library_level_xml():
    objects = """        <book object_type="material" %s deep_level="5">
          <actions actions="change_scene">
            <change_scene name="cellar" effect="fade"/>
          </actions>
        </book>
        <torch object_type="global_inventory_item" %s deep_level="5"/>""" % (common.rect_keys(BOOK),
                                                                              common.rect_keys(TORCH))
    return scene_level_xml("library", objects)


def cellar_level_xml():
    """The dark cellar: the interface slides away as the player comes in
    and back three seconds later. The torch used on the brazier lights it:
    the sub-scene "lit" with the fire, in place of the dark room."""
    objects = """        <brazier object_type="material" %s deep_level="5"/>""" % common.rect_keys(BRAZIER)
    extra = """      <sub_scenes>
        <lit>
          <objects>
            <lit_cellar object_type="image" position="0; 0" deep_level="0"/>
            <fire object_type="image" position="%d; %d" deep_level="5"/>
          </objects>
        </lit>
      </sub_scenes>
      <stored_actions>
        <on_visit actions="hide_interface; show_interface">
          <hide_interface instantly="false"/>
          <show_interface instantly="false" action_delay="3"/>
        </on_visit>
      </stored_actions>""" % BRAZIER[:2]
    return scene_level_xml("cellar", objects, extra)


def brazier_picture(fire):
    """A bowl on a foot, with flames in it when lit."""
    _, _, w, h = BRAZIER
    picture = common.Picture(w, h, 0x00000000)
    picture.fill(10, h - 40, w - 20, 16, BRAZIER_COLOUR)
    picture.fill(w // 2 - 8, h - 24, 16, 24, BRAZIER_COLOUR)
    if fire:
        for y in range(h - 40):
            half = int((w // 2 - 12) * math.sin(math.pi * (y + 1) / (h - 39)))
            picture.fill(w // 2 - half, y, 2 * half, 1, TORCH_FIRE)
    return picture


def common_scene_xml(dialogs=""):
    """The common scene's level: the torch, a global inventory item, goes
    into the hand when clicked in the inventory; used on the cellar's
    brazier it lights the cellar and leaves the inventory; used anywhere
    else it counts a wrong use and flies back. `dialogs` follows the
    objects (the story's item dialog)."""
    return """<?xml version="1.0" encoding="utf-8"?>
<root>
  <scenes>
    <common_scene>
      <objects>
        <torch>
          <states>
            <normal click_actions="take_from_inventory">
              <take_from_inventory name="torch" action_delay="-1"/>
            </normal>
          </states>
          <inventory_actions objects="brazier">
            <brazier actions="show_sub_scene" remove_from_inventory="true">
              <show_sub_scene name="lit"/>
            </brazier>
            <default actions="inc_counter">
              <inc_counter name="wrong_uses"/>
            </default>
          </inventory_actions>
        </torch>
%s      </objects>
%s
    </common_scene>
  </scenes>
</root>
""" % (item_lock.common_scene_object(), dialogs)


def scenario_scenes_xml():
    """The scenario's entries of the new scenes."""
    return "\n".join('        <%s type="hidden_objects" objects_folder="%s"/>' % (name, name) for name in SCENES)


def write_content(write, xml, data):
    """Writes the levels and pictures of the new scenes into the staging
    folders of the xml and data archives."""
    write(xml, "xml/levels/hall.xml", hall_level_xml())
    write(xml, "xml/levels/library.xml", library_level_xml())
    write(xml, "xml/levels/cellar.xml", cellar_level_xml())
    write(data, "data/objects/garden/gate.png", gate_picture().png())
    write(data, "data/objects/hall/background.png", hall_picture(HALL_WALL).png())
    write(data, "data/objects/hall/lever.png", lever_picture().png())
    write(data, "data/objects/hall/sub_scenes/lit/lit_background.png", hall_picture(HALL_LIT_WALL).png())
    write(data, "data/objects/hall/sub_scenes/lit/lamp.png", lamp_picture().png())
    write(data, "data/objects/hall/sub_scenes/lit/candle.png", candle_picture().png())
    write(data, "data/objects/hall/sub_scenes/lit/vase_left.png", vase_half_picture(True).png())
    write(data, "data/objects/hall/sub_scenes/lit/vase_right.png", vase_half_picture(False).png())
    write(data, "data/objects/hall/sub_scenes/lit/coin.png", coin_picture().png())
    write(data, "data/objects/library/background.png", library_picture().png())
    write(data, "data/objects/library/book.png", book_picture().png())
    write(data, "data/objects/library/torch.png", torch_picture().png())
    write(data, "data/gui/inventory/torch.png", torch_picture().png())
    write(data, "data/objects/cellar/background.png", cellar_picture().png())
    write(data, "data/objects/cellar/brazier.png", brazier_picture(False).png())
    write(data, "data/objects/cellar/sub_scenes/lit/lit_cellar.png", cellar_picture(CELLAR_LIT_WALL, 0xFF807868).png())
    write(data, "data/objects/cellar/sub_scenes/lit/fire.png", brazier_picture(True).png())
    write_gui(write, data)
    write_interface(write, data)
    write_inventory(write, data)


# The in-game menu that Escape opens, and the options popup it leads to:
# each is a picture centred in the window, with buttons whose faces carry
# their captions (each button names its own window-button skin).
# Button rectangles are inside the popup.
GAME_MENU_SIZE = (400, 360)
GAME_MENU_COLOUR = 0xFF283848
GAME_MENU_BUTTONS = [
    ("resume", "RESUME", (100, 90, 200, 60)),
    ("options", "OPTIONS", (100, 170, 200, 60)),
    ("save_and_exit", "MAIN MENU", (100, 250, 200, 60)),
]
OPTIONS_SIZE = (400, 300)
OPTIONS_COLOUR = 0xFF384828
OPTIONS_BUTTONS = [
    ("ok", "OK", (40, 220, 140, 50)),
    ("cancel", "CANCEL", (220, 220, 140, 50)),
]
MENU_BUTTON_FACE = 0xFF405080
MENU_BUTTON_ACTIVE = 0xFF5068A0


def popup_picture(size, colour, title, title_y=30):
    w, h = size
    picture = common.Picture(w, h, colour)
    picture.fill(0, 0, w, 4, 0xFFF0D060)
    picture.fill(0, h - 4, w, 4, 0xFFF0D060)
    picture.text((w - common.caption_width(title, 4)) // 2, title_y, title, 4, 0xFFF0D060)
    return picture


# The options' sliders run on grooves painted under them: the sliders
# themselves draw their thumb alone.
SLIDER_GROOVE = 0xFF1C2414
SLIDER_GROOVE_EDGE = 0xFF6C7858


def options_picture():
    """The options popup: its title above the check boxes, and a groove
    along each volume slider."""
    picture = popup_picture(OPTIONS_SIZE, OPTIONS_COLOUR, "OPTIONS", 8)
    for _, (x, y, w, h) in common.OPTIONS_SLIDERS:
        picture.fill(x, y + h // 2 - 4, w, 8, SLIDER_GROOVE_EDGE)
        picture.fill(x + 1, y + h // 2 - 3, w - 2, 6, SLIDER_GROOVE)
    return picture


def button_face(rect, caption, colour):
    _, _, w, h = rect
    picture = common.Picture(w, h, colour)
    picture.text((w - common.caption_width(caption, 3)) // 2, (h - 21) // 2, caption, 3, 0xFFFFFFFF)
    return picture


def popup_buttons_xml(buttons):
    return "\n".join('      <%s skin_id="%s" %s/>' % (name, name, common.rect_keys(rect)) for name, _, rect in buttons)


def options_buttons_xml():
    """The options popup's ok and cancel buttons."""
    return popup_buttons_xml(OPTIONS_BUTTONS)


def gui_xml(hint_extra="", interface_more=""):
    """The nodes of "root/gui" for the in-game menu and the interface; the
    options popup is the menus' (make_sample.py). `hint_extra` goes into the
    hint indicator beside its button, `interface_more` into the interface
    after its buttons (the story's journal and guide)."""
    return """    <game_menu>
%s
    </game_menu>
%s""" % (popup_buttons_xml(GAME_MENU_BUTTONS), interface_gui_xml(hint_extra, interface_more))


def common_xml(more_skins="", more_nodes=""):
    """The nodes of "root/common": the window-button skins of the popups,
    with `more_skins` beside them, and `more_nodes` (the story's balloons)
    before them."""
    skins = "\n".join(
        '      <%s>\n        <back normal_image="%s/%s" active_image="%s/%s_active" selected_image="%s/%s_active"/>\n'
        '        <text/>\n      </%s>' % (name, folder, name, folder, name, folder, name, name)
        for folder, buttons in (("game_menu", GAME_MENU_BUTTONS), ("options", OPTIONS_BUTTONS))
        for name, _, _ in buttons)
    return """  <common>
    <params enabled_interface_modes="%s"/>
%s
    <window_buttons>
%s
%s
    </window_buttons>
  </common>""" % (INTERFACE_MODES, more_nodes, skins, more_skins)


def write_gui(write, data):
    """The pictures of the in-game menu and the options popup."""
    write(data, "data/gui/game_menu/background.png", popup_picture(GAME_MENU_SIZE, GAME_MENU_COLOUR, "PAUSE").png())
    write(data, "data/gui/options/background.png", options_picture().png())
    for folder, buttons in (("game_menu", GAME_MENU_BUTTONS), ("options", OPTIONS_BUTTONS)):
        for name, caption, rect in buttons:
            write(data, "data/gui/%s/%s.png" % (folder, name), button_face(rect, caption, MENU_BUTTON_FACE).png())
            write(data, "data/gui/%s/%s_active.png" % (folder, name),
                  button_face(rect, caption, MENU_BUTTON_ACTIVE).png())


# The in-game interface: a strip along the top of the screen with the word
# list of the items to find in its middle, three names in a row.
INTERFACE = (0, 0, WIDTH, 64)
INTERFACE_COLOUR = 0xFF402818
INTERFACE_EDGE = 0xFFC09040
BY_NAME_PANEL = (OFFSET + 272, 8, 480, 48)
BY_NAME_COLOUR = 0xFF201008


def interface_picture():
    _, _, w, h = INTERFACE
    picture = common.Picture(w, h, INTERFACE_COLOUR)
    picture.fill(0, h - 4, w, 4, INTERFACE_EDGE)
    return picture


def by_name_picture():
    _, _, w, h = BY_NAME_PANEL
    picture = common.Picture(w, h, BY_NAME_COLOUR)
    return picture


def interface_gui_xml(hint_extra="", more=""):
    """The nodes of "root/gui" for the interface panel and its word list.
    The panel slides 64 pixels in a quarter of a second. The list's one row
    is as high as its panel, which centres the names in it."""
    return """    <interface background="interface/background" background_offset="%d; %d" show_hide_distance="64"
               show_hide_pps="256">
%s
%s
%s
    </interface>
    <necessary_objects_by_name %s background="interface/by_name_bg" max_in_row="3" col_width="160"
                               row_height="48" first_pos_offset="0; 0"/>""" % (
        INTERFACE[0], INTERFACE[1], inventory_xml(), buttons_gui_xml(hint_extra), more,
        common.rect_keys(BY_NAME_PANEL))


def one_name_grid_xml():
    """A scene's own layout of the word list, for a scene that lists one name
    at a time: one column as wide as the list, so the name sits in the
    middle. The garden keeps the common three columns. The wide screen reads
    the copy."""
    _, _, w, _ = BY_NAME_PANEL
    node = 'max_in_row="1" col_width="%d" first_pos_offset="0; 0"' % w
    return """      <gui>
        <necessary_objects_by_name %s/>
        <necessary_objects_by_name_wide %s/>
      </gui>""" % (node, node)


def lang_gui_xml():
    """The language's nodes of "root/gui": the word list's font and colours."""
    return '<necessary_objects_by_name font="sample" color="240; 224; 176" active_color="240; 208; 96"/>'


def write_interface(write, data):
    write(data, "data/gui/interface/background.png", interface_picture().png())
    write(data, "data/gui/interface/by_name_bg.png", by_name_picture().png())


# The inventory panel: a strip at the bottom of the screen, 20 pixels of it
# in view while closed; pointing at it slides it up 100 pixels. Its lock
# button on the left keeps it open. Rectangles in the panel.
INVENTORY = (OFFSET, HEIGHT - 20, 1024, 120)
INVENTORY_COLOUR = 0xFF503020
INVENTORY_PLACE = 0xFF302010
INVENTORY_PLACES = [(112 + 100 * i, 28, 80, 80) for i in range(6)]
LOCK = (16, 28, 64, 64)
LOCK_OFF = 0xFF808080
LOCK_ON = 0xFFE0B030


def inventory_picture():
    _, _, w, h = INVENTORY
    picture = common.Picture(w, h, INVENTORY_COLOUR)
    picture.fill(0, 0, w, 4, INTERFACE_EDGE)
    for x, y, pw, ph in INVENTORY_PLACES:
        picture.fill(x, y, pw, ph, INVENTORY_PLACE)
    return picture


def lock_picture(colour, closed):
    """A padlock: the body, and the shackle shut or open."""
    _, _, w, h = LOCK
    picture = common.Picture(w, h, 0x00000000)
    picture.fill(8, 28, w - 16, h - 28, colour)
    picture.fill(16, 8, 8, 20, colour)
    picture.fill(16, 4, w - 32, 8, colour)
    picture.fill(w - 24, 8 if closed else 0, 8, 20 if closed else 12, colour)
    return picture


def inventory_xml():
    """The node "inventory" under "root/gui/interface"."""
    places = "\n".join('          <slot_%d %s/>' % (i + 1, common.rect_keys(rect))
                       for i, rect in enumerate(INVENTORY_PLACES))
    return """      <inventory %s slots_count="%d" opened_offset="0; -100">
        <slots>
%s
        </slots>
        <lock %s>
          <checked normal_image="interface/lock_on" active_image="interface/lock_on" selected_image="interface/lock_on"/>
          <unchecked normal_image="interface/lock_off" active_image="interface/lock_off"
                     selected_image="interface/lock_off"/>
        </lock>
      </inventory>""" % (common.rect_keys(INVENTORY), len(INVENTORY_PLACES), places, common.rect_keys(LOCK))


def write_inventory(write, data):
    write(data, "data/gui/interface/inventory.png", inventory_picture().png())
    write(data, "data/gui/interface/inventory_wide.png", inventory_picture().png())
    write(data, "data/gui/interface/lock_on.png", lock_picture(LOCK_ON, True).png())
    write(data, "data/gui/interface/lock_off.png", lock_picture(LOCK_OFF, False).png())


# Buttons drawn by 3-D animations (".a3d" files of one textured quad, made
# by the a3dquad tool): the game-menu button at the right of the interface
# strip and the hint button at its left, with the hint's charging face.
# Rectangles on the screen.
MENU_BUTTON = (OFFSET + 904, 8, 112, 48)
HINT_BUTTON = (OFFSET + 16, 8, 112, 48)
HINT_FACE = 0xFF3070C0
HINT_ACTIVE = 0xFF50A0F0
HINT_CHARGING = 0xFF606060
# The panels of the interface that every scene shows from the start: the
# text tasks and the collect-items panel belong to the game, not to a
# scene, so the storeroom shows them while the player is there (its visit
# switches them on, the study's off, task_rooms.py).
INTERFACE_MODES = "inventory; item_by_name; item_by_contour"

# The skip button takes the hint button's place while a block of play may
# be skipped; its charging face shows until the block has run long enough.
SKIP_FACE = 0xFFC07020
SKIP_ACTIVE = 0xFFE09040
SKIP_CHARGING = 0xFF806850
MENU_FACE = 0xFF405080
MENU_ACTIVE = 0xFF5068A0

# Each animation: its name in the gui folder, its texture's name, the
# button's rectangle, the caption and the colour. A folder that holds
# animations holds nothing else as resources (its pictures are their
# textures), so they have one of their own.
ANIMATIONS = [
    ("animations/menu_normal", "menu_normal_face", MENU_BUTTON, "MENU", MENU_FACE),
    ("animations/menu_active", "menu_active_face", MENU_BUTTON, "MENU", MENU_ACTIVE),
    ("animations/hint_normal", "hint_normal_face", HINT_BUTTON, "HINT", HINT_FACE),
    ("animations/hint_active", "hint_active_face", HINT_BUTTON, "HINT", HINT_ACTIVE),
    ("animations/hint_charging", "hint_charging_face", HINT_BUTTON, "HINT", HINT_CHARGING),
    ("animations/skip_normal", "skip_normal_face", HINT_BUTTON, "SKIP", SKIP_FACE),
    ("animations/skip_active", "skip_active_face", HINT_BUTTON, "SKIP", SKIP_ACTIVE),
    ("animations/skip_charging", "skip_charging_face", HINT_BUTTON, "SKIP", SKIP_CHARGING),
]


def animated_button_xml(state_animations):
    return " ".join('animation_%s="%s"' % pair for pair in state_animations)


def buttons_gui_xml(hint_extra=""):
    """The nodes of "root/gui/interface" for the menu and hint buttons, the
    hint's indicator laid out alike on both screen kinds."""
    _, _, w, h = HINT_BUTTON
    hint = animated_button_xml([("normal", "animations/hint_normal"), ("active", "animations/hint_active"),
                                ("selected", "animations/hint_active"), ("disabled", "animations/hint_charging")])
    indicators = "\n".join("""        <%s %s charge_time="30">
          <hint position="0; 0" dimensions="%d; %d" %s/>
%s
        </%s>""" % (node, common.rect_keys(HINT_BUTTON), w, h, hint, hint_extra, node)
                           for node in ("indicator", "indicator_wide"))
    return """      <menu %s %s/>
      <hint %s>
%s
      </hint>""" % (
        common.rect_keys(MENU_BUTTON),
        animated_button_xml([("normal", "animations/menu_normal"), ("active", "animations/menu_active"),
                             ("selected", "animations/menu_active")]),
        'hint_start_pos="%d; %d"' % (HINT_BUTTON[0] + w // 2, HINT_BUTTON[1] + h // 2), indicators)


# The hint's way to another room: an arrow that swings on the exit (or the
# object) leading there, pointing the way out. The hint search looks its
# animation up as "game/exit_hint_" and the side of the screen the exit lies
# on (the exits have no cursor animations of their own). Side, direction of
# the arrow.
EXIT_HINT_SIDES = [("left", (-1, 0)), ("right", (1, 0)), ("top", (0, -1)), ("bottom", (0, 1)),
                   ("left_top", (-1, -1)), ("right_top", (1, -1))]
EXIT_HINT_SIZE = 96
EXIT_HINT_SECONDS = 5
EXIT_HINT_COLOUR = 0xFF40F0F0
EXIT_HINT_EDGE = 0xFF104040
# The dot of the engine's own ring of dots (drawn at a quarter of its size),
# which marks an object the player asked for by its name.
HINT_DOT = 32
HINT_DOT_COLOUR = 0xFFF040F0


def exit_hint_picture(direction):
    """An arrow through the middle of the picture, its head towards
    `direction`, with a dark edge."""
    size = EXIT_HINT_SIZE
    dx, dy = direction
    length = (dx * dx + dy * dy) ** 0.5
    ux, uy = dx / length, dy / length
    picture = common.Picture(size, size, 0x00000000)
    half = size / 2
    for y in range(size):
        for x in range(size):
            px, py = x + 0.5 - half, y + 0.5 - half
            along = px * ux + py * uy          # towards the head
            across = abs(-px * uy + py * ux)   # off the shaft
            shaft = -40 <= along < 4 and across < 10
            head = 4 <= along < 44 and across < (44 - along) * 0.75
            edge_shaft = -44 <= along < 4 and across < 14
            edge_head = 0 <= along < 48 and across < (48 - along) * 0.75 + 2
            if shaft or head:
                picture.pixels[y * size + x] = EXIT_HINT_COLOUR
            elif edge_shaft or edge_head:
                picture.pixels[y * size + x] = EXIT_HINT_EDGE
    return picture


def hint_dot_picture():
    picture = common.Picture(HINT_DOT, HINT_DOT, 0x00000000)
    for y in range(HINT_DOT):
        for x in range(HINT_DOT):
            if (x + 0.5 - HINT_DOT / 2) ** 2 + (y + 0.5 - HINT_DOT / 2) ** 2 < (HINT_DOT / 2) ** 2:
                picture.pixels[y * HINT_DOT + x] = HINT_DOT_COLOUR
    return picture


def write_animations(write, data, a3dquad):
    """The animated buttons' textures and animations, and the hint's exit
    arrows, into the data archive's staging folder."""
    for name, texture, rect, caption, colour in ANIMATIONS:
        _, _, w, h = rect
        folder = "data/gui/" + name.rsplit("/", 1)[0]
        write(data, "%s/%s.png" % (folder, texture), button_face(rect, caption, colour).png())
        path = os.path.join(data, "data/gui/%s.a3d" % name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run([a3dquad, path, texture + ".png", str(w), str(h)], check=True)
    write(data, "data/gui/game/hint.png", hint_dot_picture().png())
    for side, direction in EXIT_HINT_SIDES:
        texture = "exit_hint_%s.png" % side
        write(data, "data/gui/game/" + texture, exit_hint_picture(direction).png())
        path = os.path.join(data, "data/gui/game/exit_hint_%s.a3d" % side)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run([a3dquad, path, texture, str(EXIT_HINT_SIZE), str(EXIT_HINT_SIZE), str(EXIT_HINT_SECONDS),
                        "centred"], check=True)


def object_names_xml():
    """The displayed names of the hall's items, under "root/object_names"."""
    return """    <library torch="Torch"/>
    <hall vase="Vase">
      <lit candle="Candle" vase_left="Vase" vase_right="Vase" coin="Coin" vase="Vase"/>
    </hall>
""" + media_room.object_names_xml()
