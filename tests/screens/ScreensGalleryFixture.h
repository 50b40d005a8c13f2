// Fixture for the screen galleries: a screen fixture run once in Korean and once in English, with a
// headless view that writes a drawn frame into the build tree as screens_gallery/<state>_<language>.png
// for people to look at.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>

#include "engine/app/Director.h"
#include "engine/base/Rect.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/services/DeviceLanguage.h"
#include "engine/text/Label.h"
#include "engine/view/HeadlessView.h"
#include "ui/KvButtonItem.h"

struct GalleryLanguage {
    eng::LanguageType type;
    const char* code;
};

inline void PrintTo(const GalleryLanguage& language, std::ostream* out) {
    *out << language.code;
}

// The languages a gallery is drawn in; the test names end with the language code.
inline const auto kGalleryLanguages = ::testing::Values(GalleryLanguage{eng::LanguageType::KOREAN, "ko"},
                                                        GalleryLanguage{eng::LanguageType::ENGLISH, "en"});
inline std::string GalleryTestName(const ::testing::TestParamInfo<GalleryLanguage>& info) {
    return info.param.code;
}

// ScreenFixture: a screen fixture that sets the device language from its `language_` in SetUp.
template <class ScreenFixture>
class ScreensGalleryFixture : public ScreenFixture, public ::testing::WithParamInterface<GalleryLanguage> {
protected:
    void SetUp() override {
        this->language_ = GetParam().type;
        ScreenFixture::SetUp();
        view_.reset(eng::HeadlessView::create(750, 1334));
        ASSERT_TRUE(view_);
        folder_ = std::filesystem::path(BRICKMOOR_RESOURCES_DIR) / ".." / "screens_gallery";
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        eng::Director::getInstance()->setView(nullptr);
        ScreenFixture::TearDown();
    }
    // One drawn frame, written as <state>_<language>.png; every text shown on a button must fit it.
    void shoot(const std::string& state) {
        eng::Director* director = eng::Director::getInstance();
        expectTextsInsideTheirButtons(director->getRunningScene(), nullptr, state);
        director->setView(view_.get());
        ScreenFixture::frames(1);
        const std::string path = (folder_ / (state + "_" + GetParam().code + ".png")).string();
        EXPECT_TRUE(view_->screenshot(path)) << path;
        director->setView(nullptr);
    }

private:
    // A button's texts stay inside the button in both languages: a text too long for its room shows
    // here as the state, the text and how far it runs out.
    static eng::Rect worldBox(const eng::Node* node) {
        const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0, 0));
        const eng::Vec2 b =
            node->convertToWorldSpace(eng::Vec2(node->getContentSize().width, node->getContentSize().height));
        return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }
    static void expectTextsInsideTheirButtons(const eng::Node* node, const KvButtonItem* button,
                                              const std::string& state) {
        if (node == nullptr || !node->isVisible()) return;
        if (const auto* item = dynamic_cast<const KvButtonItem*>(node)) button = item;
        const auto* label = dynamic_cast<const eng::Label*>(node);
        if (label != nullptr && button != nullptr && !label->getString().empty()) {
            constexpr float kSlack = 1;
            const eng::Rect text = worldBox(label), room = worldBox(button);
            EXPECT_TRUE(text.getMinX() >= room.getMinX() - kSlack &&
                        text.getMaxX() <= room.getMaxX() + kSlack)
                << state << ": \"" << label->getString() << "\" spans x " << text.getMinX() << " to "
                << text.getMaxX() << " on a button from " << room.getMinX() << " to " << room.getMaxX();
        }
        for (const eng::Node* child : node->getChildren())
            expectTextsInsideTheirButtons(child, button, state);
    }

    eng::RefPtr<eng::HeadlessView> view_;
    std::filesystem::path folder_;
};
