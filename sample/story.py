"""The sample game's story rooms, beyond the cellar's right door.

The workshop: a chest whose close-up zooms open over the darkened room (the
gear inside, clicked, goes into the journal), a crank the player carries in
hand to the winch (a bucket comes down), and a violet lamp whose beam shows
a writing on the wall where the cursor points; the star and the moon fly into
the circles of the medallion, which shows a gem. Its right door leads to the
parlour, its left door back to the cellar.

The parlour: the keeper speaks in a balloon with a coloured word, then asks
a question with two answers; "help" gives a key, "leave" a coin. The letter
on the table opens its item dialog. Its left door leads back to the
workshop.

The interface gains the journal button (the records the player has unlocked)
and the guide button (the book of scene pictures).
"""

import math
import os
import subprocess

import common
import media_room
import minigame_room
import sample_world as world
import task_rooms

OFFSET = common.OFFSET
WIDTH, HEIGHT = common.SCREEN_WIDTH, common.HEIGHT

SCENES = ["workshop", "parlour"]

# Rectangles (x, y, width, height) on the screen-wide scenes.
LEFT_DOOR, RIGHT_DOOR = world.LEFT_DOOR, world.RIGHT_DOOR
CHEST = (OFFSET + 180, 440, 160, 100)
CLOSEUP = (OFFSET + 312, 184, 400, 400)
GEAR = (OFFSET + 462, 334, 100, 100)
CRANK = (OFFSET + 700, 620, 96, 40)
WINCH = (OFFSET + 780, 300, 100, 100)
BUCKET = (OFFSET + 800, 420, 60, 60)
VIOLET_LAMP = (OFFSET + 560, 440, 60, 100)
WRITING = (OFFSET + 400, 100, 240, 60)
MEDALLION = (OFFSET + 420, 620, 80, 80)
STAR = (OFFSET + 150, 640, 48, 48)
MOON = (OFFSET + 900, 640, 48, 48)
GEM = (OFFSET + 440, 640, 40, 40)
CIRCLE = 64
# The ring's motion: each circle goes this far from the medallion's middle
# (the first straight up, the next turned by a quarter of a half turn).
RING_PATH = (0, -160)
KEEPER = (OFFSET + 440, 240, 140, 280)
LETTER = (OFFSET + 760, 480, 80, 56)
# The keeper's gifts appear at his hand; a click takes each into the
# inventory.
GIFT_KEY = (OFFSET + 600, 420, 72, 32)
GIFT_COIN = (OFFSET + 612, 470, 48, 48)

# Colours the play test probes.
WORKSHOP_WALL = 0xFF4A3A2A
WORKSHOP_FLOOR = 0xFF2A2018
CHEST_COLOUR = 0xFF8A5A20
CHEST_BAND = 0xFFC08830
CLOSEUP_COLOUR = 0xFFD8C8A0
CLOSEUP_EDGE = 0xFF604020
GEAR_COLOUR = 0xFF40A0A0
CRANK_COLOUR = 0xFFB0B0C0
WINCH_COLOUR = 0xFF607040
BUCKET_COLOUR = 0xFF3060E0
VIOLET_COLOUR = 0xFF8030C0
WRITING_COLOUR = 0xFF40FF40
MEDALLION_COLOUR = 0xFF909060
STAR_COLOUR = 0xFFFFD700
MOON_COLOUR = 0xFFC0C0FF
GEM_COLOUR = 0xFFE01080
CIRCLE_COLOUR = 0xFF6090C0
PARLOUR_WALL = 0xFF2A4A5A
PARLOUR_FLOOR = 0xFF403020
KEEPER_COAT = 0xFFC06040
KEEPER_FACE = 0xFFF0C8A0
LETTER_COLOUR = 0xFFF0F0F0
LETTER_SEAL = 0xFFC02020
GIFT_KEY_COLOUR = 0xFFE0E020
GIFT_COIN_COLOUR = 0xFFE08020
BALLOON_COLOUR = 0xFFF8F0D8
JOURNAL_COLOUR = 0xFF503018
JOURNAL_PAGE = 0xFFE8DCB0
GUIDE_COLOUR = 0xFF203828
GUIDE_FRAME = 0xFF101C14
GUIDE_EDGE = 0xFFC09040
GUIDE_WORDS = "240; 224; 176; 255"

