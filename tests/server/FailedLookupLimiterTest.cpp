// Which clients share a failed-lookup count, and when a limited one is served again.
#include <gtest/gtest.h>

#include "server/FailedLookupLimiter.h"

namespace {

using gameserver::FailedLookupLimiter;

boost::asio::ip::address at(const char* text) {
    return boost::asio::ip::make_address(text);
}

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
        const std::int64_t start = 1'800'000'000'000;
        for (int i = 0; i < FailedLookupLimiter::kMaxFailures; ++i) {
            EXPECT_FALSE(limiter.limited(at(clients.failing), start + i));
            limiter.countFailure(at(clients.failing), start + i);
        }
        EXPECT_TRUE(limiter.limited(at(clients.failing), start + 100));
        EXPECT_EQ(limiter.limited(at(clients.asking), start + 100), clients.shared);
        // The oldest failure leaves the window, and with it the limit.
        EXPECT_TRUE(limiter.limited(at(clients.failing), start + FailedLookupLimiter::kWindowMs - 1));
        EXPECT_FALSE(limiter.limited(at(clients.failing), start + FailedLookupLimiter::kWindowMs));
    }
}

}  // namespace
