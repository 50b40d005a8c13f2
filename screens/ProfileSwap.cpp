/*
 * Applies the stored profile change first and rebuilds the game only if that succeeded. Both entry
 * points then share one path: a new scene replaces the running one, and a message is shown.
 */
#include "screens/ProfileSwap.h"

#include "battle/GameScene.h"
#include "catalogue/Language.h"
#include "engine/app/Director.h"
#include "ui/PopupMgr.h"

bool ProfileSwap::Restore(const ProfileRestore::Backup& backup) {
    // A refusal returns before restartWith, so the running scene and its popup stay as they are.
    if (!ProfileRestore::Apply(backup)) return false;
    restartWith("restore_done", "restore_done_text");
    return true;
}

bool ProfileSwap::Undo() {
    if (!ProfileRestore::Undo()) return false;
    restartWith("restore_undone", "restore_undone_text");
    return true;
}

void ProfileSwap::restartWith(const char* titleKey, const char* textKey) {
    // The running scene (whose popup called this) lives on until the frame ends, then goes.
    GameScene* scene = GameScene::createScene();
    if (!scene) return;
    eng::Director::getInstance()->runWithScene(scene);
    PopupMgr::Instance()->showDefaultPopup(PopupMgr::Ok, Language::Lang(titleKey), Language::Lang(textKey),
                                           nullptr, nullptr);
}