# The guide book: the scenes' pictures in a scrolled panel of three
# columns on the left; a picture clicked (and the current scene's, when the
# book opens) grows into the frame on the right, with its scene's name and
# words below it; the back button closes the book. The pictures are the
# rooms' own, small: 400 x 300, drawn 133 x 100 in the panel.
GUIDE_PANEL = (OFFSET + 112, 120, 460, 500)
GUIDE_SCROLL = (OFFSET + 572, 120, 20, 500)
GUIDE_THUMB = (133, 100)
GUIDE_GAP = 20
GUIDE_OPENED = (OFFSET + 612, 120, 400, 300)
GUIDE_WORDS_AT = (OFFSET + 612, 440)
GUIDE_TITLE_AT = (OFFSET + 512, 60)
GUIDE_BACK = (OFFSET + 772, 640, 140, 50)
GUIDE_LOCK = 0xFF808890
# The book's scenes in the order a player meets them, with their words.
GUIDE_SCENES = [
    ("garden", "THE GARDEN", "THREE THINGS LIE IN THE GRASS"),
    ("hall", "THE HALL", "A LEVER LIGHTS THE ROOM"),
    ("library", "THE LIBRARY", "A GREEN BOOK LEADS DOWN"),
    ("cellar", "THE CELLAR", "A TORCH LIGHTS THE BRAZIER"),
    ("workshop", "THE WORKSHOP", "A CHEST AND A WINCH AND A VIOLET LAMP"),
    ("parlour", "THE PARLOUR", "THE KEEPER WAITS BY HIS LETTER"),
    ("studio", "THE STUDIO", "A BELL RINGS THE ROOM"),
    ("study", "THE STUDY", "GEMS AND SHAPES TO FIND"),
    ("storeroom", "THE STOREROOM", "TASKS AND TOOLS"),
    ("room", "THE ROOM OF GAMES", "EACH BOX STARTS A PUZZLE"),
]

# The interface's journal and guide buttons, on the top strip.
JOURNAL_BUTTON = (OFFSET + 144, 8, 112, 48)
GUIDE_BUTTON = (OFFSET + 768, 8, 112, 48)
JOURNAL_FACE = 0xFF806020
GUIDE_FACE = 0xFF208060
BUTTON_ACTIVE = 0xFF909090

EXITS = {
    "workshop": [("to_cellar", LEFT_DOOR, "cellar", "default"), ("to_parlour", RIGHT_DOOR, "parlour", "fade")],
    "parlour": [("to_workshop", LEFT_DOOR, "workshop", "default")],
}


def scenario_scenes_xml():
    return "\n".join('        <%s type="hidden_objects" objects_folder="%s"/>' % (name, name) for name in SCENES)


def exits_xml(scene):
    exits = EXITS[scene]
    rects = "\n".join('          <%s exit_to_scene="%s" change_scene_effect="%s" %s/>'
                      % (name, target, effect, common.rect_keys(rect)) for name, rect, target, effect in exits)
    return """      <params visit_once="false">
        <exit_rects rects="%s">
%s
        </exit_rects>
      </params>""" % ("; ".join(name for name, _, _, _ in exits), rects)


# Pictures.

def room_picture(wall, floor, doors):
    picture = common.Picture(WIDTH, HEIGHT, wall)
    picture.fill(0, 560, WIDTH, HEIGHT - 560, floor)
    for rect in doors:
        common.door(picture, rect)
    return picture


