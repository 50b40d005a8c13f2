/*
 * Gathers the names of the toolkit's fonts, sound and sprite frames into one AppFiles value; a
 * file constant added to the header must be added here too.
 */
#include "ui/ToolkitFiles.h"

namespace toolkit {

std::string equipSlotFrame(int slot) {
    return "icon_box_equip" + std::to_string(slot) + ".png";
}

AppFiles namedFiles() {
    AppFiles files;
    files.fonts = {kMainFont};
    files.bitmapFonts = {kNumberFont};
    files.sounds = {kClickSound};
    files.frames = {kDotFrame,  kCircle16Frame,  kCircle32Frame,   kCircle72Frame, kCircle256Frame,
                    kBoxFrame,  kSmallBoxFrame,  kEquipFrame,      kCheckFrame,    kChangeFrame,
                    kStarFrame, kLeftArrowFrame, kRightArrowFrame, kUpArrowFrame};
    // Slots count from 1, so the last is included: icon_box_equip1.png to icon_box_equip5.png.
    for (int slot = 1; slot <= kEquipSlots; ++slot)
        files.frames.push_back(equipSlotFrame(slot));
    return files;
}

}  // namespace toolkit
