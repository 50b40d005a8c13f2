/*
 * Uploads the profile on request, shows a code for it, opens the entry of a code and puts back a
 * replaced profile. initUI builds the nodes and leaves their texts to drawUI, which showPopup
 * calls before it starts a one-second status refresh that hidePopup stops. Presses arrive in
 * onClick_Button, which chooses the action by node name. Moving out is a chain: moveOut uploads,
 * askCode sends the request once the upload has succeeded, and recvCode shows the code or the
 * reason for its absence. The code and the message change through showMessage alone.
 */
#include "screens/PopupBackup.h"

#include <optional>

#include "battle/GameScene.h"
#include "battle/RestoreCode.h"
#include "battle/ServerLink.h"
#include "catalogue/Language.h"
#include "engine/base/RefPtr.h"
#include "engine/services/HttpResponse.h"
#include "engine/text/Label.h"
#include "profile/BackupStatus.h"
#include "profile/LocalClock.h"
#include "profile/ProfileRestore.h"
#include "screens/BackupStatusText.h"
#include "screens/PopupRestore.h"
#include "screens/ProfileSwap.h"
#include "screens/ScreenKit.h"
#include "services/KvNative.h"
#include "ui/KvButton.h"
#include "ui/KvButtonItem.h"
#include "ui/PopupMgr.h"

namespace {

const eng::Color3B kCodeColour(0, 173, 181);
const eng::Size kButtonSize(560, 96);
constexpr float kWidth = 660;
constexpr float kHeight = 1160;
constexpr float kButtonTextSize = 32;
constexpr float kStatusSize = 28;
constexpr float kCodeSize = 72;
constexpr float kMessageSize = 26;
constexpr float kTextMargin = 30;
// Names the repeating refresh, so that hidePopup can stop exactly what showPopup scheduled.
constexpr const char* kStatusRefreshKey = "backupStatusRefresh";

// Why no code came, by the answer's status.
const char* codeFailureKey(long status) {
    // 0 is no HTTP status, so it can stand for a server that was not reached. Statuses without a
    // text of their own share the general one, for example 500, or 200 with a body that yielded no
    // code.
    switch (status) {
        case 0:
            return "restore_code_no_server";
        case 403:
            return "restore_code_refused";
        case 404:
            return "restore_code_no_backup";
        case 429:
            return "restore_code_too_many";
        case 503:
            return "restore_code_busy";
        default:
            return "restore_code_failed";
    }
}

}  // namespace

PopupBackup* PopupBackup::create() {
    return eng::createAutoreleased<PopupBackup>();
}

PopupBackup::PopupBackup() : link_(std::make_unique<ServerLink>()) {}

// Defined here, where ServerLink is a complete type: the header only declares it, and link_ must
// be able to delete it.
PopupBackup::~PopupBackup() = default;

void PopupBackup::initUI() {
    PopupBase::initUI();
    setName(kName);
    setPopupSize(kWidth, kHeight);
    const eng::Size inner = getInnerArea()->getContentSize();

    status_ = ScreenKit::MakeLabel("", kStatusSize);
    status_->setAlignment(eng::TextHAlignment::CENTER);
    status_->setMaxLineWidth(inner.width - 2 * kTextMargin);
    status_->setPosition(inner.width / 2, inner.height - 70);
    getInnerArea()->addChild(status_);

    // menu_ has to be set before the first makeButton, which passes it on as the new button's
    // parent.
    auto* menu = KvButton::create();
    menu->setPosition(0, 0);
    getInnerArea()->addChild(menu);
    menu_ = menu;
    makeButton("BackupNow", "backup_now", inner.height - 190);
    makeButton("MoveOut", "backup_move_out", inner.height - 310);

    code_ = ScreenKit::MakeLabel("", kCodeSize);
    code_->setColor(kCodeColour);
    code_->setPosition(inner.width / 2, inner.height - 430);
    getInnerArea()->addChild(code_);
    // Anchored at its top edge, so a message of several lines grows downwards, away from the code
    // above it.
    message_ = ScreenKit::MakeLabel("", kMessageSize, {0.5f, 1});
    message_->setAlignment(eng::TextHAlignment::CENTER);
    message_->setMaxLineWidth(inner.width - 2 * kTextMargin);
    message_->setPosition(inner.width / 2, inner.height - 490);
    getInnerArea()->addChild(message_);

    makeButton("RestoreFromCode", "backup_restore_from_code", 190);
    undoButton_ = makeButton("UndoRestore", "backup_undo_restore", 70);
}

// Registers the button for drawUI, which sets its text, so a redraw also picks up a new language.
// `name` has to be one that onClick_Button compares with, and `textKey` is kept as a pointer, so
// it must outlive the popup as a string literal does.
KvButtonItem* PopupBackup::makeButton(const char* name, const char* textKey, float y) {
    KvButtonItem* button =
        ScreenKit::MakeMenuButton(menu_, name, kButtonSize, {getInnerArea()->getContentSize().width / 2, y},
                                  kButtonTextSize, [this](KvButtonItem* sender) { onClick_Button(sender); });
    buttons_.emplace_back(button, textKey);
    return button;
}

