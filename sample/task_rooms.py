"""The sample game's rooms of task lists, written by make_sample.py.

The library's right door leads to the study. There three gems are
collected by type (their count shown in the inventory) and three objects
are found by their silhouettes (the board in the interface strip lists
them). The hint marks a silhouette's object with a ring; five clicks on
nothing in quick succession veil the screen for two seconds. The study's
right door leads to the storeroom, whose text task list asks to wind the
clock and open the drawer, and whose collect-items panel shows the hammer
and the saw still to be taken. Each room's left door leads back.
"""

import os
import subprocess

import common
import sample_world as world

OFFSET = common.OFFSET
WIDTH, HEIGHT = common.SCREEN_WIDTH, common.HEIGHT
LEFT_DOOR, RIGHT_DOOR = world.LEFT_DOOR, world.RIGHT_DOOR

SCENES = ["study", "storeroom"]

EXITS = {
    "study": [("to_library", LEFT_DOOR, "library", "default"), ("to_storeroom", RIGHT_DOOR, "storeroom", "default")],
    "storeroom": [("to_study", LEFT_DOOR, "study", "default")],
}

STUDY_WALL = 0xFF305048
STUDY_FLOOR = 0xFF203028
STOREROOM_WALL = 0xFF584030
STOREROOM_FLOOR = 0xFF382418

# The gems, all of the type "gem": name, rectangle, colour, shape.
GEM_TYPE = "gem"
GEMS = [
    ("gem_red", (OFFSET + 200, 500, 48, 48), 0xFFE02040, "diamond"),
    ("gem_green", (OFFSET + 420, 620, 48, 48), 0xFF20C060, "square"),
    ("gem_blue", (OFFSET + 760, 600, 48, 48), 0xFF2060E0, "triangle"),
]
GEM_INVENTORY = 0xFFE02040
GEMS_COLLECTED = 0xFFF0A0F0

# The objects found by their silhouettes: name, rectangle, colour, shape.
CONTOURS = [
    ("fish", (OFFSET + 300, 300, 64, 64), 0xFFF08020, "fish"),
    ("star", (OFFSET + 560, 240, 64, 64), 0xFFF0E020, "star"),
    ("bell", (OFFSET + 700, 400, 64, 64), 0xFF9040C0, "bell"),
]
# The silhouettes' board, where the word list is in other rooms; its cells
# inside it.
CONTOUR_PANEL = (OFFSET + 272, 8, 480, 48)
CONTOUR_PANEL_COLOUR = 0xFF182838
CONTOUR_CELL = (40, 40)
CONTOUR_CELLS = [(40 + 160 * i, 4) for i in range(3)]

# The hint's marker: a ring centred on the hinted object.
HINT_RING = 96
HINT_RING_COLOUR = 0xFFF040F0
# The veil of the click penalty over the whole screen.
FOG_COLOUR = 0xB0101020
FOG_SECONDS = 2

# The storeroom: the clock and the drawer end its two text tasks; the
# hammer and the saw are its items to collect.
CLOCK = (OFFSET + 300, 200, 80, 120)
CLOCK_COLOUR = 0xFFC0C0B0
DRAWER = (OFFSET + 560, 460, 160, 80)
DRAWER_COLOUR = 0xFF906040
HAMMER = (OFFSET + 240, 560, 96, 48)
HAMMER_HEAD = 0xFF707880
HAMMER_HANDLE = 0xFFB08040
SAW = (OFFSET + 820, 320, 96, 48)
SAW_BLADE = 0xFFD0D8E0
SAW_HANDLE = 0xFFC03020
TASKS = [("wind_clock", "Wind the clock"), ("open_drawer", "Open the drawer")]
TASKS_PANEL = (OFFSET + 16, 80, 400, 64)
# Tidying the storeroom is a block of play the player may skip once it has
# run three seconds: the skip shows the tidy storeroom, its tools on a
# shelf.
TIDY_BLOCK = "tidy_up"
TIDY_SECONDS = 3
# The trigger that closes the block once the tasks are all done by hand.
TIDIED_TRIGGER = "tidied"
TIDY_WALL = 0xFF607048
TIDY_SHELF = (OFFSET + 300, 300, 400, 16)
TIDY_SHELF_COLOUR = 0xFFA07040
COLLECT_PANEL = (OFFSET + 640, 80, 360, 80)
COLLECT_PICTURE = 64


