/*
 * Fetches a backup by a typed code, shows what it holds and puts it in place of the profile once
 * the player confirms. The path runs from lookUp() through the server's answer in recvBackup() to
 * showSummary(), and from the confirm button to ProfileSwap. backup_ is set only after the
 * documents pass ProfileRestore::Check(), and the confirm button is shown just while it is set.
 * lookingUp_ keeps requests to one at a time.
 */
#include "screens/PopupRestore.h"

#include "battle/RestoreCode.h"
#include "battle/ServerLink.h"
#include "catalogue/GameMgr.h"
#include "catalogue/Language.h"
#include "catalogue/TextFormat.h"
#include "engine/services/HttpResponse.h"
#include "engine/text/Label.h"
#include "screens/ProfileSwap.h"
#include "screens/ScreenKit.h"
#include "ui/KvButton.h"
#include "ui/KvButtonItem.h"
#include "ui/KvUtil.h"
#include "ui/TextField.h"

namespace {

const eng::Size kFieldSize(360, 90);
const eng::Size kFetchSize(180, 90);
const eng::Size kConfirmSize(560, 96);
constexpr float kWidth = 660;
constexpr float kHeight = 1000;
constexpr float kMargin = 30;
constexpr float kFieldTextSize = 44;
constexpr float kButtonTextSize = 32;
constexpr float kTextSize = 26;

// Why no backup came, by the answer's status.
const char* fetchFailureKey(long status) {
    switch (status) {
        // Zero is no HTTP status; it stands for a request that got no answer.
        case 0:
            return "restore_code_no_server";
        case 404:
            return "restore_unknown_code";
        case 429:
            return "restore_too_many_tries";
        case 503:
            return "restore_code_busy";
        default:
            return "restore_failed";
    }
}

// "2027-01-02 13:56 UTC" of the server's "2027-01-02T13:56:59.123Z"; anything else as it came.
std::string savedAtText(const std::string& timestamp) {
    // The length is tested before index 10 is read. Sixteen characters reach the end of the
    // minutes, so both substr() calls stay in range: in the example above they give "2027-01-02"
    // and "13:56".
    if (timestamp.size() < 16 || timestamp[10] != 'T') return timestamp;
    return timestamp.substr(0, 10) + " " + timestamp.substr(11, 5) + " UTC";
}

}  // namespace

PopupRestore* PopupRestore::create() {
    return eng::createAutoreleased<PopupRestore>();
}

PopupRestore::PopupRestore() : link_(std::make_unique<ServerLink>()) {}

// Defined here, where ServerLink is a complete type, as unique_ptr needs that to delete it.
PopupRestore::~PopupRestore() = default;

void PopupRestore::initUI() {
    PopupBase::initUI();
    setName(kName);
    setPopupSize(kWidth, kHeight);
    setTitle(Language::Lang("restore_title"));
    const eng::Size inner = getInnerArea()->getContentSize();

    eng::Label* prompt = ScreenKit::MakeLabel(Language::Lang("restore_prompt"), kTextSize);
    prompt->setAlignment(eng::TextHAlignment::CENTER);
    prompt->setMaxLineWidth(inner.width - 2 * kMargin);
    prompt->setPosition(inner.width / 2, inner.height - 60);
    getInnerArea()->addChild(prompt);

    const float rowY = inner.height - 170;
    field_ = TextField::create(kFieldSize, RestoreCode::Display("ABCDEFGH"), kFieldTextSize);
    field_->setName("RestoreCode");
    field_->setMaxLength(RestoreCode::kLength);
    field_->setFilter(&RestoreCode::Filter);
    // Submitting the field and tapping the fetch button both end in lookUp(), which is why the
    // guards against repeated lookups sit there and not in the button handler.
    field_->setOnSubmit([this](const std::string&) { lookUp(); });
    field_->setPosition(kMargin + kFieldSize.width / 2, rowY);
    getInnerArea()->addChild(field_);

    auto* menu = KvButton::create();
    menu->setPosition(0, 0);
    getInnerArea()->addChild(menu);
    menu_ = menu;
    makeButton("RestoreFetch", "restore_fetch", kFetchSize,
               {inner.width - kMargin - kFetchSize.width / 2, rowY});

    // Anchored at its top edge, so a summary of many lines grows downwards and does not run up
    // into the field.
    message_ = ScreenKit::MakeLabel("", kTextSize, {0.5f, 1});
    message_->setAlignment(eng::TextHAlignment::CENTER);
    message_->setMaxLineWidth(inner.width - 2 * kMargin);
    message_->setPosition(inner.width / 2, rowY - kFieldSize.height / 2 - 40);
    getInnerArea()->addChild(message_);

    confirmButton_ = makeButton("RestoreConfirm", "restore_confirm", kConfirmSize,
                                {inner.width / 2, kMargin + kConfirmSize.height / 2});
    confirmButton_->setVisible(false);
}

