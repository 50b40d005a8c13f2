/*
 * Runs four static teardown calls in dependency order, so a new service that uses the director
 * belongs above the last one.
 */
#include "ui/SceneShutdown.h"

#include "engine/app/Director.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/HttpClient.h"
#include "ui/PopupMgr.h"

void ShutDownGameScene() {
    eng::AudioEngine::end();
    eng::HttpClient::destroyInstance();
    PopupMgr::destroyInstance();
    eng::Director::destroyInstance();
}
