"""The difficulty choice before a new game, as a variant of the sample.

The main menu asks for casual or expert only when the content has the
choice's background picture. The plain sample has none, so its plays go
straight from PLAY to the garden; this module writes "variants/difficulty/
main.pak" beside the packages: the program mounts a "main.pak" found in its
folder over every other archive, and this one carries the properties with
the choice's layout and the choice's pictures. A folder holding the
sample's files and this main.pak plays the sample with the choice.
"""

import os
import shutil
import subprocess
import tempfile

from common import Picture, caption_keys, rect_keys

# The popup, centred on the screen, and its two buttons in it.
PANEL = (480, 300)
PANEL_COLOUR = 0xFF30283C
CASUAL = (40, 200, 180, 60)
EXPERT = (260, 200, 180, 60)
CASUAL_COLOUR = 0xFF40A060
EXPERT_COLOUR = 0xFFC04040
# A stripe across the top, under the title.
TITLE_STRIPE = (0, 0, 480, 40)
TITLE_COLOUR = 0xFF605078
# Each mode's words, centred above its button.
INFO_Y = 110
INFO_WIDTH = 200
TEXTS = "root/screens/game_difficult/@"


def gui_xml():
    """The node "root/gui/game_difficult": each button shows its mode's
    caption, the words above it tell what the mode changes."""
    def mode(name, rect):
        image = "game_difficult/%s" % name
        x, _, w, h = rect
        return ('<%s><button %s><back normal_image="%s" active_image="%s_active" selected_image="%s_active"/>'
                '<info/><text text_key="%s%s" %s/></button><info><text text_key="%s%s_info" position="%d; %d" '
                'h_align="center" lines_h_align="center" max_width="%d" line_offset="4"/></info></%s>'
                % (name, rect_keys(rect), image, image, image, TEXTS, name, caption_keys((w, h)), TEXTS, name,
                   x + w // 2, INFO_Y, INFO_WIDTH, name))

    return ('    <game_difficult background="game_difficult/background">%s%s<title><text text_key="%stitle" '
            'position="%d; %d" h_align="center" v_align="center"/></title></game_difficult>\n'
            % (mode("casual", CASUAL), mode("expert", EXPERT), TEXTS, TITLE_STRIPE[2] // 2, TITLE_STRIPE[3] // 2))


def lang_gui_xml(caption_style):
    """The choice's fonts and colours, in the language's "root/gui"; the
    button captions take `caption_style`."""
    words = 'font="sample" color="240; 224; 176; 255"'
    modes = "".join('<%s><button><text %s/></button><info><text %s/></info></%s>' % (name, caption_style, words, name)
                    for name in ("casual", "expert"))
    return ('<game_difficult>%s<title><text font="sample" color="240; 208; 96; 255"/></title></game_difficult>'
            % modes)


def texts_xml():
    """The choice's texts, under "root" of the language's texts."""
    return ('  <screens><game_difficult title="CHOOSE YOUR GAME" casual="CASUAL" expert="EXPERT" '
            'casual_info="HINT RECHARGES IN 30 SECONDS" expert_info="HINT RECHARGES IN 60 SECONDS"/>'
            '</screens>\n')


def background():
    picture = Picture(PANEL[0], PANEL[1], PANEL_COLOUR)
    picture.fill(*TITLE_STRIPE, TITLE_COLOUR)
    return picture


def face(rect, colour):
    """A mode's button: a plain face with a lighter rim."""
    picture = Picture(rect[2], rect[3], colour | 0x00303030)
    picture.fill(3, 3, rect[2] - 6, rect[3] - 6, colour)
    return picture


def write_variant(out, pakpack, properties, write, finish=lambda text: text):
    """Writes out/variants/difficulty/main.pak: `properties` (the sample's
    properties file) with the choice's node, passed through `finish` (which
    adds what the wide screen reads), and the choice's pictures."""
    stage = tempfile.mkdtemp(prefix="orvelle_difficulty_")
    try:
        marker = "  </gui>\n"
        assert marker in properties
        write(stage, "xml/properties.xml", finish(properties.replace(marker, gui_xml() + marker, 1)))
        write(stage, "data/gui/game_difficult/background.png", background().png())
        for name, rect, colour in (("casual", CASUAL, CASUAL_COLOUR), ("expert", EXPERT, EXPERT_COLOUR)):
            write(stage, "data/gui/game_difficult/%s.png" % name, face(rect, colour).png())
            write(stage, "data/gui/game_difficult/%s_active.png" % name, face(rect, colour | 0x00202020).png())
        folder = os.path.join(out, "variants", "difficulty")
        os.makedirs(folder, exist_ok=True)
        subprocess.run([pakpack, "-o", os.path.join(folder, "main.pak"), stage], check=True)
    finally:
        shutil.rmtree(stage, ignore_errors=True)
