"""The sample's room of mini games, reached by the door in the garden.

A row of starters along the top of the room: a click on one starts its mini
game, with settings written here, each small enough to solve by a few
moves. Solving one hides its starter and shows a lamp beneath it; the
monolith plates and the room's other pieces lie below the row. The bat is
the room's one find, shown by the hunt's starter: shooting it completes the
room, which lights the hunt's lamp. The door back to the garden stands at the bottom right.

Every game has a way out a player can see. The framework games (swap and
move blocks, bee rondo, item lock) leave by the red square at the top right
that each draws (the lock's is the room's, shown while it is up), or by
SKIP where their settings give a time to skip; the shyup by a click beside
its field. The monolith plays on the room's own plates, whose door still
answers. The pipes, the differences
and the star sky are kinds of their own that cannot be left (Parts 20.122,
20.150, 20.138): no exit rectangle, no skippable block, and the room takes
no click while one runs. So each is played in a scene of its own, made anew
at every visit, which its starter leads to: the scene starts the game and
enters a skippable block, so SKIP stands in HINT's place, ready a few
seconds later; skipping does what solving does. Solving or skipping marks
the game solved and leads back to the room, which shows the solved games'
lamps at every visit. The hunt stays in the room: the bat it shoots is the
room's find, shown at once, and the one thing that takes a click.

All positions are on the screen-wide picture (the window shows it OFFSET
further left).
"""

import math

import common
from common import OFFSET, SCREEN_WIDTH, HEIGHT, Picture
import item_lock
import sample_world

ROOM = "room"
ROOM_COLOUR = 0xFF283848
LAMP_COLOUR = 0xFFF0E040

# The garden's door into the room.
DOOR = (OFFSET + 900, 420, 64, 96)
DOOR_COLOUR = 0xFF804020

# The starters: game name, kind, colour. Each is STARTER_SIZE at
# (STARTER_X + i * STARTER_STEP, STARTER_Y).
STARTERS = [
    ("riddle", "swap_blocks", 0xFFC0C0C0),
    ("swap", "swap_blocks", 0xFF8040A0),
    ("move", "move_blocks", 0xFF40A080),
    ("monolith", "monolith_plate", 0xFF606060),
    ("pipes", "pipes", 0xFF2060C0),
    ("shyup", "shyup", 0xFFC06020),
    ("diffs", "find_differencies", 0xFFE0E0E0),
    ("sky", "star_sky", 0xFF101060),
    ("bees", "bee_rondo", 0xFFE0C000),
    ("hunt", "shoot_bats", 0xFF603060),
]
STARTER_X, STARTER_Y, STARTER_STEP = OFFSET + 20, 80, 92
STARTER_SIZE = (80, 60)
# The lamp shown under a starter once its game is solved.
LAMP_Y = 150
LAMP_SIZE = (80, 16)


# Games that open only once a mark is set, and the mark: the riddle's
# completion sets it.
MARKED = {"bees": "riddle_solved"}

# The games played in a scene of their own: game name -> scene. Their SKIP
# is ready this many seconds after the scene shows (twice that in an expert
# game).
GAME_SCENES = {"pipes": "game_pipes", "diffs": "game_diffs", "sky": "game_sky"}
GAME_SCENE_SKIP = 5


def solved_mark(name):
    """The global mark a game of its own scene leaves once solved."""
    return "%s_solved" % name


def starter_rect(index):
    return (STARTER_X + index * STARTER_STEP, STARTER_Y) + STARTER_SIZE


# Every game's exit rectangle, top right of the play area, beneath the
# interface's strip and its menu button, clear of the last starter.
EXIT_RECT = (OFFSET + 932, 80, 80, 60)
EXIT_COLOUR = 0xFFA02020

# The framework games' backgrounds share one colour; each board sits in the
# middle.
GAME_BACKGROUND = 0xFF181828
CELL = 100

