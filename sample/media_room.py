"""The studio: a scene of scripts, sounds, particles and a video, reached
from the hall by a small door high on its wall and left by its own door.

A Lua scene script ("Studio") answers the bell button: it runs the stored
list "ring" (the signal lamp shows, sparks come out under it, the chimes'
sound group is switched on, the room's hum fades to 0.4 and a dialog shows
a flip-book reel) and slides the blue block down with a
controller. A global script ("BellCounter") hears every press of a scene
button and counts the bell's rings in the game's counter "bell_rings". The
room hums (sound group "room"), the music's playlist takes the mode
"studio" while the player is here, and the screen on the right plays a short
VP8 video (orange, then green) on a 3-D animation's quad.
"""

import os
import struct
import subprocess

import common

OFFSET = common.OFFSET
WIDTH, HEIGHT = common.SCREEN_WIDTH, common.HEIGHT

SCENES = ["studio"]

# Rectangles on the screen-wide scenes (the window shows them OFFSET
# further left).
HALL_DOOR = (OFFSET + 660, 90, 80, 120)
BACK_DOOR = (OFFSET + 20, 200, 100, 240)
BELL = (OFFSET + 260, 300, 80, 80)
SLIDER = (OFFSET + 420, 200, 60, 60)
# Where the script's controller takes the block.
SLIDER_TARGET = (OFFSET + 420, 420)
SIGNAL = (OFFSET + 600, 180, 40, 40)
# The sparks sit this far from the signal lamp's corner.
SPARKS_OFFSET = (20, 80)
SPARK_SIZE = 12
SCREEN = (OFFSET + 720, 300, 160, 120)
# The reel: a flip-book animation on the page of the dialog "reel" that
# the bell opens, three frames of a second each, cut from one picture. It
# turns until a click ends the page: a reel that ended by itself would leave
# the page open and unseen, taking the next click.
REEL = (OFFSET + 780, 140, 48, 48)
REEL_FRAMES = [0xFFE04040, 0xFF4060E0, 0xFFE0E0E0]
REEL_SECONDS = 3.0
# The video: frames per second and its runs of plain frames.
VIDEO_FPS = 10
VIDEO_RUNS = [("E08020", 20), ("20C060", 30)]

HALL_DOOR_COLOUR = 0xFF2090A0
HALL_DOOR_ARCH = 0xFF104850
STUDIO_WALL = 0xFF1C3A3A
STUDIO_FLOOR = 0xFF2C2C34
BELL_COLOUR = 0xFFC03070
BELL_RIM = 0xFF801848
SLIDER_COLOUR = 0xFF40C0E0
SIGNAL_COLOUR = 0xFFF0F040
# Sparks add their light to what is under them: pure red leaves the
# wall's green and blue as they are, however many overlap.
SPARK_COLOUR = 0xFFFF0000
SCREEN_FRAME = 0xFF101010
SCREEN_OFF = 0xFF303030

# The scene script and the global script, added to "lua/main.lua".
LUA = """
-- The studio's scene script: the bell rings the room's actions and slides
-- the block down.
class 'Studio' (Script)
function Studio:__init() Script.__init(self) end
function Studio:on_button(name)
  if name ~= 'bell' then return end
  local scene = self:scene()
  scene:execute_action('ring')
  local block = scene:object('slider')
  if block then
    self.slide = self:create_controller(block)
    self.slide:move(Position(%d, %d), 1.0)
    -- Where the block ends up is kept with the saved game.
    block:set_position_saveable()
  end
end

-- Counts the presses of the studio's bell across the game.
class 'BellCounter' (GlobalScript)
function BellCounter:__init() GlobalScript.__init(self) end
function BellCounter:on_attach() self:listen_event('game_button_open') end
function BellCounter:on_event(action)
  self:game():inc_counter('bell_rings')
end
""" % SLIDER_TARGET


def hall_door(picture):
    """The small arched door on the hall's wall that leads to the studio."""
    x, y, w, h = HALL_DOOR
    picture.fill(x, y, w, h, HALL_DOOR_ARCH)
    picture.fill(x + 8, y + 8, w - 16, h - 8, HALL_DOOR_COLOUR)


def hall_exit():
    """The hall's exit to the studio: name, rectangle, target, effect."""
    return ("to_studio", HALL_DOOR, "studio", "fade")


def studio_picture():
    picture = common.Picture(WIDTH, HEIGHT, STUDIO_WALL)
    picture.fill(0, 560, WIDTH, HEIGHT - 560, STUDIO_FLOOR)
    common.door(picture, BACK_DOOR)
    x, y, w, h = SCREEN
    picture.fill(x - 8, y - 8, w + 16, h + 16, SCREEN_FRAME)
    return picture


def plain(rect, colour, rim=None):
    _, _, w, h = rect
    picture = common.Picture(w, h, rim if rim is not None else colour)
    if rim is not None:
        picture.fill(8, 8, w - 16, h - 16, colour)
    return picture


def reel_picture():
    """The reel's frames side by side, each a plain square with a dark edge."""
    _, _, w, h = REEL
    picture = common.Picture(w * len(REEL_FRAMES), h, 0xFF000000)
    for index, colour in enumerate(REEL_FRAMES):
        picture.fill(index * w + 4, 4, w - 8, h - 8, colour)
    return picture


