// Uploads that carry a key own their id: on each store, later uploads for it without that key are
// refused and change nothing, while ids without a key behave as they always did.
#include <regex>
#include <string>
#include <vector>

#include "server/ServerTestSupport.h"

namespace servertest {
namespace {

using OwnedUploadsTest = StoreFixture;

// Both keys have the same length and form, so a refusal can only come from the value.
constexpr const char* kKey = "9f2c51e07ab34d6e8c1f0a2b3c4d5e6f";
constexpr const char* kOtherKey = "0d1e2f3a4b5c6d7e8f9a0b1c2d3e4f5a";

// The steps build on one another and must run in order. The name is also sent as the upload's
// contents, so a stored backup tells which step wrote it.
struct UploadStep {
    const char* name;
    const char* userId;
    const char* key;  // "": none
    int status;
};

// The versions the history lists for an id, oldest first.
std::vector<std::string> versionsOf(httplib::Client& client, const std::string& userId) {
    // Any failure gives an empty list. The callers compare with lists that are not empty, so a
    // failed request shows up as a mismatch.
    auto history = operatorGet(client, "/info/history?userId=" + userId);
    if (!history || history->status != 200) return {};
    // The iterators below keep a pointer to this regex, so it has to be a named object that
    // outlives the loop.
    const std::regex version(R"("version":(\d+))");
    std::vector<std::string> versions;
    for (auto it = std::sregex_iterator(history->body.begin(), history->body.end(), version);
         it != std::sregex_iterator(); ++it) {
        versions.push_back((*it)[1]);
    }
    return versions;
}

// Id 6 has a key from its first upload, while id 5 starts without one and is claimed at its third.
// From then on both follow the same rule: 200 with their own key, 403 with none or another.
TEST_P(OwnedUploadsTest, AKeyedIdTakesOnlyUploadsWithItsKey) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    const std::vector<UploadStep> steps = {
        {"an id without a key, as before", "5", "", 200},
        {"and again", "5", "", 200},
        {"the first upload with a key", "6", kKey, 200},
        {"later without the key", "6", "", 403},
        {"later with another key", "6", kOtherKey, 403},
        {"later with the key", "6", kKey, 200},
        {"an id with backups but no key is claimed by a key", "5", kOtherKey, 200},
        {"the claimed id without the key", "5", "", 403},
        {"the claimed id with the key it was claimed by", "5", kOtherKey, 200},
        {"the claimed id with the first id's key", "5", kKey, 403},
    };
    int refused = 0;
    for (const UploadStep& step : steps) {
        SCOPED_TRACE(step.name);
        auto answer = upload(client, step.userId, std::string("from ") + step.name, step.key);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, step.status) << answer->body;
        EXPECT_EQ(answer->body.find('\n'), answer->body.size() - 1) << "one line: " << answer->body;
        if (step.status == 403) ++refused;
    }
    // Refused uploads use up no version number. Id 5 has six uploads, two of them refused, and
    // lists 1 to 4 without a gap; id 6 has four, two refused, and lists 1 and 2.
    EXPECT_EQ(versionsOf(client, "5"), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(versionsOf(client, "6"), (std::vector<std::string>{"1", "2"}));
    auto newest = operatorGet(client, "/info/get?userId=6");
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->body, "from later with the key");
    auto metrics = client.Get("/metrics");
    ASSERT_TRUE(metrics);
    // The line breaks on both sides pin the whole line: without the last one, a count of 4 would
    // also match 40. The total is exact because this server was started for this test and took no
    // other uploads.
    EXPECT_NE(metrics->body.find("\nbrickmoor_uploads_refused_key_total " + std::to_string(refused) + "\n"),
              std::string::npos)
        << metrics->body;
    EXPECT_EQ(server->log().find(kKey), std::string::npos) << "the key is never logged";
}

// The owner's 3 uploads and the 30 refused ones make 33 in quick succession, more than the 30 a
// minute that one id is allowed. If refusals counted, some would turn into 429 and the owner's
// fourth upload would fail.
TEST_P(OwnedUploadsTest, UploadsWithoutTheKeyCannotWipeTheHistory) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    for (int i = 1; i <= 3; ++i) {
        auto stored = upload(client, "7", "own " + std::to_string(i), kKey);
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->status, 200);
    }
    const std::vector<std::string> before = versionsOf(client, "7");
    // Fixes the starting point, so that the comparison after the refusals cannot pass on two empty
    // lists.
    ASSERT_EQ(before, (std::vector<std::string>{"1", "2", "3"}));
    for (int i = 1; i <= 30; ++i) {
        auto refused = upload(client, "7", "wipe " + std::to_string(i));
        ASSERT_TRUE(refused);
        ASSERT_EQ(refused->status, 403) << i;
    }
    EXPECT_EQ(versionsOf(client, "7"), before);
    auto newest = operatorGet(client, "/info/get?userId=7");
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->body, "own 3");
    // The refused uploads took none of the owner's allowance.
    auto own = upload(client, "7", "own 4", kKey);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->status, 200);
}

INSTANTIATE_TEST_SUITE_P(Stores, OwnedUploadsTest,
                         ::testing::Values(StoreKind::SQLite, StoreKind::PostgreSQL), storeName);

}  // namespace
}  // namespace servertest
