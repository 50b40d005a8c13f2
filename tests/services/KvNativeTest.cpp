/*
 * Checks how a device id is read from the settings store, and how the desktop host puts one there.
 * GetDeviceID only reads: it gives a stored integer as decimal text and otherwise draws a new
 * number at each call, without keeping it. DesktopDeviceId::install returns the stored integer or
 * stores a new one, after which both agree. Each test has a database file of its own behind the
 * shared UserDefault.
 */
#include "services/KvNative.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/services/UserDefault.h"
#include "platform/DesktopDeviceId.h"

namespace {

namespace fs = std::filesystem;

class KvNativeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs at the same time off each other's file.
        path_ = (fs::temp_directory_path() /
                 ("brickmoor-device-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".sqlite"))
                    .string();
        fs::remove(path_);
        eng::UserDefault::setDatabasePath(path_);
    }
    void TearDown() override {
        // Moves the store off the file before the file is removed.
        eng::UserDefault::setDatabasePath("");
        fs::remove(path_);
    }
    static eng::UserDefault* store() { return eng::UserDefault::getInstance(); }

    std::string path_;
};

TEST_F(KvNativeTest, TheStoredIdIsGivenAsDecimalText) {
    ASSERT_TRUE(store()->setIntegerForKey(KvNative::kDeviceIdKey, 1234567));
    EXPECT_EQ(KvNative::GetDeviceID(), "1234567");
    EXPECT_EQ(KvNative::GetDeviceID(), "1234567");
}

TEST_F(KvNativeTest, AnIdBeyondThirtyTwoBitsKeepsItsDigits) {
    // The value is above 2147483647, the largest signed 32-bit number; cut to 32 bits it would
    // read -1294967296.
    ASSERT_TRUE(store()->setInteger64ForKey(KvNative::kDeviceIdKey, 3000000000));
    EXPECT_EQ(KvNative::GetDeviceID(), "3000000000");
}

TEST_F(KvNativeTest, AnIdStoredAsTextCountsAsNoIdAndSaysSo) {
    // Read as an integer a text would be 0, the same id on every such device.
    ASSERT_TRUE(store()->setStringForKey(KvNative::kDeviceIdKey, "device-7"));
    eng::Random::seed(5);
    // The capture must exist before the call whose message it is to hold.
    eng::LogCapture log;
    const std::string first = KvNative::GetDeviceID();
    EXPECT_NE(first, KvNative::GetDeviceID());
    EXPECT_NE(first, "0");
    EXPECT_TRUE(log.contains("tmpId")) << log.text();
}

TEST_F(KvNativeTest, WithoutAStoredIdEachCallDrawsANumber) {
    eng::Random::seed(5);
    const std::string first = KvNative::GetDeviceID();
    const std::string second = KvNative::GetDeviceID();
    EXPECT_NE(first, second);
    for (const std::string& id : {first, second}) {
        const long value = std::stol(id);
        EXPECT_GE(value, 1);
        EXPECT_LE(value, 2000000000);
        // Turning the number back into text catches what stol lets through: "007" and "7x" both
        // parse as 7 but do not come back the same.
        EXPECT_EQ(std::to_string(value), id);
    }
    // Drawing leaves the store untouched, which is why the id stays stable only after an install.
    EXPECT_FALSE(store()->hasKey(KvNative::kDeviceIdKey));
}

TEST_F(KvNativeTest, TheDesktopHostStoresOneIdForTheInstallation) {
    const std::int64_t id = platform::DesktopDeviceId::install();
    EXPECT_GE(id, 1);
    EXPECT_LE(id, 2000000000);
    // A second install must find the first one's id and not draw again.
    EXPECT_EQ(platform::DesktopDeviceId::install(), id);
    EXPECT_EQ(KvNative::GetDeviceID(), std::to_string(id));
    // Kept across a restart.
    eng::UserDefault::setDatabasePath(path_);
    EXPECT_EQ(platform::DesktopDeviceId::install(), id);
    EXPECT_EQ(KvNative::GetDeviceID(), std::to_string(id));
}

TEST_F(KvNativeTest, TheDesktopHostKeepsALargeStoredIdAndReplacesATextOne) {
    store()->setInteger64ForKey(KvNative::kDeviceIdKey, 3000000000LL);
    EXPECT_EQ(platform::DesktopDeviceId::install(), 3000000000LL);
    EXPECT_EQ(KvNative::GetDeviceID(), "3000000000");

    // Overwrites the integer under the same key. A text counts as no id, so install draws a new
    // number and replaces it.
    store()->setStringForKey(KvNative::kDeviceIdKey, "not a number");
    const std::int64_t id = platform::DesktopDeviceId::install();
    EXPECT_GE(id, 1);
    EXPECT_EQ(KvNative::GetDeviceID(), std::to_string(id));
}

}  // namespace
