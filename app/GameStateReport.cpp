/*
 * Builds a snapshot of the running game as one JSON text from the scene, the player's profile, the
 * popup manager and the director. toJson opens the root object and passes the same streaming
 * writer to one helper after another; each helper adds its own keys and closes what it opened, so
 * the order of the calls is the order of the keys. What does not apply at the moment is written as
 * null or an empty array, not left out, so a reader finds the same top-level keys in each report.
 */
#include "app/GameStateReport.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <optional>

#include "battle/AmmoNode.h"
#include "battle/EnemyNode.h"
#include "battle/GameScene.h"
#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoWall.h"
#include "engine/app/Director.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/text/Label.h"
#include "profile/BackupStatus.h"
#include "profile/KvEncrypt.h"
#include "profile/UserInfo.h"
#include "screens/PopupBackup.h"
#include "services/SoundMgr.h"
#include "ui/KvLayerColor.h"
#include "ui/PopupBase.h"
#include "ui/PopupMgr.h"

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Tags of the popup manager's default popup and toasts.
constexpr int kDefaultBoxTag = 100;
// The title and text labels are looked up as children of the node tagged kDefaultBoxTag, not of
// the layer itself.
constexpr int kDefaultTitleTag = 1001;
constexpr int kDefaultTextTag = 1002;
constexpr int kToastLabelTag = 101;

// The length is passed along, so text with a zero byte inside is written whole instead of being
// cut there.
void writeString(Writer& out, const std::string& text) {
    out.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
}

// A null parent, a missing child and a child that is not a label all give empty text, so callers
// may pass the result of a lookup unchecked.
std::string labelText(eng::Node* parent, int tag) {
    auto* label = parent ? dynamic_cast<eng::Label*>(parent->getChildByTag(tag)) : nullptr;
    return label ? label->getString() : std::string();
}

void writeStage(Writer& out, const UserInfo* user) {
    out.Key("stage");
    out.StartObject();
    out.Key("level");
    out.Int(user->getStageLevel());
    out.Key("grade");
    out.Int(user->getStageGrade());
    out.Key("gradeMax");
    out.Int(user->getStageGradeMax());
    out.Key("mode");
    out.Int(user->getStageMode());
    out.EndObject();
}

void writeWallAndGoods(Writer& out, const UserInfo* user, const GameScene* scene) {
    // May be null; the maximum is then written as 0 so that the key stays a number.
    const InfoWall* wall = user->getWall(WALL_MAX_HP);
    out.Key("wall");
    out.StartObject();
    out.Key("hp");
    // The profile holds the hit points in encrypted form, so the raw field must not be written
    // directly.
    out.Double(KvEncrypt::SimpleDecrypt(user->wallHp));
    out.Key("max");
    out.Double(wall ? wall->getValue(wall->getLevel()) : 0);
    out.Key("dps");
    out.Double(scene->getWallDps());
    out.EndObject();
    out.Key("goods");
    out.StartObject();
    out.Key("gold");
    out.Double(user->getGoods(GOODS_GOLD));
    out.Key("coin");
    out.Double(user->getGoods(GOODS_COIN));
    out.Key("ruby");
    out.Double(user->getGoods(GOODS_RUBY));
    out.EndObject();
}

void writeBattle(Writer& out, const GameScene* scene) {
    int alive = 0;
    // Only enemies that still report themselves valid count: five in the list with two invalid
    // give 3. The projectiles below are counted by the plain size of their list.
    for (EnemyNode* enemy : scene->enemies)
        alive += enemy->isValid() ? 1 : 0;
    out.Key("enemies");
    out.Int(alive);
    out.Key("projectiles");
    out.Uint64(scene->throwObjects.size());
    out.Key("slots");
    out.StartArray();
    for (AmmoNode* slot : scene->ammoNodes) {
        // A slot without a weapon still gets its object, with 0 for weapon, level and grade, so
        // positions in the array keep matching the scene's slots.
        const InfoAmmo* weapon = slot->getInfo();
        out.StartObject();
        out.Key("weapon");
        out.Int(weapon ? weapon->getIndex() : 0);
        out.Key("level");
        out.Int(weapon ? weapon->getLevel() : 0);
        out.Key("grade");
        out.Int(weapon ? weapon->getGrade() : 0);
        out.Key("dps");
        out.Double(slot->getDps());
        out.EndObject();
    }
    out.EndArray();
}