void PopupBackup::showPopup() {
    PopupBase::showPopup();
    showMessage("", "");
    drawUI();
    // "3 min ago" moves on, and the outcome of an upload shows as it arrives.
    schedule([this](float) { drawStatus(); }, 1.0f, kStatusRefreshKey);
}

void PopupBackup::hidePopup() {
    unschedule(kStatusRefreshKey);
    showMessage("", "");
    PopupBase::hidePopup();
}

std::string PopupBackup::getShownCode() const {
    return shownCode_.empty() ? std::string() : RestoreCode::Display(shownCode_);
}

void PopupBackup::drawUI() {
    setTitle(Language::Lang("backup_title"));
    for (const auto& [button, textKey] : buttons_)
        button->getLabel()->setString(Language::Lang(textKey));
    // Checked here and not in the one-second refresh: whatever creates or uses up the kept copy
    // has to be followed by drawUI for the button to follow.
    undoButton_->setVisible(ProfileRestore::HasKeptCopy());
    drawStatus();
}

void PopupBackup::drawStatus() {
    std::string text = BackupStatusText::Describe(BackupStatus::Load(), LocalClock::Now());
    const GameScene* scene = GameScene::Instance();
    // Without a game scene there is no upload to ask about, and the stored status stands alone.
    if (scene && scene->isBackupInFlight()) text += "\n" + Language::Lang("backup_sending");
    status_->setString(text);
}

// Replaces code and text together, so passing an empty code also removes the one on show.
// shownCode_ keeps the plain form: "ABCDEFGH" is stored and "ABCD-EFGH" displayed.
void PopupBackup::showMessage(const std::string& code, const std::string& text) {
    shownCode_ = code;
    code_->setString(code.empty() ? std::string() : RestoreCode::Display(code));
    message_->setString(text);
}

void PopupBackup::onClick_Button(KvButtonItem* sender) {
    ScreenKit::PlayClick();
    const std::string& name = sender->getName();
    GameScene* scene = GameScene::Instance();
    if (name == "BackupNow") {
        if (!scene) return;
        // The callback holds a reference, so the popup still exists when the upload ends, even if
        // it was closed meanwhile.
        eng::RefPtr<PopupBackup> self(this);
        scene->sendDataSave([self](BackupOutcome) { self->drawStatus(); });
        // Lets the sending line appear now and not at the next tick of the refresh.
        drawStatus();
    } else if (name == "MoveOut") {
        moveOut();
    } else if (name == "RestoreFromCode") {
        if (scene) scene->addPopup(PopupRestore::create(), true);
    } else if (name == "UndoRestore") {
        confirmUndo();
    }
}

void PopupBackup::moveOut() {
    GameScene* scene = GameScene::Instance();
    if (!scene) return;
    showMessage("", Language::Lang("backup_sending"));
    // The popup may be rebuilt (a change of language) before the upload ends: the answer goes to the
    // one that asked, which then shows nothing.
    eng::RefPtr<PopupBackup> self(this);
    scene->sendDataSave([self](BackupOutcome outcome) {
        self->drawStatus();
        if (outcome == BackupOutcome::Ok) {
            self->askCode();
            return;
        }
        // The status above says why.
        self->showMessage("", Language::Lang("restore_code_backup_first"));
    });
    drawStatus();
}

void PopupBackup::askCode() {
    showMessage("", Language::Lang("restore_code_asking"));
    // The plain `this` relies on link_ going with the popup and dropping its requests. The scene's
    // uploads do not belong to the popup, so their callbacks hold a reference instead.
    link_->requestRestoreCode(ServerLink::restoreCodeBody(KvNative::GetDeviceID(), ServerLink::uploadKey()),
                              [this](const eng::HttpResponse& response) { recvCode(response); });
}

void PopupBackup::recvCode(const eng::HttpResponse& response) {
    const std::optional<std::string> code = ServerLink::parseRestoreCode(response);
    // The parser decides whether there is a code; the status only selects the failure text, so 404
    // leads to restore_code_no_backup.
    if (!code) {
        showMessage("", Language::Lang(codeFailureKey(response.getResponseCode())));
        return;
    }
    showMessage(*code, Language::Lang("restore_code_valid") + "\n" + Language::Lang("restore_code_howto"));
}

void PopupBackup::confirmUndo() {
    PopupMgr::Instance()->showDefaultPopup(
        PopupMgr::YesNo, Language::Lang("backup_undo_restore"), Language::Lang("backup_undo_ask"),
        [] {
            // Captures nothing, so the answer does not depend on this popup still being there.
            if (!ProfileSwap::Undo()) ScreenKit::ShowToast("restore_store_failed");
        },
        nullptr);
}
