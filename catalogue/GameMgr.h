// The game-data catalogue: the seven data tables read into typed records, the lookups over them and
// the balance rules that scale stats, prices and rewards by level, grade and stage mode. Lookups
// never fail: a missing weapon, part, wall or enemy gives the first row, a missing shop offer or
// grade the last row, and an empty table a shared all-zero record.
#pragma once

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/GameTypes.h"
#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoEnemy.h"
#include "catalogue/InfoGradeData.h"
#include "catalogue/InfoMission.h"
#include "catalogue/InfoPart.h"
#include "catalogue/InfoShop.h"
#include "catalogue/InfoWall.h"
#include "engine/base/RefVector.h"

class GameMgr {
public:
    // Loading (all lists are emptied first; the first failure stops the load).
    static bool LoadData();
    static bool IsLoad();
    // Reads "data/<name>.txt" (plain or cipher text) and appends its rows to that table's list.
    static bool ParseJsonData(const std::string& name);
    // The same over the text of a table file already in memory (plain or cipher text).
    static bool ParseJsonText(const std::string& name, std::string text);
    // Empties every list and marks the catalogue as not loaded, as LoadData does first.
    static void ClearData();
    static std::string GetParseErrorTitle();
    static std::string GetParseErrorDesc();
    // Reads one member of a row; a failure sets the error description and returns false.
    static bool FindData(const rapidjson::Value& row, const char* key, int& out, bool notNull);
    static bool FindData(const rapidjson::Value& row, const char* key, std::string& out, bool notNull);
    static bool FindData(const rapidjson::Value& row, const char* key, float& out, bool notNull);
    static bool FindData(const rapidjson::Value& row, const char* key, double& out, bool notNull);
    static bool FindData(const rapidjson::Value& row, const char* key, bool& out, bool notNull);
    static bool FindData(const rapidjson::Value& row, const char* key, std::int64_t& out, bool notNull);

    // Whole lists.
    static const eng::RefVector<InfoAmmo>& GetAmmoInfo();
    static const eng::RefVector<InfoWall>& GetWallInfo();
    static const eng::RefVector<InfoPart>& GetPartInfo();
    static const eng::RefVector<InfoShop>& GetShopInfo();
    static const eng::RefVector<InfoEnemy>& GetEnemyInfo();
    static const eng::RefVector<InfoGradeData>& GetGradeInfo();
    static const eng::RefVector<InfoMission>& GetMissionInfo();

    // Lookups.
    static InfoAmmo* GetAmmoInfo(int index);
    static InfoEnemy* GetEnemyInfo(int index);
    static InfoPart* GetPartInfo(int index);
    static InfoWall* GetWallInfo(int index);
    static InfoShop* GetShopInfo(int index);
    static InfoGradeData* GetGradeData(int grade);
    static int GetGradeMax();
    // The first grade whose maximum level reaches `level`, else the last grade.
    static int GetGrade(int level);
    static eng::RefVector<InfoMission> GetMissionInfo(MissionType type);
    // Null when the chain has no such level.
    static InfoMission* GetMissionInfo(MissionType type, int level);
    static int GetMissionMax(MissionType type);
    static bool IsMissionMax(MissionType type, int level);

    // Stage.
    // The enemy kind of a stage level: pick 1 or less gives the first kind, any other the second.
    static int GetStageEnemy(int stageLevel, int pick);
    static std::string GetStageGradeName(int grade);
    static std::string GetStageModeName(StageMode mode);
    static std::string GetShopName(ShopType type);

    // Rates (the grade argument takes no part in the result).
    static double GetEnemyStatRate(int grade, int level, StageMode mode);
    static double GetEnemyGoldRate(int grade, int level, StageMode mode);
    static double GetUpgradeStatRate(int grade, int level);
    static double GetUpgradeGoldRate(int grade, int level);
    // Gold for the level-up from `level` of something whose first level-up costs `basePrice`: the
    // scaled price as the whole number nearest to it (ties to even, as prices are written). Goods
    // are whole, so this one amount is shown, compared with the gold held and charged.
    static double GetUpgradePrice(double basePrice, int grade, int level);
    static float GetStageModeRate(StageMode mode);
    static float GetStageModeSpeedRate(StageMode mode);
    // The spawn interval of the profile's current stage mode.
    static float GetStageModeDelay();
    static int GetStageModeCount();
    static float GetStageModeRubyProb(StageMode mode);
    static float GetStageModeCoinProb(StageMode mode);
    static float GetWallHealCoolTime();

    // Gacha.
    static int GetGachaPriceIndex(ItemType type, int draw);
    static int GetGachaPriceCount(ItemType type, int draw);
    static int GetGachaRewardCount(ItemType type, int draw);
    // The kinds drawn, from the shared random engine; empty for a draw outside 1 to 4.
    static std::vector<int> GetGachaIndex(ItemType type, int draw);
    // The chance of each kind that the draw's rule gives (the odds GetGachaIndex draws with), in kind
    // order; empty for a draw index that draws nothing.
    struct GachaOdds {
        int kind;
        double chance;
    };
    static std::vector<GachaOdds> GetGachaOdds(ItemType type, int draw);

    // Icon file name and name text of a reward or price.
    static std::string GetResourcesPath(E_Resources resource, int type);
    static std::string GetResourcesName(E_Resources resource, int type);
};