void writePopups(Writer& out, const GameScene* scene) {
    out.Key("popups");
    out.StartArray();
    // The scene's list can be walked whole because hidden popups are filtered here; a popup
    // appears under its node name.
    for (PopupBase* popup : scene->popups)
        if (popup->isVisible()) writeString(out, popup->getName());
    out.EndArray();

    PopupMgr* manager = PopupMgr::Instance();
    out.Key("defaultPopup");
    KvLayerColor* layer = manager->getDefaultLayer();
    // A missing or hidden layer gives null. A visible layer without the box still gives an object,
    // with empty title and text, because labelText accepts a null parent.
    if (layer && layer->isVisible()) {
        eng::Node* box = layer->getChildByTag(kDefaultBoxTag);
        out.StartObject();
        out.Key("title");
        writeString(out, labelText(box, kDefaultTitleTag));
        out.Key("text");
        writeString(out, labelText(box, kDefaultTextTag));
        out.EndObject();
    } else {
        out.Null();
    }
    out.Key("toasts");
    out.StartArray();
    // Missing and hidden toasts are skipped, so an index in this array is not the manager's toast
    // index.
    for (int i = 0; i < PopupMgr::kToastCount; ++i) {
        eng::Scale9Sprite* toast = manager->getToast(i);
        if (toast && toast->isVisible()) writeString(out, labelText(toast, kToastLabelTag));
    }
    out.EndArray();
}

// Both entries are arrays of two numbers, the count of items held and then the profile's storage
// figure: 12 items with a storage of 30 give [12,30].
void writeStorage(Writer& out, const UserInfo* user) {
    out.Key("storage");
    out.StartObject();
    out.Key("ammo");
    out.StartArray();
    out.Uint64(user->getAmmo().size());
    out.Int(user->getAmmoStorage());
    out.EndArray();
    out.Key("part");
    out.StartArray();
    out.Uint64(user->getPart().size());
    out.Int(user->getPartStorage());
    out.EndArray();
    out.EndObject();
}

void writeCountdowns(Writer& out, const GameScene* scene) {
    out.Key("dieCountdown");
    // The countdown is parsed back from the label's text, so it is the number the player sees;
    // atoi turns text that starts with no number into 0.
    if (scene->getDiePopup() && scene->getDiePopup()->isVisible())
        out.Int(std::atoi(scene->getDieCountLabel()->getString().c_str()));
    else
        out.Null();
    out.Key("stageClearTime");
    // The time comes from the scene, not from a label, but counts only while its popup is showing.
    if (scene->getStageCheckPopup() && scene->getStageCheckPopup()->isVisible())
        out.Double(scene->getStageClearTime());
    else
        out.Null();
}

void writeOptions(Writer& out, const UserInfo* user) {
    // Both word lists are indexed by the enum's integer value, so their order must follow the
    // enumerators, and a new enumerator needs a word here or the lookup runs past the end.
    static constexpr const char* kFormats[] = {"short", "full", "scientific"};
    static constexpr const char* kLanguages[] = {"system", "ko", "en"};
    const PlayerOptions& options = user->options;
    out.Key("options");
    out.StartObject();
    out.Key("speed");
    out.Int(options.speed);
    out.Key("retreat");
    out.Bool(options.retreat);
    out.Key("advance");
    out.Bool(options.advance);
    out.Key("numberFormat");
    out.String(kFormats[static_cast<int>(options.numberFormat)]);
    out.Key("music");
    // Music is asked of the sound manager; the other options come from the profile's
    // PlayerOptions.
    out.Bool(SoundMgr::IsBgm());
    out.Key("language");
    out.String(kLanguages[static_cast<int>(options.language)]);
    out.Key("calmEffects");
    out.Bool(options.calmEffects);
    out.Key("largeNumbers");
    out.Bool(options.largeNumbers);
    out.Key("timeAway");
    out.Bool(options.timeAway);
    out.EndObject();
}