# The swap blocks: two cells whose blocks start swapped. The riddle and the
# swap's follow-up are small swaps of their own, each with its blocks'
# colours: games a player can play, where a game the engine does not know
# would show its developer's placeholder.
SWAP_BOARD = (OFFSET + 412, 334)
SWAP_BLOCKS = [("block_b", 0xFF20A0C0), ("block_a", 0xFFE08020)]
RIDDLE_BLOCKS = [("block_b", 0xFFC040C0), ("block_a", 0xFF40C0C0)]
SEQUEL_BLOCKS = [("block_b", 0xFFE0E040), ("block_a", 0xFF8080FF)]

# The move blocks: a row of three cells; the block starts on the first and
# must reach the last, from where it glides out.
MOVE_BOARD = (OFFSET + 362, 334)
MOVE_BLOCK_COLOUR = 0xFF40C040

# The monolith: three plates, two of them lit in turn, each with its
# shine, at the game's own pace (half a second for a shine's coming, its
# stay, its going and the pause after it), which a player can follow.
PLATES = [("plate_a", (OFFSET + 200, 300)), ("plate_b", (OFFSET + 462, 300)), ("plate_c", (OFFSET + 724, 300))]
PLATE_SIZE = (100, 100)
PLATE_COLOUR = 0xFF505050
SHINE_COLOUR = 0xFFF0F0A0
MONOLITH_ORDER = ["plate_c", "plate_a"]

# The pipes: a row of three cells, the ends fixed; the middle piece starts
# upright and one turn joins them.
PIPES_BOARD = (OFFSET + 362, 334)
PIPE_COLOUR = 0xFF40A0E0
PIPES_SUBMIT = (OFFSET + 462, 480, 100, 40)
SUBMIT_COLOUR = 0xFF20C020

# The shyup: one gem on a field, carried onto its place.
SHYUP_FIELD = (OFFSET + 312, 234, 400, 300)
SHYUP_GEM = (20, 20)
SHYUP_PLACE = (300, 200)
GEM_SIZE = 60
GEM_COLOUR = 0xFFE040E0
FIELD_COLOUR = 0xFF303060
PLACE_COLOUR = 0xFF9090C0

# The differences: one spot on the room's floor.
DIFF_SPOT = (OFFSET + 200, 450)
DIFF_SIZE = 60
DIFF_COLOUR = 0xFF20E0E0

# The star sky: two stars of one constellation, joined by one line.
SKY_COLOUR = 0xFF000030
STARS = [("s1", (OFFSET + 400, 300)), ("s2", (OFFSET + 600, 300))]
STAR_SIZE = 40
STAR_COLOUR = 0xFFF0F0F0
STARS_FOLDER = "sky_stars"

# The bee rondo: a ring (its picture's left, top and size) with a roll at
# each of its eight places, each place with its bee button beyond it. The
# game's picture shows the rule: each place's slot outside the ring, where
# its bee pushes the roll out, joined to the bee; every slot filled solves
# it.
RING = (OFFSET + 412, 240, 200)
ROLL_SIZE = (24, 12)
CLOSED_ROLL, OPENED_ROLL = 60, 110
BEE_RADIUS, BEE_BUTTON_SIZE = 190, 60
BEE_COLOUR = 0xFFE0A000
SLOT_COLOUR = 0xFF505070
# Seconds before the bee rondo's skip is ready (twice that in an expert
# game).
BEES_TIME_TO_SKIP = 15


def ring_centre():
    x, y, size = RING
    return x + size // 2, y + size // 2


def bee_place(index, radius):
    """The point at `radius` from the ring's centre towards place `index`,
    as the game draws its rolls: place 0 to the right, the places following
    clockwise."""
    angle = 2 * math.pi / 8 * index
    cx, cy = ring_centre()
    return cx + radius * math.cos(angle), cy + radius * math.sin(angle)


def bee_button_rect(index):
    x, y = bee_place(index, BEE_RADIUS)
    half = BEE_BUTTON_SIZE // 2
    return (int(round(x)) - half, int(round(y)) - half, BEE_BUTTON_SIZE, BEE_BUTTON_SIZE)


