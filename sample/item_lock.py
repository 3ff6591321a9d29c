"""The room's item lock: a mini game opened by putting an inventory item in
its place.

The room holds a key, a global inventory item: a click takes it into the
inventory. The lock's starter, below the row of the other starters, starts
the "inventory_item_lock" game: a lock on the middle of the screen, the 3-D
animation "open_lock" whose one part, named as the key, is its place. The key
taken from the inventory into the hand and pressed on the place is put in;
the lock then swings down and back (its opening), and the game's completion
hides the starter and lights its lamp.

All positions are on the screen-wide picture (the window shows it OFFSET
further left).
"""

import common
from common import OFFSET, HEIGHT, Picture

NAME = "lock"
KIND = "inventory_item_lock"
ITEM = "lock_key"

STARTER = (OFFSET + 20, 460, 80, 60)
STARTER_COLOUR = 0xFF906030
LAMP = (OFFSET + 20, 530, 80, 16)
LAMP_COLOUR = 0xFFF0E040

# The key lying in the room, and its picture in the inventory and on the
# lock's place.
KEY = (OFFSET + 140, 470, 60, 40)
KEY_COLOUR = 0xFFE0E0F0
PLACED_KEY = (60, 60)

# The lock, centred on its place; the place's hole is darker.
LOCK_CENTRE = (OFFSET + 512, HEIGHT // 2)
LOCK_SIZE = (240, 240)
LOCK_COLOUR = 0xFF707888
HOLE_COLOUR = 0xFF202020
OPENING_SECONDS = 0.6


def level_objects():
    """The lock's lines in the room's level: its starter, its lamp and the
    key."""
    lx, ly, _, _ = LAMP
    return "\n".join([
        '        <starter_%s object_type="material" %s deep_level="5">' % (NAME, common.rect_keys(STARTER)),
        '          <actions actions="start_mini_game">',
        '            <start_mini_game type="%s" name="%s"/>' % (KIND, NAME),
        '          </actions>',
        '        </starter_%s>' % NAME,
        '        <lamp_%s object_type="image" position="%d; %d" deep_level="5" visible="false"/>' % (NAME, lx, ly),
        '        <%s object_type="global_inventory_item" %s deep_level="5"/>' % (ITEM, common.rect_keys(KEY)),
    ])


def mini_game_xml(exit_keys, exit_picture):
    """The lock's node under the room's "mini_games". The lock draws no
    background: the room's object `exit_picture` shows its exit while the
    lock is up."""
    return """        <%s %s overed_objects="%s">
          <on_complete actions="hide_object; show_object">
            <hide_object name="starter_%s"/>
            <show_object name="lamp_%s"/>
          </on_complete>
        </%s>
""" % (NAME, exit_keys, exit_picture, NAME, NAME, NAME)


def common_scene_object():
    """The key's entry in the common scene: a click in the inventory takes
    it into the hand."""
    return """        <%s>
          <states>
            <normal click_actions="take_from_inventory">
              <take_from_inventory name="%s" action_delay="-1"/>
            </normal>
          </states>
        </%s>
""" % (ITEM, ITEM, ITEM)


def key_picture(width, height):
    picture = Picture(width, height, 0x00000000)
    picture.fill(0, height // 2 - 6, width, 12, KEY_COLOUR)
    picture.fill(0, 0, height // 2, height, KEY_COLOUR)
    return picture


def lock_picture():
    w, h = LOCK_SIZE
    picture = Picture(w, h, LOCK_COLOUR)
    pw, ph = PLACED_KEY
    picture.fill((w - pw) // 2, (h - ph) // 2, pw, ph, HOLE_COLOUR)
    return picture


def write_files(write, data, animation):
    """The room's pictures of the lock, its key and the lock's animation."""
    folder = "data/objects/room/"
    _, _, sw, sh = STARTER
    write(data, folder + "starter_%s.png" % NAME, Picture(sw, sh, STARTER_COLOUR).png())
    write(data, folder + "lamp_%s.png" % NAME, Picture(LAMP[2], LAMP[3], LAMP_COLOUR).png())
    _, _, kw, kh = KEY
    write(data, folder + "%s.png" % ITEM, key_picture(kw, kh).png())
    write(data, "data/gui/inventory/%s.png" % ITEM, key_picture(kw, kh).png())
    # The game's folder holds the key's picture for its place and names the
    # animation in its resource list: a folder that holds an animation
    # gives that animation alone, so the animation lies in a folder of its
    # own outside the scene's.
    games = folder + "mini_games/%s/" % NAME
    write(data, games + "%s.png" % ITEM, key_picture(*PLACED_KEY).png())
    lock = "data/mini_games/%s/" % NAME
    write(data, games + "common.xml", '<?xml version="1.0" encoding="utf-8"?>\n'
          '<root><objects open_lock="%sopen_lock.a3d"/></root>\n' % lock)
    write(data, lock + "lock_skin.png", lock_picture().png())
    animation(lock + "open_lock.a3d", LOCK_SIZE[0], LOCK_SIZE[1], "lock_skin",
              [str(OPENING_SECONDS), ITEM, str(LOCK_CENTRE[0]), str(LOCK_CENTRE[1])])