void writeTimeAwayPaid(Writer& out, const GameScene* scene) {
    out.Key("timeAwayPaid");
    const std::optional<TimeAway::Payment>& paid = scene->getTimeAwayPaid();
    // Null says that no payment is recorded, which a reader can tell apart from a payment of 0
    // gold.
    if (!paid) {
        out.Null();
        return;
    }
    out.StartObject();
    out.Key("seconds");
    out.Int64(paid->seconds);
    out.Key("gold");
    out.Double(paid->gold);
    out.EndObject();
}

// How the last frames ran: wall-clock figures, so they differ from run to run, unlike the rest.
void writeFrameStats(Writer& out) {
    // Fetched once, so that all the figures below come from the same report.
    const eng::FrameReport report = eng::Director::getInstance()->getFrameReport();
    out.Key("frameStats");
    out.StartObject();
    out.Key("renderer");
    writeString(out, report.renderer);
    out.Key("fps");
    out.Double(report.fps);
    out.Key("updateMs");
    out.Double(report.updateMs);
    out.Key("drawMs");
    out.Double(report.drawMs);
    out.Key("drawCalls");
    out.Uint64(report.drawCalls);
    out.Key("triangles");
    out.Uint64(report.triangles);
    out.Key("nodes");
    out.Uint64(report.nodes);
    out.EndObject();
}

// The stored backup status, and the restore code while the backup page shows one.
void writeBackup(Writer& out, const GameScene* scene) {
    const BackupStatus status = BackupStatus::Load();
    out.Key("backup");
    out.StartObject();
    out.Key("lastSuccess");
    if (status.lastSuccess)
        out.Int64(*status.lastSuccess);
    else
        out.Null();
    out.Key("lastOutcome");
    out.String(BackupStatus::Word(status.lastOutcome));
    out.EndObject();
    // The cast gives null both when there is no such popup and when the popup is of another type.
    const auto* page = dynamic_cast<const PopupBackup*>(scene->getPopup(PopupBackup::kName));
    // The code is taken only from a visible page, so a hidden one yields null even if it still
    // holds a code.
    const std::string code = page && page->isVisible() ? page->getShownCode() : std::string();
    out.Key("restoreCode");
    if (code.empty())
        out.Null();
    else
        writeString(out, code);
}

}  // namespace

std::string GameStateReport::toJson() {
    // A scene whose tables failed to load has no battle: its lists are empty and its countdowns null,
    // and the default popup shows the error.
    const GameScene* scene = GameScene::Instance();
    // ScriptRunner's `state` step treats empty text as an error, so a run without a scene must not
    // return an empty object instead.
    if (!scene) return {};
    const UserInfo* user = UserInfo::Instance();
    rapidjson::StringBuffer buffer;
    Writer out(buffer);
    out.StartObject();
    out.Key("frame");
    out.Uint64(eng::Director::getInstance()->getTotalFrames());
    out.Key("seconds");
    out.Double(scene->getPlayedSeconds());
    writeStage(out, user);
    writeWallAndGoods(out, user, scene);
    writeBattle(out, scene);
    writePopups(out, scene);
    writeStorage(out, user);
    writeCountdowns(out, scene);
    writeOptions(out, user);
    writeTimeAwayPaid(out, scene);
    out.Key("serverTimeReceived");
    out.Bool(user->getServerTimeRecv());
    writeBackup(out, scene);
    writeFrameStats(out);
    out.EndObject();
    // The pointer leads into the local buffer; turning it into the returned string copies the text
    // before the buffer goes.
    return buffer.GetString();
}
