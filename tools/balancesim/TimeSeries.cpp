/*
 * Takes a sample by reading goods, stage and weapon levels from the shared profile and slot damage
 * from the scene, and writes a run's samples as CSV text.
 */
#include "tools/balancesim/TimeSeries.h"

#include <cstdio>
#include <fstream>

#include "battle/AmmoNode.h"
#include "battle/EnemyNode.h"
#include "battle/GameScene.h"
#include "catalogue/InfoAmmo.h"
#include "profile/UserInfo.h"

namespace balancesim {

double Sample::totalDps() const {
    double total = 0;
    for (double slot : dps)
        total += slot;
    return total;
}

Sample takeSample(const GameScene& scene, int minute, int defeats) {
    const UserInfo* user = UserInfo::Instance();
    Sample s;
    s.minute = minute;
    s.gold = user->getGoods(GOODS_GOLD);
    s.coin = user->getGoods(GOODS_COIN);
    s.ruby = user->getGoods(GOODS_RUBY);
    s.stageGrade = user->getStageGrade();
    s.stageLevel = user->getStageLevel();
    for (const InfoAmmo* weapon : user->getAmmoVector())
        s.weaponLevels += weapon->getLevel();
    // Slots count from 1 and the array from 0, so slot 5 fills dps[4]. A slot without a node keeps
    // 0.
    for (const AmmoNode* slot : scene.ammoNodes)
        if (slot->getSlot() >= 1 && slot->getSlot() <= 5) s.dps[slot->getSlot() - 1] = slot->getDps();
    s.defeats = defeats;
    return s;
}

bool writeCsv(const std::string& path, const std::vector<Sample>& samples) {
    std::ofstream out(path);
    if (!out) return false;
    out << "minute,gold,coin,ruby,stageGrade,stageLevel,weaponLevels,dps1,dps2,dps3,dps4,dps5,defeats\n";
    char line[512];
    for (const Sample& s : samples) {
        // The values must keep the header's column order. Goods are rounded to whole numbers and
        // damage to one decimal, so 12.34 becomes 12.3.
        std::snprintf(line, sizeof line, "%d,%.0f,%.0f,%.0f,%d,%d,%d,%.1f,%.1f,%.1f,%.1f,%.1f,%d\n", s.minute,
                      s.gold, s.coin, s.ruby, s.stageGrade, s.stageLevel, s.weaponLevels, s.dps[0], s.dps[1],
                      s.dps[2], s.dps[3], s.dps[4], s.defeats);
        out << line;
    }
    // Output is buffered, so a failed write may show only at this flush.
    return static_cast<bool>(out.flush());
}

}  // namespace balancesim