def chest_picture():
    _, _, w, h = CHEST
    picture = common.Picture(w, h, CHEST_COLOUR)
    picture.fill(0, 30, w, 12, CHEST_BAND)
    picture.fill(w // 2 - 10, 36, 20, 24, CHEST_BAND)
    return picture


def closeup_picture():
    """The inside of the chest, seen close."""
    _, _, w, h = CLOSEUP
    picture = common.Picture(w, h, CLOSEUP_EDGE)
    picture.fill(12, 12, w - 24, h - 24, CLOSEUP_COLOUR)
    return picture


def gear_picture():
    """A wheel with eight teeth and a hole."""
    _, _, w, h = GEAR
    picture = common.Picture(w, h, 0x00000000)
    for y in range(h):
        for x in range(w):
            dx, dy = x - w / 2 + 0.5, y - h / 2 + 0.5
            d = math.hypot(dx, dy)
            tooth = math.cos(8 * math.atan2(dy, dx)) > 0.3
            if 10 < d < 36 or (d < 48 and tooth and d >= 10):
                picture.pixels[y * w + x] = GEAR_COLOUR
    return picture


def crank_picture():
    """A bent handle: a bar and a grip."""
    _, _, w, h = CRANK
    picture = common.Picture(w, h, 0x00000000)
    picture.fill(0, 14, w - 16, 12, CRANK_COLOUR)
    picture.fill(w - 20, 0, 20, h, CRANK_COLOUR)
    return picture


def winch_picture():
    _, _, w, h = WINCH
    picture = common.Picture(w, h, 0x00000000)
    for y in range(h):
        for x in range(w):
            if math.hypot(x - w / 2 + 0.5, y - h / 2 + 0.5) < w / 2 - 2:
                picture.pixels[y * w + x] = WINCH_COLOUR
    picture.fill(w // 2 - 8, h // 2 - 8, 16, 16, 0xFF303020)
    return picture


def bucket_picture():
    _, _, w, h = BUCKET
    picture = common.Picture(w, h, 0x00000000)
    for y in range(8, h):
        inset = (h - y) // 6
        picture.fill(inset, y, w - 2 * inset, 1, BUCKET_COLOUR)
    picture.fill(w // 2 - 2, 0, 4, 8, 0xFF202020)
    return picture


def violet_lamp_picture():
    _, _, w, h = VIOLET_LAMP
    picture = common.Picture(w, h, 0x00000000)
    picture.fill(w // 2 - 6, 40, 12, h - 52, 0xFF404040)
    picture.fill(8, h - 12, w - 16, 12, 0xFF404040)
    for y in range(40):
        half = int(6 + (w // 2 - 6) * y / 40)
        picture.fill(w // 2 - half, y, 2 * half, 1, VIOLET_COLOUR)
    return picture


def writing_picture():
    """A word that only the violet beam shows."""
    _, _, w, h = WRITING
    picture = common.Picture(w, h, 0x00000000)
    picture.text((w - common.caption_width("NORTH", 8)) // 2, 2, "NORTH", 8, WRITING_COLOUR)
    return picture


def beam_picture():
    """The lamps' beam: a round spot, opaque in the middle."""
    size = 200
    picture = common.Picture(size, size, 0x00000000)
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - size / 2 + 0.5, y - size / 2 + 0.5)
            alpha = 255 if d < 80 else max(0, int(255 * (100 - d) / 20)) if d < 100 else 0
            picture.pixels[y * size + x] = (alpha << 24) | 0xFFFFFF
    return picture


def disc(size, colour, rim=None):
    w, h = size
    picture = common.Picture(w, h, 0x00000000)
    for y in range(h):
        for x in range(w):
            d = math.hypot(x - w / 2 + 0.5, y - h / 2 + 0.5)
            if d < w / 2 - 1:
                picture.pixels[y * w + x] = rim if rim and d > w / 2 - 6 else colour
    return picture


def star_picture():
    """A five-pointed star."""
    _, _, w, h = STAR
    picture = common.Picture(w, h, 0x00000000)
    for y in range(h):
        for x in range(w):
            dx, dy = x - w / 2 + 0.5, y - h / 2 + 0.5
            r = math.hypot(dx, dy)
            limit = (w / 2 - 2) * (0.5 + 0.5 * max(0.0, math.cos(5 * math.atan2(dy, dx) + math.pi / 2)))
            if r < max(limit, w / 5):
                picture.pixels[y * w + x] = STAR_COLOUR
    return picture


def moon_picture():
    """A crescent."""
    _, _, w, h = MOON
    picture = common.Picture(w, h, 0x00000000)
    for y in range(h):
        for x in range(w):
            inside = math.hypot(x - w / 2 + 0.5, y - h / 2 + 0.5) < w / 2 - 1
            bite = math.hypot(x - w * 0.7, y - h / 2 + 0.5) < w / 2 - 6
            if inside and not bite:
                picture.pixels[y * w + x] = MOON_COLOUR
    return picture


def gem_picture():
    """A diamond."""
    _, _, w, h = GEM
    picture = common.Picture(w, h, 0x00000000)
    for y in range(h):
        half = int((w // 2) * (1 - abs(y - h / 2) / (h / 2)))
        picture.fill(w // 2 - half, y, 2 * half, 1, GEM_COLOUR)
    return picture


def keeper_picture():
    """A figure: a round face over a long coat."""
    _, _, w, h = KEEPER
    picture = common.Picture(w, h, 0x00000000)
    for y in range(80):
        for x in range(w):
            if math.hypot(x - w / 2 + 0.5, y - 40 + 0.5) < 36:
                picture.pixels[y * w + x] = KEEPER_FACE
    for y in range(80, h):
        half = int(30 + 40 * (y - 80) / (h - 80))
        picture.fill(w // 2 - half, y, 2 * half, 1, KEEPER_COAT)
    return picture


def letter_picture(size=None):
    w, h = size or LETTER[2:]
    picture = common.Picture(w, h, LETTER_COLOUR)
    for x in range(w):
        y = int((h / 2) * (1 - abs(x - w / 2) / (w / 2)))
        picture.fill(x, y, 1, 2, 0xFF909090)
    picture.fill(w // 2 - w // 10, h // 2 - h // 10, w // 5, h // 5, LETTER_SEAL)
    return picture


def gift_key_picture():
    _, _, w, h = GIFT_KEY
    picture = common.Picture(w, h, 0x00000000)
    picture.fill(0, 0, 28, h, GIFT_KEY_COLOUR)
    picture.fill(8, 8, 12, h - 16, 0x00000000)
    picture.fill(28, 12, w - 28, 8, GIFT_KEY_COLOUR)
    picture.fill(w - 12, 20, 6, 10, GIFT_KEY_COLOUR)
    return picture


def gift_coin_picture():
    _, _, w, h = GIFT_COIN
    picture = common.Picture(w, h, 0x00000000)
    for y in range(h):
        for x in range(w):
            if math.hypot(x - w / 2 + 0.5, y - h / 2 + 0.5) < w / 2 - 1:
                picture.pixels[y * w + x] = GIFT_COIN_COLOUR
    return picture


def balloon_frame_picture():
    """The balloon's frame, cut in nine by 8-pixel borders."""
    picture = common.Picture(32, 32, BALLOON_COLOUR)
    picture.fill(0, 0, 32, 2, 0xFF302010)
    picture.fill(0, 30, 32, 2, 0xFF302010)
    picture.fill(0, 0, 2, 32, 0xFF302010)
    picture.fill(30, 0, 2, 32, 0xFF302010)
    return picture


def journal_background():
    picture = common.Picture(WIDTH, HEIGHT, JOURNAL_COLOUR)
    picture.fill(OFFSET + 112, 100, 380, 520, JOURNAL_PAGE)
    picture.fill(OFFSET + 532, 100, 380, 520, JOURNAL_PAGE)
    picture.text(OFFSET + 112, 40, "NOTES", 6, JOURNAL_PAGE)
    return picture


def guide_background():
    """The book's page: a frame under the panel of pictures and another
    where a picture grows to."""
    picture = common.Picture(WIDTH, HEIGHT, GUIDE_COLOUR)
    for x, y, w, h in (GUIDE_PANEL[:2] + (GUIDE_PANEL[2] + GUIDE_SCROLL[2], GUIDE_PANEL[3]), GUIDE_OPENED):
        picture.fill(x - 8, y - 8, w + 16, h + 16, GUIDE_EDGE)
        picture.fill(x - 4, y - 4, w + 8, h + 8, GUIDE_FRAME)
    return picture


def guide_locked():
    """The picture of a scene not yet visited: a padlock."""
    w, h = GUIDE_THUMB
    picture = common.Picture(w, h, GUIDE_FRAME)
    picture.fill(w // 2 - 20, h // 2 - 6, 40, 30, GUIDE_LOCK)
    picture.fill(w // 2 - 14, h // 2 - 26, 6, 20, GUIDE_LOCK)
    picture.fill(w // 2 + 8, h // 2 - 26, 6, 20, GUIDE_LOCK)
    picture.fill(w // 2 - 14, h // 2 - 30, 28, 6, GUIDE_LOCK)
    return picture


def miniature(room, width=400, height=300):
    """The part of a screen-wide room picture the window shows, made small."""
    picture = common.Picture(width, height)
    for y in range(height):
        row = (y * room.height // height) * room.width + OFFSET
        for x in range(width):
            picture.pixels[y * width + x] = room.pixels[row + x * common.WIDTH // width]
    return picture


def guide_rooms():
    """Each scene of the book and its room picture."""
    return {
        "garden": common.scene_picture(),
        "hall": world.hall_picture(world.HALL_WALL),
        "library": world.library_picture(),
        "cellar": world.cellar_picture(),
        "workshop": room_picture(WORKSHOP_WALL, WORKSHOP_FLOOR, (LEFT_DOOR, RIGHT_DOOR)),
        "parlour": room_picture(PARLOUR_WALL, PARLOUR_FLOOR, (LEFT_DOOR,)),
        "studio": media_room.studio_picture(),
        "study": task_rooms.room_picture(task_rooms.STUDY_WALL, task_rooms.STUDY_FLOOR, (LEFT_DOOR, RIGHT_DOOR)),
        "storeroom": task_rooms.room_picture(task_rooms.STOREROOM_WALL, task_rooms.STOREROOM_FLOOR, (LEFT_DOOR,)),
        "room": minigame_room.room_picture(),
    }


def guide_entry(index, scene):
    """The name of a scene's picture under "guide/": its place in the book,
    then the scene's name."""
    return "%02d_%s" % (index + 1, scene)


# Levels.

def level_xml(scene, objects, extra=""):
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
""" % (scene, objects, exits_xml(scene), extra, scene)


def workshop_level_xml():
    """The chest opens its close-up with a zoom from the chest; the gear in
    it, clicked, unlocks its journal record and leaves. The crank, carried
    to the winch, brings the bucket down; back in its place it is spent and
    no longer taken. The violet lamp switches the
    ultra-violet light on, once: the light stays on."""
    objects = """        <chest object_type="container" %s deep_level="5">
          <container items="closeup; gear" open_close_effect="zoom_from_point" show_time="0.3" hide_time="0.3"/>
        </chest>
        <closeup object_type="material" position="%d; %d" deep_level="60" visible="false"/>
        <gear object_type="material" %s deep_level="61" visible="false">
          <actions actions="add_diary_record; hide_object">
            <add_diary_record name="gear"/>
            <hide_object name="gear"/>
          </actions>
        </gear>
        <winch object_type="material" %s deep_level="5"/>
        <bucket object_type="image" position="%d; %d" deep_level="6" visible="false"/>
        <crank object_type="object_in_hand" %s deep_level="20">
          <can_take conditions="object_visible">
            <object_visible name="bucket" visible="false"/>
          </can_take>
          <use_on_objects objects="winch">
            <winch actions="show_object; inc_counter">
              <show_object name="bucket"/>
              <inc_counter name="crank_used"/>
            </winch>
          </use_on_objects>
        </crank>
        <violet_lamp object_type="material" %s deep_level="5">
          <actions actions="ultra_violet_on">
            <ultra_violet_on execute_once="true"/>
          </actions>
        </violet_lamp>
        <writing object_type="ultra_violet" position="%d; %d" deep_level="4"/>
        <medallion object_type="circles" %s deep_level="5">
          <circles items="star; moon" open_time="0.3" close_time="0.3">
            <on_complete actions="show_object">
              <show_object name="gem"/>
            </on_complete>
          </circles>
        </medallion>
        <star object_type="material" %s deep_level="6"/>
        <moon object_type="material" %s deep_level="6"/>
        <gem object_type="image" position="%d; %d" deep_level="7" visible="false"/>""" % (
        (common.rect_keys(CHEST),) + CLOSEUP[:2] + (common.rect_keys(GEAR), common.rect_keys(WINCH)) + BUCKET[:2] + (common.rect_keys(CRANK), common.rect_keys(VIOLET_LAMP))
        + WRITING[:2] + (common.rect_keys(MEDALLION), common.rect_keys(STAR), common.rect_keys(MOON)) + GEM[:2])
    return level_xml("workshop", objects)


def balloon_xml(name, kind, text_key, extra=""):
    """A balloon (or question) spot pointing at the keeper's face, shown at
    once. Its lines stand apart; a question's answers stand apart from it
    (the question's text ends in a line break) and from each other."""
    return """            <%s text_key="%s" tooltip_base="root/common/tooltips/story_balloon" position="%d; %d"
                dimensions="20; 20" pointer_offset="-20; 40" min_width="300" max_width="480" line_offset="%d"
                actions="show_1"%s>
              <show_1 start_time="0" show_time="0"/>
%s
            </%s>""" % (name, text_key, KEEPER[0] + KEEPER[2] // 2 - 10, KEEPER[1] - 60, BALLOON_LINE_GAP,
                        "" if kind == "baloon" else ' answers="help; leave" lines_offset="%d"' % BALLOON_LINE_GAP,
                        extra, name)


# The room between a balloon's lines and between a question and its answers.
BALLOON_LINE_GAP = 8


def parlour_level_xml():
    """The keeper's dialog: a balloon, then the question; each answer shows
    its gift, counts itself and leaves the dialog. The letter opens its item
    dialog. Both can be clicked again and again; the hint points at the
    keeper until he has been answered and at the letter until it has been
    read."""
    objects = """        <keeper object_type="material" %s deep_level="5">
          <actions actions="show_dialog">
            <show_dialog name="greeting">
              <marked_for_hint conditions="have_not_marks">
                <have_not_marks keys="keeper_answered"/>
              </marked_for_hint>
            </show_dialog>
          </actions>
        </keeper>
        <letter object_type="material" %s deep_level="5">
          <actions actions="show_inventory_item_dialog; set_mark">
            <show_inventory_item_dialog inventory_item="letter">
              <marked_for_hint conditions="have_not_marks">
                <have_not_marks keys="letter_read"/>
              </marked_for_hint>
            </show_inventory_item_dialog>
            <set_mark name="letter_read" execute_once="true"/>
          </actions>
        </letter>
        <gift_key object_type="global_inventory_item" %s deep_level="6" visible="false"/>
        <gift_coin object_type="global_inventory_item" %s deep_level="6" visible="false"/>""" % tuple(
        common.rect_keys(rect) for rect in (KEEPER, LETTER, GIFT_KEY, GIFT_COIN))
    answers = """              <actions>
                <help actions="show_object; inc_counter; set_mark; add_diary_record; current_dialog_next_page">
                  <show_object name="gift_key"/>
                  <inc_counter name="answered_help"/>
                  <set_mark name="keeper_answered"/>
                  <add_diary_record name="keeper"/>
                </help>
                <leave actions="show_object; inc_counter; set_mark; current_dialog_next_page">
                  <show_object name="gift_coin"/>
                  <inc_counter name="answered_leave"/>
                  <set_mark name="keeper_answered"/>
                </leave>
              </actions>"""
    dialogs = """      <dialogs>
        <greeting pages_count="2" deny_skip="0">
          <page_1 spots="baloon">
%s
          </page_1>
          <page_2 spots="question" can_skip="false">
%s
          </page_2>
        </greeting>
      </dialogs>""" % (balloon_xml("baloon", "baloon", "root/dialogs/greeting/@hello"),
                       balloon_xml("question", "question", "root/dialogs/greeting/@question", answers))
    return level_xml("parlour", objects, dialogs)


def common_dialogs_xml():
    """The common scene's item dialog: the item's big picture and its text;
    a click closes it."""
    return """      <dialogs>
        <inventory_item_dialog pages_count="1" deny_skip="0">
          <page_1 spots="image; text">
            <image position="%d; 160" common_resource="true" actions="show_1">
              <show_1 start_time="0" show_time="0"/>
            </image>
            <text position="%d; 520" dimensions="400; 60" actions="show_1">
              <show_1 start_time="0" show_time="0"/>
            </text>
          </page_1>
        </inventory_item_dialog>
      </dialogs>""" % (OFFSET + 362, OFFSET + 312)


def lang_interface_xml():
    """The guide book's title and words, in the language's
    "root/gui/interface"."""
    return ('<guide><screen><title font="sample" color="240; 208; 96; 255"/>'
            '<description font="sample" color="%s"/></screen></guide>' % GUIDE_WORDS)


def lang_xml():
    """The language-dependent looks of the story's dialogs, beside "root/gui"."""
    answer_states = ('<answer_states><normal font="sample" color="48; 32; 16; 255"/>'
                     '<active font="sample" color="192; 32; 32; 255"/></answer_states>')
    return """<scenes>
  <parlour><dialogs><greeting>
    <page_1><baloon font="sample" color="48; 32; 16; 255"/></page_1>
    <page_2><question font="sample" color="48; 32; 16; 255">%s</question></page_2>
  </greeting></dialogs></parlour>
  <common_scene><dialogs><inventory_item_dialog><page_1>
    <text font="sample" color="255; 255; 255; 255"/>
  </page_1></inventory_item_dialog></dialogs></common_scene>
</scenes>""" % answer_states


def texts_xml():
    """The story's texts, under "root" of the language's texts."""
    return """  <dialogs>
    <greeting hello="HELLO #color (FFE02020)TRAVELLER#color 'default'" question="WILL YOU HELP ME?\\n">
      <answers help="I WILL HELP" leave="I MUST LEAVE"/>
    </greeting>
  </dialogs>
  <inventory_item_dialog letter="A LETTER FOR YOU"/>
  <screens><guide title="GUIDE"/></screens>
  <guide %s/>""" % " ".join('n%s="%s\\n\\n%s"' % (guide_entry(i, scene), name, words)
                           for i, (scene, name, words) in enumerate(GUIDE_SCENES))


def common_xml():
    """The nodes of "root/common": the balloons' frame."""
    return """    <tooltips>
      <story_balloon frame_image="dialogs/balloon_frame">
        <border left="8" top="8" right="8" bottom="8"/>
      </story_balloon>
    </tooltips>"""


# The interface's journal and guide buttons, and the journal and guide
# screens, under "root/gui".

BUTTON_ANIMATIONS = [
    ("animations/journal_normal", "journal_normal_face", JOURNAL_BUTTON, "BOOK", JOURNAL_FACE),
    ("animations/journal_active", "journal_active_face", JOURNAL_BUTTON, "BOOK", BUTTON_ACTIVE),
    ("animations/guide_normal", "guide_normal_face", GUIDE_BUTTON, "GUIDE", GUIDE_FACE),
    ("animations/guide_active", "guide_active_face", GUIDE_BUTTON, "GUIDE", BUTTON_ACTIVE),
]


def interface_xml():
    """The journal and guide buttons, nodes of "root/gui/interface"."""
    def button(rect, kind):
        states = 'animation_normal="animations/%s_normal" animation_active="animations/%s_active" ' \
                 'animation_selected="animations/%s_active"' % (kind, kind, kind)
        return "\n".join('        <%s %s %s/>' % (node, common.rect_keys(rect), states)
                         for node in ("button", "button_wide"))

    return """      <diary>
%s
      </diary>
      <guide>
%s
        <screen closed_dim="%d; %d" columns="3" item_padding="%d; %d" opened_pos="%d; %d" opened_dim="%d; %d"
                open_time="0.4" close_time="0.25">
          <panel %s/>
          <scroll %s/>
          <title position="%d; %d" h_align="center" v_align="center"/>
          <description position="%d; %d" max_width="%d" line_offset="4"/>
          <back %s/>
        </screen>
      </guide>""" % ((button(JOURNAL_BUTTON, "journal"), button(GUIDE_BUTTON, "guide")) + GUIDE_THUMB +
                     (GUIDE_GAP, GUIDE_GAP) + GUIDE_OPENED
                     + (common.rect_keys(GUIDE_PANEL), common.rect_keys(GUIDE_SCROLL))
                     + GUIDE_TITLE_AT + GUIDE_WORDS_AT + (GUIDE_OPENED[2], common.rect_keys(GUIDE_BACK)))


def gui_xml():
    """The journal screen, a node of "root/gui": its two sides, the records
    and the close button; the look of the circles' rings."""
    return """    <circles icon_dim="40; 40" icon_offset="12; 12" shadow_offset="4; 4"/>
    <diary exit_rect_pos="0; 700" exit_rect_dim="%d; 68">
      <side_1 position="%d; 120" dimensions="340; 480"/>
      <side_2 position="%d; 120" dimensions="340; 480"/>
      <close_button position="%d; 640" dimensions="120; 48">
        <back normal_image="diary/close" active_image="diary/close" selected_image="diary/close"/>
      </close_button>
      <records>
        <gear spots="image">
          <image image="diary/gear" position="20; 20" dimensions="100; 100"/>
        </gear>
        <keeper spots="image">
          <image image="diary/keeper" position="20; 20" dimensions="140; 280"/>
        </keeper>
      </records>
    </diary>""" % (WIDTH, OFFSET + 132, OFFSET + 552, OFFSET + 452)


def write_content(write, xml, data):
    write(xml, "xml/levels/workshop.xml", workshop_level_xml())
    write(xml, "xml/levels/parlour.xml", parlour_level_xml())
    objects = "data/objects/"
    write(data, objects + "workshop/background.png",
          room_picture(WORKSHOP_WALL, WORKSHOP_FLOOR, (LEFT_DOOR, RIGHT_DOOR)).png())
    for name, picture in (("chest", chest_picture()), ("closeup", closeup_picture()), ("gear", gear_picture()),
                          ("crank", crank_picture()), ("winch", winch_picture()), ("bucket", bucket_picture()),
                          ("violet_lamp", violet_lamp_picture()), ("writing", writing_picture()),
                          ("medallion", disc(MEDALLION[2:], MEDALLION_COLOUR, 0xFF605030)),
                          ("star", star_picture()), ("moon", moon_picture()), ("gem", gem_picture())):
        write(data, objects + "workshop/%s.png" % name, picture.png())
    write(data, objects + "parlour/background.png", room_picture(PARLOUR_WALL, PARLOUR_FLOOR, (LEFT_DOOR,)).png())
    for name, picture in (("keeper", keeper_picture()), ("letter", letter_picture()),
                          ("gift_key", gift_key_picture()), ("gift_coin", gift_coin_picture())):
        write(data, objects + "parlour/%s.png" % name, picture.png())
    gui = "data/gui/"
    write(data, gui + "interface/circle.png", disc((CIRCLE, CIRCLE), CIRCLE_COLOUR, 0xFFF0F0F0).png())
    write(data, gui + "interface/circle_shadow.png", disc((CIRCLE, CIRCLE), 0x60000000).png())
    # The ring's motion lives in a folder of animations; the interface's
    # list names it among the interface's pictures.
    write(data, gui + "interface/common.xml",
          '<root><objects circle_animation="data/gui/circles/circle_animation.a3d"/></root>\n')
    write(data, gui + "lantern/lantern_ray.png", beam_picture().png())
    write(data, gui + "dialogs/balloon_frame.png", balloon_frame_picture().png())
    write(data, gui + "inventory/letter.png", letter_picture().png())
    write(data, gui + "inventory/gift_key.png", gift_key_picture().png())
    write(data, gui + "inventory/gift_coin.png", gift_coin_picture().png())
    write(data, gui + "inventory/letter_dialog.png", letter_picture((300, 210)).png())
    write(data, gui + "diary/background.png", journal_background().png())
    write(data, gui + "diary/close.png", world.button_face((0, 0, 120, 48), "CLOSE", 0xFF405080).png())
    write(data, gui + "diary/gear.png", gear_picture().png())
    write(data, gui + "diary/keeper.png", keeper_picture().png())
    write(data, gui + "guide/common/background.png", guide_background().png())
    write(data, gui + "guide/common/locked.png", guide_locked().png())
    rooms = guide_rooms()
    for index, (scene, _, _) in enumerate(GUIDE_SCENES):
        write(data, gui + "guide/%s.png" % guide_entry(index, scene), miniature(rooms[scene]).png())


def write_animations(write, data, a3dquad):
    """The journal and guide buttons' faces and their 3-D animations; the
    motion of the circles' ring."""
    ring = os.path.join(data, "data/gui/circles/circle_animation.a3d")
    os.makedirs(os.path.dirname(ring), exist_ok=True)
    subprocess.run([a3dquad, "--path", ring, "position", str(RING_PATH[0]), str(RING_PATH[1]), "1"], check=True)
    for name, texture, rect, caption, colour in BUTTON_ANIMATIONS:
        _, _, w, h = rect
        folder = "data/gui/" + name.rsplit("/", 1)[0]
        write(data, "%s/%s.png" % (folder, texture), world.button_face(rect, caption, colour).png())
        path = os.path.join(data, "data/gui/%s.a3d" % name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run([a3dquad, path, texture + ".png", str(w), str(h)], check=True)