def skip_xml(indicator):
    """The skip button over the hint button of the indicator at `indicator`
    (its rectangle): the hint turns into it while a game can be skipped. Its
    disabled face is the charging button's."""
    _, _, w, h = indicator
    return ('          <skip position="0; 0" dimensions="%d; %d" animation_normal="animations/skip_normal" '
            'animation_active="animations/skip_active" animation_selected="animations/skip_active" '
            'animation_disabled="animations/skip_charging"/>' % (w, h))


# The item lock draws no background: the room shows its exit, the red
# square every game has, while the lock is up (the lock's "overed_objects").
LOCK_EXIT = "lock_exit"

# The bat the hunt shoots: one of the room's finds, a still animation.
BAT = (OFFSET + 700, 200, 60, 40)
BAT_COLOUR = 0xFF402040


def room_picture():
    picture = Picture(SCREEN_WIDTH, HEIGHT, ROOM_COLOUR)
    picture.fill(0, 560, SCREEN_WIDTH, HEIGHT - 560, 0xFF404048)
    return picture


def plain(width, height, argb):
    picture = Picture(width, height, argb)
    picture.fill(4, 4, width - 8, height - 8, argb ^ 0x00202020)
    return picture


def game_background(board, cells, extra=None):
    """A framework game's screen: the exit rectangle and a frame around its
    board."""
    picture = Picture(SCREEN_WIDTH, HEIGHT, GAME_BACKGROUND)
    x, y, w, h = EXIT_RECT
    picture.fill(x, y, w, h, EXIT_COLOUR)
    bx, by = board
    picture.fill(bx - 8, by - 8, cells * CELL + 16, CELL + 16, 0xFF000000)
    if extra:
        extra(picture)
    return picture


def pipe_picture():
    """The straight piece, left to right."""
    picture = Picture(CELL, CELL, 0x00000000)
    picture.fill(0, 40, CELL, 20, PIPE_COLOUR)
    return picture


def pipes_background():
    picture = Picture(SCREEN_WIDTH, HEIGHT, GAME_BACKGROUND)
    x, y = PIPES_BOARD
    picture.fill(x, y, 3 * CELL, CELL, 0xFF101010)
    # The fixed ends: half pipes towards the middle.
    picture.fill(x + 50, y + 40, 50, 20, PIPE_COLOUR)
    picture.fill(x + 2 * CELL, y + 40, 50, 20, PIPE_COLOUR)
    return picture


def shyup_field():
    _, _, w, h = SHYUP_FIELD
    picture = Picture(w, h, FIELD_COLOUR)
    x, y = SHYUP_PLACE
    picture.fill(x, y, GEM_SIZE, GEM_SIZE, PLACE_COLOUR)
    return picture


