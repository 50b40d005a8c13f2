/*
 * Fills the field with hidden labels and icons and hands out the first hidden one on request.
 * Visibility is the sole mark of use: whoever takes an element must show it, and the Hide at the
 * end of its action gives it back. build has to run before anything else, since the getters return
 * null from an empty pool and floatUp clones the action that build prepares.
 */
#include "battle/BattlePools.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/PropertyActions.h"
#include "engine/base/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"
#include "ui/ToolkitFiles.h"

namespace {
constexpr float kNumberFontSize = 36;
constexpr int kNumberZ = 500;
constexpr int kGoodsZ = 200;

eng::Label* makeNumberLabel(eng::Node* field, int z) {
    // Without the font (already logged) the pool still works, drawing nothing.
    eng::Label* label = eng::Label::createWithBMFont(toolkit::kNumberFont, "");
    if (!label) label = eng::createAutoreleased<eng::Label>();
    label->setAnchorPoint({0.5f, 0.5f});
    label->setBMFontSize(kNumberFontSize);
    label->setVisible(false);
    field->addChild(label, z);
    return label;
}
}  // namespace

void BattlePools::build(eng::Node* field) {
    for (int i = 0; i < kSize; ++i) {
        dmgLabels_.push_back(makeNumberLabel(field, kNumberZ));
        dropTexts_.push_back(makeNumberLabel(field, kGoodsZ));
        eng::Sprite* icon = eng::Sprite::create();
        icon->setAnchorPoint({0.5f, 0.5f});
        icon->setVisible(false);
        field->addChild(icon, kGoodsZ);
        dropIcons_.push_back(icon);
    }
    // The three strands of the Spawn last 1 s each: the scaling takes 0.15 + 0.15 + 0.7 and the
    // fade 0.15 + 0.85. The Hide therefore comes when all of them are done.
    floatUp_.reset(eng::Sequence::create(
        eng::Spawn::create(
            eng::MoveBy::create(1.0f, {0, 50}),
            eng::Sequence::create(eng::ScaleTo::create(0.15f, 1.0f), eng::DelayTime::create(0.15f),
                                  eng::ScaleTo::create(0.7f, 0.5f)),
            eng::Sequence::create(eng::DelayTime::create(0.15f), eng::FadeOut::create(0.85f))),
        eng::Hide::create()));
}

template <typename T>
T* BattlePools::firstFree(const std::vector<T*>& pool) {
    for (T* element : pool)
        if (!element->isVisible()) return element;
    return pool.empty() ? nullptr : pool.back();
}

eng::Label* BattlePools::getDmgLabel() const {
    return firstFree(dmgLabels_);
}

eng::Label* BattlePools::getDropText() const {
    return firstFree(dropTexts_);
}

eng::Sprite* BattlePools::getDropIcon() const {
    return firstFree(dropIcons_);
}

void BattlePools::floatUp(eng::Label* label) const {
    label->setVisible(true);
    // A label handed out while still in use has an older run on it, whose Hide would make the new
    // number vanish early.
    label->stopAllActions();
    label->setOpacity(255);
    // The action's first ScaleTo grows from the present scale, so the label must start at 0.
    label->setScale(0);
    label->runAction(floatUp_->clone());
}
