// The frame names the game asks of the sprite sheet, shared by the sheet's tests.
#pragma once

#include <string>
#include <vector>

namespace sheet {

// Every frame but the enemies'.
inline std::vector<std::string> uiFrameNames() {
    // The 26 fixed names come first and the loops below append 5 + 20 numbered ones, so the caller
    // gets 51. The vector is built afresh on each call, so a caller may change its copy.
    std::vector<std::string> names = {"dot.png",
                                      "circle_16.png",
                                      "circle_32.png",
                                      "circle_72.png",
                                      "circle_256.png",
                                      "icon_box.png",
                                      "icon_box_s.png",
                                      "icon_box_equip.png",
                                      "icon_check.png",
                                      "icon_arrow_l.png",
                                      "icon_arrow_r.png",
                                      "icon_arrow_u.png",
                                      "icon_top_manage.png",
                                      "icon_top_mission.png",
                                      "icon_top_shop.png",
                                      "icon_top_option.png",
                                      "icon_change.png",
                                      "icon_sound_on.png",
                                      "icon_sound_off.png",
                                      "icon_gold.png",
                                      "icon_coin.png",
                                      "icon_ruby.png",
                                      "star.png",
                                      "bullet.png",
                                      "barbg.png",
                                      "bar.png"};
    // Adds icon_box_equip1.png to icon_box_equip5.png; the plain icon_box_equip.png in the list
    // above is a separate frame.
    for (int i = 1; i <= 5; ++i)
        names.push_back("icon_box_equip" + std::to_string(i) + ".png");
    // Weapons and parts alternate (weapon1, part1, weapon2, ...), and a sheet drawn in list order
    // shows each pair side by side.
    for (int i = 1; i <= 10; ++i) {
        names.push_back("weapon" + std::to_string(i) + ".png");
        names.push_back("part" + std::to_string(i) + ".png");
    }
    return names;
}

// The four frames of each of the twenty enemy kinds.
inline std::vector<std::string> enemyFrameNames() {
    std::vector<std::string> names;
    // The kind leads the name without zero padding: the first entry is 1_move_1.png, the last
    // 20_attk_2.png, 20 × 4 = 80 in all.
    for (int kind = 1; kind <= 20; ++kind) {
        // The literals are plain char pointers, so the std::string from to_string has to stand
        // first for + to join text.
        for (const char* frame : {"move_1", "move_2", "attk_1", "attk_2"})
            names.push_back(std::to_string(kind) + "_" + frame + ".png");
    }
    return names;
}

}  // namespace sheet