def level_objects():
    """The room's objects in its level file."""
    lines = ['        <background object_type="image" position="0; 0" deep_level="0"/>']
    for index, (name, kind, _) in enumerate(STARTERS):
        x, y, _, _ = starter_rect(index)
        lines.append('        <starter_%s object_type="material" %s deep_level="5">'
                     % (name, common.rect_keys(starter_rect(index))))
        if name in GAME_SCENES:
            lines.append('          <actions actions="change_scene">')
            lines.append('            <change_scene name="%s" start_new="false"/>' % GAME_SCENES[name])
            lines.append('          </actions>')
            lines.append('        </starter_%s>' % name)
            lines.append('        <lamp_%s object_type="image" position="%d; %d" deep_level="5" visible="false"/>'
                         % (name, x, LAMP_Y))
            continue
        lines.append('          <actions actions="start_mini_game">')
        if name in MARKED:
            # This game opens only once the mark is set.
            lines.append('            <start_mini_game type="%s" name="%s">' % (kind, name))
            lines.append('              <conditions conditions="have_global_marks">')
            lines.append('                <have_global_marks keys="%s"/>' % MARKED[name])
            lines.append('              </conditions>')
            lines.append('            </start_mini_game>')
        else:
            lines.append('            <start_mini_game type="%s" name="%s"/>' % (kind, name))
        lines.append('          </actions>')
        lines.append('        </starter_%s>' % name)
        lines.append('        <lamp_%s object_type="image" position="%d; %d" deep_level="5" visible="false"/>'
                     % (name, x, LAMP_Y))
    x, y, _, _ = starter_rect(1)
    lines.append('        <lamp_sequel object_type="image" position="%d; %d" deep_level="5" visible="false"/>'
                 % (x, LAMP_Y + 2 * LAMP_SIZE[1]))
    for name, (x, y) in PLATES:
        lines.append('        <%s object_type="material" %s deep_level="5"/>' % (name, common.rect_keys((x, y) + PLATE_SIZE)))
        lines.append('        <%s_shine object_type="image" position="%d; %d" deep_level="6" visible="false"/>'
                     % (name, x, y))
    # The bat flies once the room has begun: its flying state shows the
    # animation of its own folder. It stays hidden until the hunt starts and
    # shows it: while the hunt runs only the bat takes a click.
    lines.append('        <bat object_type="item_by_name" %s deep_level="10" visible="false">' % common.rect_keys(BAT))
    lines.append('          <states>')
    lines.append('            <flying resource_id="bat/bat"/>')
    lines.append('          </states>')
    lines.append('        </bat>')
    lines.append('        <%s object_type="image" position="%d; %d" deep_level="20" visible="false"/>'
                 % ((LOCK_EXIT,) + EXIT_RECT[:2]))
    lines.append('        <door object_type="material" %s deep_level="5">' % common.rect_keys(DOOR))
    lines.append('          <actions actions="change_scene">')
    lines.append('            <change_scene name="garden" start_new="false"/>')
    lines.append('          </actions>')
    lines.append('        </door>')
    lines.append(item_lock.level_objects())
    return "\n".join(lines)


def solved(name):
    """The actions of a solved game: its starter goes, its lamp comes."""
    return ('actions="hide_object; show_object">\n'
            '            <hide_object name="starter_%s"/>\n'
            '            <show_object name="lamp_%s"/>\n' % (name, name))


def bee_buttons_xml():
    return "\n".join('            <button_%d position="%d; %d" dimensions="%d; %d"/>' % ((n,) + bee_button_rect(n - 1))
                     for n in range(1, 9))


def bees_background():
    """The bee rondo's screen: the exit rectangle as every game's, and the
    rule: a slot outside the ring at each place, where its roll goes when
    pushed out, joined to the place's bee."""
    picture = Picture(SCREEN_WIDTH, HEIGHT, GAME_BACKGROUND)
    x, y, w, h = EXIT_RECT
    picture.fill(x, y, w, h, EXIT_COLOUR)
    cx, cy = ring_centre()
    slot_from, slot_to = OPENED_ROLL - 4, OPENED_ROLL + ROLL_SIZE[0] + 4
    link_to = BEE_RADIUS - BEE_BUTTON_SIZE // 2
    reach = link_to + 2
    for py in range(cy - reach, cy + reach + 1):
        for px in range(cx - reach, cx + reach + 1):
            dx, dy = px + 0.5 - cx, py + 0.5 - cy
            for index in range(8):
                angle = 2 * math.pi / 8 * index
                along = dx * math.cos(angle) + dy * math.sin(angle)
                across = abs(-dx * math.sin(angle) + dy * math.cos(angle))
                if slot_from <= along < slot_to and across < ROLL_SIZE[1] // 2 + 4:
                    inner = slot_from + 3 <= along < slot_to - 3 and across < ROLL_SIZE[1] // 2 + 2
                    picture.pixels[py * SCREEN_WIDTH + px] = GAME_BACKGROUND if inner else SLOT_COLOUR
                elif slot_to <= along < link_to + 4 and across < 2:
                    picture.pixels[py * SCREEN_WIDTH + px] = BEE_COLOUR
    return picture


def ring_picture():
    size = RING[2]
    picture = Picture(size, size, 0x00000000)
    for y in range(size):
        for x in range(size):
            d = ((x - size / 2 + 0.5) ** 2 + (y - size / 2 + 0.5) ** 2) ** 0.5
            if 40 <= d < 50:
                picture.pixels[y * size + x] = 0xFF806040
    return picture


