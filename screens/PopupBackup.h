// The settings' backup and restore page: when the profile last went up to the server and how the
// last attempt ended, "Back up now", a restore code that moves the profile to another computer,
// restoring from such a code, and putting back the profile the last restore replaced. One instance,
// registered as "PopupBackup".
//
// Node names, for scripted taps: "BackupNow", "MoveOut", "RestoreFromCode", "UndoRestore" (shown
// while a replaced profile is kept).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/PopupBase.h"

class KvButtonItem;
class ServerLink;
namespace eng {
class HttpResponse;
class Label;
}  // namespace eng

class PopupBackup : public PopupBase {
public:
    static constexpr const char* kName = "PopupBackup";

    static PopupBackup* create();
    PopupBackup();
    ~PopupBackup() override;

    void initUI() override;
    void showPopup() override;
    void hidePopup() override;

    // The status, the buttons and their texts follow the stored status and the language.
    void drawUI();
    void onClick_Button(KvButtonItem* sender);

    // The restore code on show ("ABCD-EFGH"), or empty.
    std::string getShownCode() const;
    eng::Label* getStatusLabel() const { return status_; }
    eng::Label* getMessageLabel() const { return message_; }

private:
    KvButtonItem* makeButton(const char* name, const char* textKey, float y);
    void drawStatus();
    // Backs up first, so that the code points at the profile as it is now, then asks for the code.
    void moveOut();
    void askCode();
    void recvCode(const eng::HttpResponse& response);
    void confirmUndo();
    // What is shown under the buttons: a code (normalised; shown in large letters as "ABCD-EFGH")
    // with its text, or a text alone.
    void showMessage(const std::string& code, const std::string& text);

    // The code requests; going with the popup cancels them.
    std::unique_ptr<ServerLink> link_;
    std::string shownCode_;
    eng::Node* menu_ = nullptr;
    eng::Label* status_ = nullptr;
    eng::Label* code_ = nullptr;
    eng::Label* message_ = nullptr;
    KvButtonItem* undoButton_ = nullptr;
    // Each button with the string-table key of its text.
    std::vector<std::pair<KvButtonItem*, const char*>> buttons_;
};
