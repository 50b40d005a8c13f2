// Fixture for the screen galleries: a screen fixture run once in Korean and once in English, with a
// headless view that writes a drawn frame into the build tree as screens_gallery/<state>_<language>.png
// for people to look at.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "engine/app/Director.h"
#include "engine/base/RefPtr.h"
#include "engine/services/DeviceLanguage.h"
#include "engine/view/HeadlessView.h"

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
    // One drawn frame, written as <state>_<language>.png.
    void shoot(const std::string& state) {
        eng::Director* director = eng::Director::getInstance();
        director->setView(view_.get());
        ScreenFixture::frames(1);
        const std::string path = (folder_ / (state + "_" + GetParam().code + ".png")).string();
        EXPECT_TRUE(view_->screenshot(path)) << path;
        director->setView(nullptr);
    }

private:
    eng::RefPtr<eng::HeadlessView> view_;
    std::filesystem::path folder_;
};