def swap_xml(blocks):
    """The keys of a swap of two cells whose blocks start swapped, on the
    swap's board."""
    (first, _), (second, _) = blocks
    x, y = SWAP_BOARD
    return """table_dim="2; 1">
          <table>
            <y_1>
              <x_1 type="%s" need_type="%s"/>
              <x_2 type="%s" need_type="%s"/>
            </y_1>
          </table>
          <board position="%d; %d" dimensions="%d; %d" time="0.3"/>""" % (first, second, second, first, x, y, 2 * CELL, CELL)


def exit_keys():
    # The exit rectangle lies where the games' backgrounds draw it, on the
    # screen-wide picture, as every position here: the engine tests it there
    # on the wide and on the 4:3 layout alike.
    x, y, w, h = EXIT_RECT
    return 'exit_rect_pos="%d; %d" exit_rect_dim="%d; %d"' % (x, y, w, h)


def back_to_room(name):
    """The actions of a game of its own scene once solved, or skipped: the
    mark that the room reads, and the way back to the room."""
    return ('actions="set_global_mark; close_skipable_block; change_scene">\n'
            '            <set_global_mark name="%s"/>\n'
            '            <close_skipable_block name="%s"/>\n'
            '            <change_scene name="%s" start_new="false"/>\n' % (solved_mark(name), name, ROOM))


def pipes_xml():
    pipes_x, pipes_y = PIPES_BOARD
    return """        <pipes background="mini_games/pipes/background" board_offset="%d; %d" hint_time="1">
          <board dimensions="3; 1">
            <y_0>
              <x_0 connectors="0; 1; 0; 0"/>
              <x_1 connectors="1; 0; 1; 0"/>
              <x_2 connectors="0; 0; 0; 1"/>
            </y_0>
          </board>
          <target_chains count="1">
            <target_1 start="0; 0" end="2; 0" type="1"/>
          </target_chains>
          <submit position="%d; %d"/>
          <actions %s          </actions>
        </pipes>
""" % (pipes_x, pipes_y, PIPES_SUBMIT[0], PIPES_SUBMIT[1], back_to_room("pipes"))


def diffs_xml():
    return """        <diffs position="0; 0" dimensions="%d; %d">
          <first_board position="%d; 0" dimensions="512; %d"/>
          <second_board position="%d; 0" dimensions="512; %d"/>
          <objects>
            <spot_1 position="%d; %d" diff="true"/>
          </objects>
          <actions %s          </actions>
        </diffs>
""" % (SCREEN_WIDTH, HEIGHT, OFFSET, HEIGHT, OFFSET + 512, HEIGHT, DIFF_SPOT[0], DIFF_SPOT[1], back_to_room("diffs"))


def sky_xml():
    return """        <sky background="mini_games/sky/background" connection_dot_image="mini_games/sky/dot"
             active_star_image="mini_games/sky/active" connected_line_color="240 240 0">
          <stars folder="%s"/>
          <on_complete %s          </on_complete>
        </sky>
""" % (STARS_FOLDER, back_to_room("sky"))


GAME_SCENE_XML = {"pipes": pipes_xml, "diffs": diffs_xml, "sky": sky_xml}


