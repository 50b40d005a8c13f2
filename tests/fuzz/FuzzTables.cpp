// Fuzz target: the data-table loader. Each input is read as every one of the seven tables in turn (plain
// JSON or cipher text, as a table file may hold), then the catalogue is emptied again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogue/GameMgr.h"
#include "platform/DesktopHost.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Table files that do not begin with "[" go through the host's cipher.
    platform::DesktopHost::install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const kTables[] = {"ammo",  "wall",       "part",       "shop",
                                          "enemy", "grade_data", "mission_all"};
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* name : kTables) {
        GameMgr::ParseJsonText(name, text);
        // The lookups read what a table just gave.
        GameMgr::GetGrade(50);
        GameMgr::GetGradeData(3);
        GameMgr::GetMissionMax(MISSION_GOLD);
        GameMgr::GetMissionInfo(MISSION_STAGE_GRADE, 2);
    }
    GameMgr::ClearData();
    return 0;
}
