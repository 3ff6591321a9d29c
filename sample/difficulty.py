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

from make_sample import Picture, rect_keys

# The popup, centred on the screen, and its two buttons in it.
PANEL = (480, 300)
PANEL_COLOUR = 0xFF30283C
CASUAL = (40, 200, 180, 60)
EXPERT = (260, 200, 180, 60)
CASUAL_COLOUR = 0xFF40A060
EXPERT_COLOUR = 0xFFC04040
# A stripe across the top, where the title would be.
TITLE_STRIPE = (0, 0, 480, 40)
TITLE_COLOUR = 0xFF605078


def gui_xml():
    """The node "root/gui/game_difficult"."""
    def mode(name, rect):
        image = "game_difficult/%s" % name
        return ('<%s><button %s><back normal_image="%s" active_image="%s" selected_image="%s"/>'
                '<info/><text/></button><info><text/></info></%s>' % (name, rect_keys(rect), image, image, image, name))

    return ('    <game_difficult background="game_difficult/background">%s%s<title><text/></title>'
            '</game_difficult>\n' % (mode("casual", CASUAL), mode("expert", EXPERT)))


def background():
    picture = Picture(PANEL[0], PANEL[1], PANEL_COLOUR)
    picture.fill(*TITLE_STRIPE, TITLE_COLOUR)
    return picture


def write_variant(out, pakpack, properties, write):
    """Writes out/variants/difficulty/main.pak: `properties` (the sample's
    properties file) with the choice's node, and the choice's pictures."""
    stage = tempfile.mkdtemp(prefix="orvelle_difficulty_")
    try:
        marker = "  </gui>\n"
        assert marker in properties
        write(stage, "xml/properties.xml", properties.replace(marker, gui_xml() + marker, 1))
        write(stage, "data/gui/game_difficult/background.png", background().png())
        for name, rect, colour in (("casual", CASUAL, CASUAL_COLOUR), ("expert", EXPERT, EXPERT_COLOUR)):
            write(stage, "data/gui/game_difficult/%s.png" % name, Picture(rect[2], rect[3], colour).png())
        folder = os.path.join(out, "variants", "difficulty")
        os.makedirs(folder, exist_ok=True)
        subprocess.run([pakpack, "-o", os.path.join(folder, "main.pak"), stage], check=True)
    finally:
        shutil.rmtree(stage, ignore_errors=True)
