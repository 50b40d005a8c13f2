// Restoring the profile from a restore code: the code typed into the field ("RestoreCode") is looked
// up ("RestoreFetch", or Enter in the field); the backup it brings is checked and summarised (stage,
// goods, weapons and parts, when it was saved) with nothing replaced, and only "RestoreConfirm" puts
// it in place of this computer's profile. A one-use popup, "PopupRestore".
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "profile/ProfileRestore.h"
#include "ui/PopupBase.h"

class KvButtonItem;
class ServerLink;
class TextField;
namespace eng {
class HttpResponse;
class Label;
}  // namespace eng

class PopupRestore : public PopupBase {
public:
    static constexpr const char* kName = "PopupRestore";

    static PopupRestore* create();
    PopupRestore();
    ~PopupRestore() override;

    void initUI() override;
    void onClick_Button(KvButtonItem* sender);
    // Fetches the backup of the code in the field; nothing while a lookup is on its way or when that
    // code's backup is already in hand.
    void lookUp();

    TextField* getField() const { return field_; }
    eng::Label* getMessageLabel() const { return message_; }
    // The backup looked up and checked, until it is restored or another code is looked up.
    const std::optional<ProfileRestore::Backup>& getBackup() const { return backup_; }

private:
    KvButtonItem* makeButton(const char* name, const char* textKey, const eng::Size& size,
                             const eng::Vec2& at);
    void recvBackup(const eng::HttpResponse& response);
    void showSummary(const ProfileRestore::Backup& backup, const std::string& receivedAt);
    void showMessage(const std::string& text);
    void confirm();

    // The lookup; going with the popup cancels it.
    std::unique_ptr<ServerLink> link_;
    bool lookingUp_ = false;
    // The code last sent, whose answer the backup in hand is.
    std::string backupCode_;
    std::optional<ProfileRestore::Backup> backup_;
    TextField* field_ = nullptr;
    eng::Node* menu_ = nullptr;
    eng::Label* message_ = nullptr;
    KvButtonItem* confirmButton_ = nullptr;
};
