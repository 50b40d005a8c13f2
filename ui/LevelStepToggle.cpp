/*
 * Makes the button that steps through the level amounts and words the title of the level-up
 * button. The choice is kept only in UserInfo: a tap writes it there and Draw reads it back, so a
 * toggle on another screen shows the old text until Draw is called for it.
 */
#include "ui/LevelStepToggle.h"

#include "catalogue/Language.h"
#include "catalogue/TextFormat.h"
#include "profile/UserInfo.h"
#include "services/SoundMgr.h"
#include "ui/TextButton.h"
#include "ui/ToolkitFiles.h"

namespace {

const char* stepKey(LevelStep step) {
    switch (step) {
        case LevelStep::One:
            return "level_step_single";
        case LevelStep::Ten:
            return "level_step_ten";
        case LevelStep::Max:
            break;
    }
    return "level_step_max";
}

}  // namespace

TextButton* LevelStepToggle::Create(const eng::Size& size, std::function<void()> onChange) {
    TextButton* toggle = TextButton::create(size, [onChange = std::move(onChange)](KvButtonItem* sender) {
        SoundMgr::PlayEft(toolkit::kClickSound);
        UserInfo* user = UserInfo::Instance();
        // Stored before Draw and onChange run, as Draw reads the step from the profile and the
        // callback can then rely on the new one.
        user->setLevelStep(LevelPurchase::Next(user->getLevelStep()));
        Draw(static_cast<TextButton*>(sender));
        if (onChange) onChange();
    });
    toggle->setName("LevelStep");
    Draw(toggle);
    return toggle;
}

void LevelStepToggle::Draw(TextButton* toggle) {
    toggle->setText(Language::Lang(stepKey(UserInfo::Instance()->getLevelStep())), 0);
}

std::string LevelStepToggle::LevelUpTitle(LevelStep step, int levels) {
    // The count is not used for a single step, whose title has no number.
    if (step == LevelStep::One) return Language::Lang("level_up");
    return TextFormat::Format(Language::Lang("level_up_count"), levels);
}
