/*
 * Turns the per-second reports of a run into first-time marks and one longest wait. Each report
 * passes through observe, which fills a mark the first time its condition holds and extends or
 * ends the current wait. Reports are expected in rising order of seconds, because the first one to
 * match fixes the mark. marks copies the results out for the chart, and toJson writes the same
 * list followed by the wait.
 */
#include "tools/balancesim/Milestones.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>

namespace balancesim {

void Milestones::reach(std::optional<int>& milestone, bool reached, int second) {
    // A mark already set is kept, so counters that stay above zero can be passed in again every
    // second.
    if (reached && !milestone) milestone = second;
}

void Milestones::observe(const SecondReport& r) {
    reach(firstLevelUp_, r.tally.weaponLevelUps > 0, r.second);
    reach(firstDraw_, r.tally.draws > 0, r.second);
    reach(firstGradeUp_, r.tally.gradeUps > 0, r.second);
    reach(firstDefeat_, r.defeatBegan, r.second);
    reach(stage10_, r.stage >= 10, r.second);
    reach(stage50_, r.stage >= 50, r.second);
    reach(stage100_, r.stage >= 100, r.second);
    reach(firstStageClear_, r.stageGradeMax > 1, r.second);

    // Marks above are still recorded after the window; the wait is not.
    if (r.second > kWaitWindowSeconds) return;
    if (r.upgradeAffordable) {
        waitStart_.reset();
        return;
    }
    // The wait starts at the beginning of this second, so one blocked second counts as 1: blocked
    // in seconds 5 to 7, the start is 4 and the wait 3.
    if (!waitStart_) waitStart_ = r.second - 1;
    longestWait_ = std::max(longestWait_, r.second - *waitStart_);
}

void Milestones::marks(Mark (&out)[kMarkCount]) const {
    const Mark all[kMarkCount] = {{"firstLevelUp", firstLevelUp_}, {"firstDraw", firstDraw_},
                                  {"firstGradeUp", firstGradeUp_}, {"firstDefeat", firstDefeat_},
                                  {"stage10", stage10_},           {"stage50", stage50_},
                                  {"stage100", stage100_},         {"firstStageClear", firstStageClear_}};
    std::copy(std::begin(all), std::end(all), std::begin(out));
}

std::string Milestones::toJson() const {
    rapidjson::StringBuffer text;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> out(text);
    out.StartObject();
    Mark all[kMarkCount];
    marks(all);
    for (const Mark& mark : all) {
        out.Key(mark.name);
        if (mark.second) {
            out.Int(*mark.second);
        } else {
            out.Null();
        }
    }
    out.Key("longestWaitWithoutUpgrade");
    out.Int(longestWait_);
    out.EndObject();
    return std::string(text.GetString(), text.GetSize()) + "\n";
}

}  // namespace balancesim
