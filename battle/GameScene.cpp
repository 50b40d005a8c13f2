#include "battle/GameScene.h"

#include "battle/AmmoNode.h"
#include "battle/EnemyNode.h"
#include "battle/ServerLink.h"
#include "battle/ThrowObject.h"

namespace {
GameScene* instance = nullptr;
}

GameScene* GameScene::Instance() {
    return instance;
}
GameScene* GameScene::createScene() {
    return create();
}
GameScene* GameScene::create() {
    auto* scene = new GameScene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

GameScene::GameScene() {
    instance = this;
}
GameScene::~GameScene() {
    if (instance == this) instance = nullptr;
}
bool GameScene::init() {
    return eng::Scene::init();
}
void GameScene::update(float) {}
void GameScene::updateStageChange(float) {}
void GameScene::updateCreateEnemy(float) {}
void GameScene::createEnemy() {}
void GameScene::deleteEnemy() {}
void GameScene::deleteAllEnemy() {}
void GameScene::hitWall(double, const eng::Vec2&) {}
void GameScene::healWall(double) {}
void GameScene::showDiePopup() {}
void GameScene::hideDiePopup() {}
void GameScene::showStageCheckPopup() {}
void GameScene::onClick_Stage(eng::Node*) {}
void GameScene::onKeyReleased(eng::KeyCode, eng::Event*) {}
eng::RefVector<EnemyNode> GameScene::getRangeInEnemy(const eng::Vec2&, int, int, int) const {
    return {};
}
eng::Label* GameScene::getDmgLabel() const {
    return nullptr;
}
eng::Label* GameScene::getDropText() const {
    return nullptr;
}
eng::Sprite* GameScene::getDropIcon() const {
    return nullptr;
}
void GameScene::runFloatUp(eng::Label*) const {}
bool GameScene::isMissionClear() const {
    return false;
}
bool GameScene::isAd() const {
    return false;
}
void GameScene::initUI() {}
void GameScene::initPopup() {}
void GameScene::drawGoods() {}
void GameScene::drawStage() {}
void GameScene::drawWallHp() {}
void GameScene::drawAmmoNodeSlot() {}
void GameScene::checkAmmoUpGrade() {}
void GameScene::checkPartUpGrade() {}
void GameScene::onClick_Popup(eng::Node*) {}
void GameScene::onClick_AmmoNode(CellItem*) {}
void GameScene::onClick_SelectInfo(eng::Node*) {}
void GameScene::onClick_SelectView(CellItem*) {}
void GameScene::showSelectPopup(int) {}
void GameScene::hideSelectPopup() {}
AmmoNode* GameScene::getAmmoNode(int) const {
    return nullptr;
}
PopupBase* GameScene::getPopup(const std::string&) const {
    return nullptr;
}
void GameScene::addPopup(PopupBase*, bool) {}
void GameScene::hidePopup(bool) {}
void GameScene::sendServerTime(ServerTimeCallback callback) {
    if (callback) callback(false);
}
void GameScene::recvServerTime(const eng::HttpResponse&) {}
void GameScene::settingAdsTime(unsigned int) {}
void GameScene::sendDataSave() {}
void GameScene::recvDataSave(const eng::HttpResponse&) {}
bool GameScene::onTouchBegan(eng::Touch*, eng::Event*) {
    return true;
}
void GameScene::onTouchMoved(eng::Touch*, eng::Event*) {}
void GameScene::onTouchEnded(eng::Touch*, eng::Event*) {}
KvButtonItem* GameScene::getTopButton(const std::string&) const {
    return nullptr;
}