def shape_picture(w, h, colour, shape):
    picture = common.Picture(w, h, 0x00000000)
    for y in range(h):
        for x in range(w):
            u, v = (x + 0.5) / w - 0.5, (y + 0.5) / h - 0.5
            inside = {
                "diamond": abs(u) + abs(v) < 0.5,
                "square": abs(u) < 0.4 and abs(v) < 0.4,
                "triangle": v > -0.45 and abs(u) < (v + 0.45) * 0.5,
                "fish": (u + 0.1) ** 2 / 0.12 + v ** 2 / 0.05 < 1 or (u > 0.25 and abs(v) < (u - 0.25) * 1.6),
                "star": abs(u) < 0.12 or abs(v) < 0.12 or abs(abs(u) - abs(v)) < 0.08 and abs(u) < 0.35,
                "bell": (v > -0.3 and v < 0.3 and abs(u) < 0.2 + 0.4 * (v + 0.3)) or (u * u + (v + 0.35) ** 2 < 0.01)
                or (v >= 0.3 and v < 0.45 and abs(u) < 0.45),
            }[shape]
            if inside:
                picture.pixels[y * w + x] = colour
    return picture


def room_picture(wall, floor, doors):
    picture = common.Picture(WIDTH, HEIGHT, wall)
    picture.fill(0, 560, WIDTH, HEIGHT - 560, floor)
    for rect in doors:
        common.door(picture, rect)
    return picture


def ring_picture():
    picture = common.Picture(HINT_RING, HINT_RING, 0x00000000)
    for y in range(HINT_RING):
        for x in range(HINT_RING):
            d = ((x + 0.5 - HINT_RING / 2) ** 2 + (y + 0.5 - HINT_RING / 2) ** 2) ** 0.5
            if HINT_RING / 2 - 8 <= d < HINT_RING / 2:
                picture.pixels[y * HINT_RING + x] = HINT_RING_COLOUR
    return picture


