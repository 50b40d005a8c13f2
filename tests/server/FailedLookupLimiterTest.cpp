// Which clients share a failed-lookup count, when a limited one is served again, and what a lookup
// that did not fail leaves of the count.
#include <gtest/gtest.h>

#include "server/FailedLookupLimiter.h"

namespace {

using gameserver::FailedLookupLimiter;

boost::asio::ip::address at(const char* text) {
    return boost::asio::ip::make_address(text);
}

constexpr std::int64_t kStart = 1'800'000'000'000;

TEST(FailedLookupLimiterTest, AClientIsLimitedForAMinuteAfterTenFailuresAndAnIpv6ClientByItsSlash64) {
    const struct {
        const char* failing;
        const char* asking;
        bool shared;
    } cases[] = {
        {"192.0.2.7", "192.0.2.7", true},
        {"192.0.2.7", "192.0.2.8", false},
        {"192.0.2.7", "::ffff:192.0.2.7", true},
        {"2001:db8:1:2::1", "2001:db8:1:2:ffff::9", true},
        {"2001:db8:1:2::1", "2001:db8:1:3::1", false},
        {"::ffff:192.0.2.7", "::192.0.2.7", false},
    };
    for (const auto& clients : cases) {
        SCOPED_TRACE(std::string(clients.failing) + " then " + clients.asking);
        FailedLookupLimiter limiter;
        // Admitted lookups count as failed from the moment they are admitted.
        for (int i = 0; i < FailedLookupLimiter::kMaxFailures; ++i)
            EXPECT_TRUE(limiter.admit(at(clients.failing), kStart + i));
        EXPECT_FALSE(limiter.admit(at(clients.failing), kStart + 100));
        EXPECT_EQ(limiter.admit(at(clients.asking), kStart + 100), !clients.shared);
        // The oldest failure leaves the window, and with it the limit.
        EXPECT_FALSE(limiter.admit(at(clients.failing), kStart + FailedLookupLimiter::kWindowMs - 1));
        EXPECT_TRUE(limiter.admit(at(clients.failing), kStart + FailedLookupLimiter::kWindowMs));
    }
}

TEST(FailedLookupLimiterTest, AForgivenLookupLeavesTheCountAsItWas) {
    FailedLookupLimiter limiter;
    const auto client = at("192.0.2.7");
    for (int i = 0; i < FailedLookupLimiter::kMaxFailures - 1; ++i)
        ASSERT_TRUE(limiter.admit(client, kStart + i));
    // Lookups that served a backup, however many, take no try away.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(limiter.admit(client, kStart + 50));
        limiter.forgive(client, kStart + 50);
    }
    EXPECT_TRUE(limiter.admit(client, kStart + 60));
    EXPECT_FALSE(limiter.admit(client, kStart + 61));
}

// A flood from as many clients as the table holds keeps newcomers out only while its failures count,
// also when the clock was set back in between.
TEST(FailedLookupLimiterTest, AFullTableTakesNewClientsAgainOnceItsFailuresLeaveTheWindow) {
    FailedLookupLimiter limiter;
    const auto clientNumbered = [](std::uint32_t number) {
        boost::asio::ip::address_v6::bytes_type bytes{0x20, 0x01};
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = static_cast<unsigned char>(number >> (8 * i));
        return boost::asio::ip::address(boost::asio::ip::address_v6(bytes));
    };
    std::uint32_t flood = 0;
    const auto fill = [&](std::int64_t nowMs) {
        while (limiter.admit(clientNumbered(flood), nowMs))
            ++flood;
    };
    fill(kStart);
    EXPECT_FALSE(limiter.admit(at("192.0.2.7"), kStart + 1)) << "the table is full";
    EXPECT_TRUE(limiter.admit(at("192.0.2.7"), kStart + FailedLookupLimiter::kWindowMs));

    // Filled again after the clock went back a day, the table is swept again when the window has
    // passed on the clock it runs on now.
    const std::int64_t dayBefore = kStart - 24 * 3600 * 1000;
    fill(dayBefore);
    EXPECT_FALSE(limiter.admit(at("198.51.100.9"), dayBefore + 1));
    EXPECT_TRUE(limiter.admit(at("198.51.100.9"), dayBefore + FailedLookupLimiter::kWindowMs));
}

}  // namespace