KvButtonItem* PopupRestore::makeButton(const char* name, const char* textKey, const eng::Size& size,
                                       const eng::Vec2& at) {
    // The node name is also what onClick_Button() compares, so the two have to change together.
    // menu_ has to exist by now.
    KvButtonItem* button = ScreenKit::MakeMenuButton(
        menu_, name, size, at, kButtonTextSize, [this](KvButtonItem* sender) { onClick_Button(sender); });
    button->getLabel()->setString(Language::Lang(textKey));
    return button;
}

void PopupRestore::onClick_Button(KvButtonItem* sender) {
    ScreenKit::PlayClick();
    if (sender->getName() == "RestoreFetch")
        lookUp();
    else if (sender->getName() == "RestoreConfirm")
        confirm();
}

void PopupRestore::showMessage(const std::string& text) {
    message_->setString(text);
}

void PopupRestore::lookUp() {
    // A code serves its backup once: a lookup while one is on its way, or of the code whose backup
    // is in hand, could only fail, and would hide the backup the code brought.
    if (lookingUp_) return;
    const std::optional<std::string> code = RestoreCode::Normalise(field_->getText());
    // Both codes are in normalised form, so the same code typed another way still counts as the
    // same. backup_ is tested too because backupCode_ outlives a failed lookup, and that code may
    // be tried again.
    if (backup_ && code == backupCode_) return;
    // The old backup goes even when the new code turns out malformed, so the confirm button never
    // stands beside a message about a different code.
    backup_.reset();
    confirmButton_->setVisible(false);
    if (!code) {
        showMessage(Language::Lang("restore_bad_code"));
        return;
    }
    field_->unfocus();
    showMessage(Language::Lang("restore_fetching"));
    // Set before the request goes out, because recvBackup() clears it: set afterwards, it would
    // stay true if the answer came at once, and block later lookups.
    lookingUp_ = true;
    backupCode_ = *code;
    link_->fetchRestore(*code, [this](const eng::HttpResponse& response) { recvBackup(response); });
}

void PopupRestore::recvBackup(const eng::HttpResponse& response) {
    // Cleared before the checks, since each early return below has to leave the player free to try
    // again.
    lookingUp_ = false;
    if (response.getResponseCode() != 200) {
        showMessage(Language::Lang(fetchFailureKey(response.getResponseCode())));
        return;
    }
    const std::optional<ServerLink::RestoreDocuments> documents =
        ServerLink::parseRestoreAnswer(response.getResponseData());
    if (!documents) {
        showMessage(Language::Lang("restore_refused_documents"));
        return;
    }
    ProfileRestore::Checked checked = ProfileRestore::Check(documents->progress, documents->goods);
    if (!checked.backup) {
        // A refusal over the cipher has its own text; other refusals share the one used for an
        // answer that cannot be parsed.
        showMessage(Language::Lang(checked.refusal == ProfileRestore::Refusal::Cipher
                                       ? "restore_refused_cipher"
                                       : "restore_refused_documents"));
        return;
    }
    // Reached only when each check has passed. The backup is moved into the member first, because
    // confirm() needs it long after this answer is gone.
    backup_ = std::move(checked.backup);
    showSummary(*backup_, response.getResponseHeader("X-Backup-Received-At"));
    confirmButton_->setVisible(true);
}

void PopupRestore::showSummary(const ProfileRestore::Backup& backup, const std::string& receivedAt) {
    const SaveDocuments::ProgressSummary& progress = backup.progress;
    std::string text =
        TextFormat::Format(Language::Lang("restore_summary_stage"),
                           GameMgr::GetStageGradeName(progress.stageGrade), progress.stageLevel);
    // A backup may come without goods. They are read only after this test, and the summary then
    // says they are absent instead of showing zeros.
    if (backup.hasGoods()) {
        text += "\n" + TextFormat::Format(
                           Language::Lang("restore_summary_goods"),
                           KvUtil::ToShortString(backup.goods[GOODS_GOLD]),
                           KvUtil::ToShortString(backup.goods[GOODS_COIN], KvUtil::ShortForm::Digits),
                           KvUtil::ToShortString(backup.goods[GOODS_RUBY], KvUtil::ShortForm::Digits));
    } else {
        text += "\n" + Language::Lang("restore_summary_no_goods");
    }
    text +=
        "\n" + TextFormat::Format(Language::Lang("restore_summary_items"), progress.weapons, progress.parts);
    // The time comes from a response header; without it the line is left out.
    if (!receivedAt.empty())
        text += "\n" + TextFormat::Format(Language::Lang("restore_summary_saved"), savedAtText(receivedAt));
    text += "\n\n" + Language::Lang("restore_summary_replace");
    showMessage(text);
}

void PopupRestore::confirm() {
    // Guards the dereference below. A restore that fails leaves backup_ and the button as they
    // are, so the player can tap again without a new lookup, which the code might no longer serve.
    if (!backup_) return;
    // The popup goes with the scene the restore replaces.
    if (!ProfileSwap::Restore(*backup_)) showMessage(Language::Lang("restore_store_failed"));
}