def hammer_picture():
    _, _, w, h = HAMMER
    picture = common.Picture(w, h, 0x00000000)
    picture.fill(0, 0, 28, h, HAMMER_HEAD)
    picture.fill(28, h // 2 - 6, w - 28, 12, HAMMER_HANDLE)
    return picture


def saw_picture():
    _, _, w, h = SAW
    picture = common.Picture(w, h, 0x00000000)
    picture.fill(0, 8, 28, h - 16, SAW_HANDLE)
    for x in range(28, w):
        teeth = 6 if (x // 6) % 2 else 0
        picture.fill(x, 12, 1, h - 24 + teeth, SAW_BLADE)
    return picture


def clock_picture():
    _, _, w, h = CLOCK
    picture = common.Picture(w, h, CLOCK_COLOUR)
    picture.fill(8, 8, w - 16, w - 16, 0xFFF8F8F0)
    picture.fill(w // 2 - 2, 16, 4, w // 2 - 16, 0xFF202020)
    picture.fill(w // 2 - 24, h - 30, 48, 6, 0xFF806020)
    return picture


def drawer_picture(open_=False):
    _, _, w, h = DRAWER
    picture = common.Picture(w, h, DRAWER_COLOUR)
    picture.fill(8, 8, w - 16, h - 16, 0xFF201008 if open_ else 0xFF704020)
    picture.fill(w // 2 - 16, h // 2 - 4, 32, 8, 0xFFE0C040)
    return picture


def paste(picture, part, rect):
    """Draws the opaque pixels of `part` into `picture` at the rectangle's
    corner."""
    x0, y0 = rect[0], rect[1]
    for y in range(part.height):
        for x in range(part.width):
            argb = part.pixels[y * part.width + x]
            if argb >> 24 and 0 <= x0 + x < picture.width and 0 <= y0 + y < picture.height:
                picture.pixels[(y0 + y) * picture.width + x0 + x] = argb


def level_xml(scene, objects, on_start, extra=""):
    return """<?xml version="1.0" encoding="utf-8"?>
<root>
  <scenes>
    <%s>
      <objects>
        <background object_type="image" position="0; 0" deep_level="0"/>
%s
      </objects>
%s
      <stored_actions>
%s
      </stored_actions>
%s
    </%s>
  </scenes>
</root>
""" % (scene, objects, exits_xml(scene), on_start, extra, scene)


def exits_xml(scene):
    exits = EXITS[scene]
    rects = "\n".join('          <%s exit_to_scene="%s" change_scene_effect="%s" %s/>'
                      % (name, target, effect, common.rect_keys(rect)) for name, rect, target, effect in exits)
    return """      <params visit_once="false" contour_task_list_size="%d">
        <exit_rects rects="%s">
%s
        </exit_rects>
      </params>""" % (len(CONTOURS), "; ".join(name for name, _, _, _ in exits), rects)


# The interface panels of the storeroom's visits, and of the study's,
# through which the player leaves it: the game's task panels show only in
# the storeroom.
STOREROOM_MODES = world.INTERFACE_MODES + "; tasks; inventory_item_task"


def switch_modes_xml(modes):
    return """        <on_visit actions="switch_interface_mode">
          <switch_interface_mode mode="%s"/>
        </on_visit>""" % modes


def study_level_xml():
    """The gems are taken by type once the scene has started the type's
    task; the silhouettes' objects are listed from the default group."""
    gems = "\n".join('        <%s object_type="item_by_type" type_name="%s" %s deep_level="10"/>'
                     % (name, GEM_TYPE, common.rect_keys(rect)) for name, rect, _, _ in GEMS)
    contours = "\n".join('        <%s object_type="item_by_contour" %s deep_level="10"/>'
                         % (name, common.rect_keys(rect)) for name, rect, _, _ in CONTOURS)
    on_start = """        <on_start actions="items_by_type_task; enable_items_by_contour">
          <items_by_type_task name="%s"/>
          <enable_items_by_contour group="default_contour"/>
        </on_start>""" % GEM_TYPE
    return level_xml("study", gems + "\n" + contours, on_start + "\n" + switch_modes_xml(world.INTERFACE_MODES))


def storeroom_level_xml():
    """The clock and the drawer each end a text task, once; the hammer and
    the saw are the collect-items task's, taken into the inventory. The scene's
    start enters the tidying block, the stretch of play that does the
    tasks: its skip does what they would, winding the clock, opening the
    drawer and taking the tools, and shows the sub-scene "tidy"."""
    objects = """        <clock object_type="material" %s deep_level="5">
          <actions actions="set_task_complete">
            <set_task_complete name="wind_clock" execute_once="true"/>
          </actions>
        </clock>
        <drawer object_type="material" %s deep_level="5">
          <actions actions="set_task_complete">
            <set_task_complete name="open_drawer" execute_once="true"/>
          </actions>
        </drawer>
        <hammer object_type="global_inventory_item" %s deep_level="5"/>
        <saw object_type="global_inventory_item" %s deep_level="5"/>""" % tuple(
        common.rect_keys(rect) for rect in (CLOCK, DRAWER, HAMMER, SAW))
    on_start = """        <on_start actions="activate_task_1; activate_task_2; inventory_item_task; enter_skipable_block; start_trigger">
          <activate_task_1 name="%s"/>
          <activate_task_2 name="%s"/>
          <inventory_item_task item_names="hammer; saw" view_type="image"/>
          <enter_skipable_block name="%s" time="%d"/>
          <start_trigger name="%s"/>
        </on_start>
        <skipable_blocks>
          <%s actions="set_task_complete_1; set_task_complete_2; take_object_1; take_object_2; show_sub_scene">
            <set_task_complete_1 name="%s"/>
            <set_task_complete_2 name="%s"/>
            <take_object_1 name="hammer"/>
            <take_object_2 name="saw"/>
            <show_sub_scene name="tidy"/>
          </%s>
        </skipable_blocks>
%s""" % (TASKS[0][0], TASKS[1][0], TIDY_BLOCK, TIDY_SECONDS, TIDIED_TRIGGER, TIDY_BLOCK, TASKS[0][0], TASKS[1][0],
         TIDY_BLOCK,
         switch_modes_xml(STOREROOM_MODES))
    # Nothing else ends the tidying block: once the tasks are done by hand,
    # the trigger closes it, so that the hint's button comes back, and shows
    # the storeroom as the skip leaves it.
    tidied = """      <triggers>
        <%s>
          <conditions conditions="task_complete_1; task_complete_2; item_in_inventory">
            <task_complete_1 name="%s"/>
            <task_complete_2 name="%s"/>
            <item_in_inventory name="hammer; saw"/>
          </conditions>
          <actions actions="close_skipable_block; show_sub_scene">
            <close_skipable_block name="%s"/>
            <show_sub_scene name="tidy"/>
          </actions>
        </%s>
      </triggers>
""" % (TIDIED_TRIGGER, TASKS[0][0], TASKS[1][0], TIDY_BLOCK, TIDIED_TRIGGER)
    tidy = tidied + """      <sub_scenes>
        <tidy>
          <objects>
            <tidy_background object_type="image" position="0; 0" deep_level="0"/>
          </objects>
        </tidy>
      </sub_scenes>"""
    return level_xml("storeroom", objects, on_start, tidy)


def scenario_entries():
    return "".join('        <%s type="hidden_objects" objects_folder="%s"/>\n' % (name, name) for name in SCENES)


def gui_xml():
    """The nodes of "root/gui": the silhouettes' board, the text task list
    and the collect-items panel."""
    cells = "\n".join('        <cell_%d position="%d; %d" dimensions="%d; %d"/>' % ((i + 1,) + pos + CONTOUR_CELL)
                      for i, pos in enumerate(CONTOUR_CELLS))
    x, y, w, h = COLLECT_PANEL
    return """    <necessary_objects_by_contour %s cell_dim="%d; %d">
      <cells>
%s
      </cells>
    </necessary_objects_by_contour>
    <tasks %s/>
    <inventory_item_task %s content_pos="0; 0" content_dim="%d; %d" items_offset="16; 0"
                         item_image_height="%d"/>""" % (
        common.rect_keys(CONTOUR_PANEL), CONTOUR_CELL[0], CONTOUR_CELL[1], cells, common.rect_keys(TASKS_PANEL),
        common.rect_keys(COLLECT_PANEL), w, h, COLLECT_PICTURE)


def lang_gui_xml(interface_more=""):
    """The language's nodes of "root/gui": the text task list's font, and
    the font of the time left that the charging hint button shows under
    the cursor; `interface_more` goes into the interface's node beside it."""
    return ('<tasks font="sample" color="255; 255; 255" active_color="240; 208; 96" first_line_offset="0; 0" '
            'line_offset="0; 30"/><interface><hint><charge_left_tooltip font="sample" color="240; 208; 96"/>'
            '</hint>%s</interface>' % interface_more)


def texts_xml():
    """The language's texts of the tasks and of the charging hint's time
    left, under "root". The tasks' node also holds the title of a find whose
    parts are listed as one entry (the hall's vase): its name and, while two
    or more parts are left, their number."""
    return ("  <tasks %s><multi_item_by_name title=\"%%name%% %%count%%\"/></tasks>\n"
            "  <screens><game charge_hint=\"%%min%%:%%sec%%\"/></screens>\n") % " ".join(
        '%s="%s"' % pair for pair in TASKS)


def object_names_xml():
    return "    <study %s/>\n    <storeroom hammer=\"Hammer\" saw=\"Saw\"/>\n" % " ".join(
        '%s="%s"' % (name, name.replace("_", " ").title()) for name, _, _, _ in GEMS + CONTOURS)


def write_content(write, xml, data, a3dquad):
    write(xml, "xml/levels/study.xml", study_level_xml())
    write(xml, "xml/levels/storeroom.xml", storeroom_level_xml())
    write(data, "data/objects/study/background.png", room_picture(STUDY_WALL, STUDY_FLOOR,
                                                                   (LEFT_DOOR, RIGHT_DOOR)).png())
    for name, rect, colour, shape in GEMS + CONTOURS:
        write(data, "data/objects/study/%s.png" % name, shape_picture(rect[2], rect[3], colour, shape).png())
    # The type's slot and the item that replaces it are the study's own,
    # pictured from its folder.
    write(data, "data/objects/study/inventory/%s.png" % GEM_TYPE,
          shape_picture(64, 64, GEM_INVENTORY, "diamond").png())
    write(data, "data/objects/study/inventory/%s_collected.png" % GEM_TYPE,
          shape_picture(64, 64, GEMS_COLLECTED, "star").png())
    # The item is made as an object of the study before it goes to the
    # inventory: its picture there is the same.
    write(data, "data/objects/study/%s_collected.png" % GEM_TYPE,
          shape_picture(64, 64, GEMS_COLLECTED, "star").png())
    write(data, "data/gui/interface/contours_back.png",
          common.Picture(CONTOUR_PANEL[2], CONTOUR_PANEL[3], CONTOUR_PANEL_COLOUR).png())
    write(data, "data/objects/storeroom/background.png", room_picture(STOREROOM_WALL, STOREROOM_FLOOR,
                                                                      (LEFT_DOOR,)).png())
    for name, picture in (("clock", clock_picture()), ("drawer", drawer_picture()), ("hammer", hammer_picture()),
                          ("saw", saw_picture())):
        write(data, "data/objects/storeroom/%s.png" % name, picture.png())
    # The tidy storeroom: the clock wound and the drawer open, the tools
    # gone into the inventory and their shelf empty.
    tidy = room_picture(TIDY_WALL, STOREROOM_FLOOR, (LEFT_DOOR,))
    tidy.fill(*TIDY_SHELF, TIDY_SHELF_COLOUR)
    paste(tidy, clock_picture(), CLOCK)
    paste(tidy, drawer_picture(open_=True), DRAWER)
    write(data, "data/objects/storeroom/sub_scenes/tidy/tidy_background.png", tidy.png())
    write(data, "data/gui/inventory/hammer.png", hammer_picture().png())
    write(data, "data/gui/inventory/saw.png", saw_picture().png())
    # The hint's marker and the click penalty's veil: 3-D animations of one
    # quad in a folder of their own. The veil stands still, so that it covers
    # the strip at the top as well.
    write(data, "data/gui/game/hint_ring.png", ring_picture().png())
    write(data, "data/gui/game/fog.png", common.Picture(WIDTH, HEIGHT, FOG_COLOUR).png())
    for name, texture, w, h, extra in (("hint_anim", "hint_ring.png", HINT_RING, HINT_RING, ["0", "centred"]),
                                       ("click_penalty_overed_fog", "fog.png", WIDTH, HEIGHT,
                                        [str(FOG_SECONDS), "still"]),
                                       ("click_penalty_overed_fog_wide", "fog.png", WIDTH, HEIGHT,
                                        [str(FOG_SECONDS), "still"])):
        path = os.path.join(data, "data/gui/game/%s.a3d" % name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run([a3dquad, path, texture, str(w), str(h)] + extra, check=True)