def mini_games_xml():
    """The room's own games: those it keeps while they are left."""
    exits = exit_keys()
    fx, fy, fw, fh = SHYUP_FIELD
    riddle_solved = solved("riddle").replace('actions="hide_object; show_object"',
                                              'actions="hide_object; show_object; set_global_mark"')
    return """      <mini_games>
        <riddle %s %s
          <on_complete %s            <set_global_mark name="riddle_solved"/>
          </on_complete>
        </riddle>
        <swap %s attached_mini_game_type="swap_blocks" attached_mini_game_name="sequel" %s
          <on_complete %s          </on_complete>
        </swap>
        <sequel time_to_skip="2" %s %s
          <on_complete actions="show_object">
            <show_object name="lamp_sequel"/>
          </on_complete>
        </sequel>
        <move %s items="user" user_block="user" target="2; 0" table_dim="3; 1" time="0.3">
          <items>
            <user length="1" dir="hor" ix="0" iy="0"/>
          </items>
          <board position="%d; %d" dimensions="%d; %d"/>
          <on_complete %s          </on_complete>
        </move>
        <monolith phases_count="1">
          <pahse_0 plates="%s"/>
        </monolith>
        <bees %s time_to_skip="%d" need_attach_effect="true" circle_pos="%d; %d" rotate_speed="20" roll_speed="20"
              closed_roll_from_center_distance="%d" opened_roll_from_center_distance="%d">
          <bee_buttons>
%s
          </bee_buttons>
          <on_complete %s          </on_complete>
        </bees>
        <hunt bats="bat"/>
        <shyup position="0; 0" dimensions="%d; %d">
          <game position="%d; %d" dimensions="%d; %d" background="mini_games/shyup/field" items_count="1">
            <item_1 position="%d; %d" dimensions="%d; %d" image_id="mini_games/shyup/gem" value="7">
              <target position="%d; %d" dimensions="%d; %d"/>
            </item_1>
          </game>
          <on_complete %s          </on_complete>
        </shyup>
%s      </mini_games>""" % (
        exits, swap_xml(RIDDLE_BLOCKS), riddle_solved,
        exits, swap_xml(SWAP_BLOCKS), solved("swap"),
        exits, swap_xml(SEQUEL_BLOCKS),
        exits, MOVE_BOARD[0], MOVE_BOARD[1], 3 * CELL, CELL, solved("move"),
        "; ".join(MONOLITH_ORDER),
        exits, BEES_TIME_TO_SKIP, RING[0], RING[1], CLOSED_ROLL, OPENED_ROLL, bee_buttons_xml(), solved("bees"),
        SCREEN_WIDTH, HEIGHT, fx, fy, fw, fh, SHYUP_GEM[0], SHYUP_GEM[1], GEM_SIZE, GEM_SIZE,
        SHYUP_PLACE[0], SHYUP_PLACE[1], GEM_SIZE, GEM_SIZE, solved("shyup"),
        item_lock.mini_game_xml(exits, LOCK_EXIT))


def on_visit_xml():
    """At every visit the room shows the games of their own scenes that are
    solved: their starters go, their lamps come."""
    names, nodes = [], []
    for index, name in enumerate(GAME_SCENES):
        for kind, target in (("hide_object", "starter"), ("show_object", "lamp")):
            packet = "%s_%d" % (kind, index + 1)
            names.append(packet)
            nodes.append('          <%s name="%s_%s">\n'
                         '            <conditions conditions="have_global_marks">\n'
                         '              <have_global_marks keys="%s"/>\n'
                         '            </conditions>\n'
                         '          </%s>' % (packet, target, name, solved_mark(name), packet))
    return '        <on_visit actions="%s">\n%s\n        </on_visit>' % ("; ".join(names), "\n".join(nodes))


def game_scene_level_xml(name):
    """The scene of a game of its own: it starts the game and enters the
    game's skippable block, which SKIP skips once it has run long enough;
    the skip does what solving does. A scene is made anew at every visit."""
    kind = dict((n, k) for n, k, _ in STARTERS)[name]
    return """<?xml version="1.0" encoding="utf-8"?>
<root>
  <scenes>
    <%s>
      <objects>
        <background object_type="image" position="0; 0" deep_level="0"/>
      </objects>
      <mini_games>
%s      </mini_games>
      <stored_actions>
        <on_start actions="start_mini_game; enter_skipable_block">
          <start_mini_game type="%s" name="%s"/>
          <enter_skipable_block name="%s" time="%d"/>
        </on_start>
        <skipable_blocks>
          <%s %s          </%s>
        </skipable_blocks>
      </stored_actions>
    </%s>
  </scenes>
</root>
""" % (GAME_SCENES[name], GAME_SCENE_XML[name](), kind, name, name, GAME_SCENE_SKIP, name, back_to_room(name), name,
       GAME_SCENES[name])


