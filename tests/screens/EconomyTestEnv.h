// Fixture for the inventory's economy: a fresh player on the shipped tables with its own stored
// settings, plus helpers to own items and read back what was saved.
#pragma once

#include <string>

#include "catalogue/Language.h"
#include "engine/services/DeviceLanguage.h"
#include "profile/ProfileTestEnv.h"

class EconomyTest : public ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        useLanguage(eng::LanguageType::ENGLISH);
        freshProfile();
        user()->selectAmmoMain.clear();
        user()->selectAmmoSub.clear();
        user()->selectPartMain.clear();
        user()->selectPartSub.clear();
    }
    void TearDown() override {
        eng::DeviceLanguage::clearOverride();
        ProfileTest::TearDown();
    }

    static void useLanguage(eng::LanguageType language) {
        eng::DeviceLanguage::setOverride(language);
        Language::LoadData();
    }
    // Adds an owned weapon and returns it (the lists are re-sorted).
    static InfoAmmo* ownAmmo(int kind, int level, int grade) {
        const int unique = user()->findAmmoUniqueIndex();
        user()->loadAmmo(unique, kind, level, grade);
        user()->sortAmmo();
        return user()->getAmmo(unique);
    }
    static InfoPart* ownPart(int kind, int level, int grade) {
        const int unique = user()->findPartUniqueIndex();
        user()->loadPart(unique, kind, level, grade);
        user()->sortPart();
        return user()->getPart(unique);
    }
    // The profile as the stored documents would bring it back.
    static void reloadFromStore() { user()->loadData(); }
};