def studio_level_xml():
    x, y = SPARKS_OFFSET
    objects = """        <bell object_type="button" %s deep_level="5"/>
        <slider object_type="image" position="%d; %d" deep_level="6"/>
        <signal object_type="image" position="%d; %d" deep_level="6" visible="false"/>
        <screen object_type="image" position="%d; %d" deep_level="5">
          <states>
            <playing resource_id="screen/screen"/>
          </states>
        </screen>""" % (
        (common.rect_keys(BELL),) + SLIDER[:2] + SIGNAL[:2] + SCREEN[:2])
    extra = """      <sounds groups="room; chimes">
        <room sounds="hum">
          <hum start_delay="0; 0" delay="0; 0"/>
        </room>
        <chimes sounds="chime">
          <chime start_delay="0; 0" delay="1; 1"/>
        </chimes>
      </sounds>
      <stored_actions>
        <on_start actions="start_script; start_global_script; enable_sound_group; set_object_state">
          <start_script name="studio" class_name="Studio"/>
          <start_global_script name="bell_counter" class_name="BellCounter"/>
          <enable_sound_group name="chimes" enable="false"/>
          <set_object_state object_name="screen" state_name="playing"/>
        </on_start>
        <on_visit actions="enter_music_mode">
          <enter_music_mode mode="studio"/>
        </on_visit>
        <ring actions="show_object; add_particles; enable_sound_group; set_sound_group_volume; show_dialog">
          <show_object name="signal"/>
          <add_particles obj_name="signal" particles_name="sparks" image_id="particles/spark" psi="spark"
                         offset="%d; %d"/>
          <enable_sound_group name="chimes" enable="true"/>
          <set_sound_group_volume name="room" volume="0.4" time="1"/>
          <show_dialog name="reel"/>
        </ring>
      </stored_actions>
      <dialogs>
        <reel pages_count="1">
          <page_1 spots="animation">
            <animation image="reel" position="%d; %d" play_time="%s" cols="%d" rows="1" loop="true" actions="show">
              <show show_time="0"/>
            </animation>
          </page_1>
        </reel>
      </dialogs>""" % (x, y, REEL[0], REEL[1], REEL_SECONDS, len(REEL_FRAMES))
    return common.scene_level_xml("studio", objects, exits()["studio"], extra)


def exits():
    """The studio's exits, for the world's table."""
    return {"studio": [("to_hall", BACK_DOOR, "hall", "default")]}


def spark_settings():
    """A ".psi" record: sparks that stay where they are born, a steady 30
    a second, each living a second, full colour and size."""
    record = bytearray(128)

    def put(at, fmt, value):
        struct.pack_into("<" + fmt, record, at, value)

    put(4, "i", 30)        # per second
    put(8, "f", -1.0)      # emits without end
    put(12, "f", 1.0)      # life, shortest
    put(16, "f", 1.0)      # and longest
    put(64, "f", 1.0)      # size at birth
    put(68, "f", 1.0)      # and at death
    for c in range(4):
        put(88 + 4 * c, "f", 1.0)   # colour at birth
        put(104 + 4 * c, "f", 1.0)  # and at death
    return bytes(record)


def write_files(write, xml, data, a3dquad, ivfplain):
    """Writes the studio's level, pictures, sounds, music, particles and
    video into the staging folders."""
    write(xml, "xml/levels/studio.xml", studio_level_xml())
    folder = "data/objects/studio/"
    write(data, folder + "background.png", studio_picture().png())
    write(data, folder + "bell.png", plain(BELL, BELL_COLOUR, BELL_RIM).png())
    write(data, folder + "slider.png", plain(SLIDER, SLIDER_COLOUR).png())
    write(data, folder + "signal.png", plain(SIGNAL, SIGNAL_COLOUR).png())
    write(data, folder + "reel.png", reel_picture().png())
    write(data, "data/gui/particles/spark.png", common.Picture(SPARK_SIZE, SPARK_SIZE, SPARK_COLOUR).png())
    write(data, "data/psi/spark.psi", spark_settings())
    for relative, frequency, seconds in ((folder + "sounds/hum.wav", 110, 1.0),
                                         (folder + "sounds/chime.wav", 1760, 3.0),
                                         ("data/musics/studio.wav", 330, 1.0)):
        common.write_sound(data, relative, frequency, seconds=seconds)
    # The playlist finds its songs by their ".ogg" names; the decoders tell
    # the file's kind by its first bytes.
    os.replace(os.path.join(data, "data/musics/studio.wav"), os.path.join(data, "data/musics/studio.ogg"))
    # The screen: switched off, its picture; playing, a quad whose texture
    # is the video beside it, in a folder of its own (a folder with an
    # animation holds nothing else).
    write(data, folder + "screen.png", plain(SCREEN, SCREEN_OFF).png())
    _, _, w, h = SCREEN
    screen = os.path.join(data, folder + "screen")
    os.makedirs(screen, exist_ok=True)
    subprocess.run([a3dquad, os.path.join(screen, "screen.a3d"), "film.png", str(w), str(h)], check=True)
    subprocess.run([ivfplain, os.path.join(screen, "film.ivf"), str(w), str(h), str(VIDEO_FPS)]
                   + ["%s:%d" % run for run in VIDEO_RUNS], check=True)


def object_names_xml():
    return '    <studio bell="Bell"/>'