def room_level_xml():
    # The room is kept as the player leaves it: a scene is made anew at
    # every visit unless its params say otherwise.
    return """<?xml version="1.0" encoding="utf-8"?>
<root>
  <scenes>
    <%s>
      <objects>
%s
      </objects>
      <params visit_once="false"/>
%s
%s
      <stored_actions>
        <on_start actions="enable_group; set_object_state">
          <enable_group name="default"/>
          <set_object_state object_name="bat" state_name="flying"/>
        </on_start>
%s
        <monolith_mini_game_complete %s        </monolith_mini_game_complete>
        <on_complete %s        </on_complete>
      </stored_actions>
    </%s>
  </scenes>
</root>
""" % (ROOM, level_objects(), sample_world.one_name_grid_xml(), mini_games_xml(), on_visit_xml(), solved("monolith"),
       solved("hunt"), ROOM)


def object_names():
    """The captions of the room's finds."""
    return '    <%s bat="Bat" %s="Key"/>' % (ROOM, item_lock.ITEM)


def scenario_entry():
    """The lines of the room and of its games' own scenes in the scenario."""
    return "".join('        <%s type="hidden_objects" objects_folder="%s"/>\n' % (name, name)
                   for name in [ROOM] + list(GAME_SCENES.values()))


def door_xml():
    """The garden's door: a click on it leads into the room."""
    return """        <door object_type="material" %s deep_level="5">
          <actions actions="change_scene">
            <change_scene name="%s" start_new="false"/>
          </actions>
        </door>
""" % (common.rect_keys(DOOR), ROOM)


def write_files(write, xml, data, animation):
    """Writes the room's level file, pictures and animations with the
    generator's `write` (root, relative path, content) and
    `animation` (relative path, width, height, texture name)."""
    write(xml, "xml/levels/%s.xml" % ROOM, room_level_xml())
    _, _, w, h = DOOR
    write(data, "data/objects/garden/door.png", plain(w, h, DOOR_COLOUR).png())
    folder = "data/objects/%s/" % ROOM
    write(data, folder + "background.png", room_picture().png())
    write(data, folder + "door.png", plain(w, h, DOOR_COLOUR).png())
    _, _, bw, bh = BAT
    # The bat's resting picture, shown only until the room begins. A folder
    # that holds an animation gives the scene that animation alone: the
    # flying bat and its picture have a folder of their own.
    write(data, folder + "bat.png", plain(bw, bh, 0xFF808080).png())
    write(data, folder + "bat/bat_skin.png", plain(bw, bh, BAT_COLOUR).png())
    animation(folder + "bat/bat.a3d", bw, bh, "bat_skin")
    sw, sh = STARTER_SIZE
    for name, _, colour in STARTERS:
        write(data, folder + "starter_%s.png" % name, plain(sw, sh, colour).png())
    for name in [name for name, _, _ in STARTERS] + ["sequel"]:
        write(data, folder + "lamp_%s.png" % name, Picture(LAMP_SIZE[0], LAMP_SIZE[1], LAMP_COLOUR).png())
    pw, ph = PLATE_SIZE
    for name, _ in PLATES:
        write(data, folder + "%s.png" % name, plain(pw, ph, PLATE_COLOUR).png())
        write(data, folder + "%s_shine.png" % name, plain(pw, ph, SHINE_COLOUR).png())
    games = folder + "mini_games/"
    for game, blocks in (("swap", SWAP_BLOCKS), ("riddle", RIDDLE_BLOCKS), ("sequel", SEQUEL_BLOCKS)):
        write(data, games + "%s/background.png" % game, game_background(SWAP_BOARD, 2).png())
        for name, colour in blocks:
            write(data, games + "%s/%s.png" % (game, name), plain(CELL, CELL, colour).png())
    write(data, games + "move/background.png", game_background(MOVE_BOARD, 3).png())
    write(data, games + "move/user_1.png", plain(CELL, CELL, MOVE_BLOCK_COLOUR).png())
    _, _, ew, eh = EXIT_RECT
    write(data, folder + "%s.png" % LOCK_EXIT, Picture(ew, eh, EXIT_COLOUR).png())
    # The games of their own scenes: each scene's level, its background and
    # its game's pictures in the scene's folder.
    for name, scene in GAME_SCENES.items():
        write(xml, "xml/levels/%s.xml" % scene, game_scene_level_xml(name))
    pipes = "data/objects/%s/" % GAME_SCENES["pipes"]
    write(data, pipes + "background.png", Picture(SCREEN_WIDTH, HEIGHT, GAME_BACKGROUND).png())
    write(data, pipes + "mini_games/pipes/background.png", pipes_background().png())
    write(data, pipes + "mini_games/pipes/lr.png", pipe_picture().png())
    _, _, bw, bh = PIPES_SUBMIT
    for state in ("normal", "active", "selected"):
        write(data, "data/gui/buttons/pipes_%s.png" % state, plain(bw, bh, SUBMIT_COLOUR).png())
    # The games' sounds, from their scenes' sounds folders: a swap and a
    # move of blocks, each monolith plate and a click beside them, a pipe
    # turned, the submit buttons' events, a difference found.
    sounds = [(ROOM, "swap_blocks", 660), (ROOM, "move_blocks_click", 560), (ROOM, "miss_plate", 240),
              (GAME_SCENES["pipes"], "pipe_rotate", 720), (GAME_SCENES["diffs"], "find_differencies", 1240)]
    sounds += [(ROOM, name, 400 + 120 * index) for index, (name, _) in enumerate(PLATES)]
    sounds += [(GAME_SCENES["pipes"], "submit_button/%s_%s" % (button, event), frequency)
               for button, frequency in (("submit", 940), ("failed_submit", 340))
               for event in ("selected", "deselected", "activated", "deactivated")]
    for scene, name, frequency in sounds:
        common.write_sound(data, "data/objects/%s/sounds/%s.wav" % (scene, name), frequency, seconds=0.08)
    diffs = "data/objects/%s/" % GAME_SCENES["diffs"]
    write(data, diffs + "background.png", room_picture().png())
    write(data, diffs + "mini_games/diffs/spot_1.png", plain(DIFF_SIZE, DIFF_SIZE, DIFF_COLOUR).png())
    sky = "data/objects/%s/" % GAME_SCENES["sky"]
    write(data, sky + "background.png", Picture(SCREEN_WIDTH, HEIGHT, SKY_COLOUR).png())
    write(data, sky + "mini_games/sky/background.png", Picture(SCREEN_WIDTH, HEIGHT, SKY_COLOUR).png())
    write(data, sky + "mini_games/sky/dot.png", Picture(4, 4, 0xFFFFFFFF).png())
    write(data, sky + "mini_games/sky/active.png", plain(STAR_SIZE + 8, STAR_SIZE + 8, 0xFFF0A000).png())
    stars = sky + STARS_FOLDER + "/"
    entries = []
    for name, (x, y) in STARS:
        write(data, stars + "%s.png" % name, plain(STAR_SIZE, STAR_SIZE, STAR_COLOUR).png())
        write(data, stars + "%s.xml" % name, '<?xml version="1.0" encoding="utf-8"?>\n<root/>\n')
        entries.append('  <%s position="%d; %d" dimensions="%d; %d" type_name="line"/>'
                       % (name, x, y, STAR_SIZE, STAR_SIZE))
    write(data, stars + "layer_positions.xml",
          '<?xml version="1.0" encoding="utf-8"?>\n<root>\n%s\n</root>\n' % "\n".join(entries))
    write(data, games + "bees/background.png", bees_background().png())
    write(data, games + "bees/circle.png", ring_picture().png())
    write(data, games + "bees/roll.png", Picture(ROLL_SIZE[0], ROLL_SIZE[1], 0xFFF0F0F0).png())
    for n in range(1, 9):
        write(data, games + "bees/bee_%d_normal.png" % n, plain(BEE_BUTTON_SIZE, BEE_BUTTON_SIZE, BEE_COLOUR).png())
    write(data, games + "shyup/field.png", shyup_field().png())
    write(data, games + "shyup/gem.png", plain(GEM_SIZE, GEM_SIZE, GEM_COLOUR).png())
    item_lock.write_files(write, data, animation)
