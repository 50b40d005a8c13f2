// Nothing acknowledged is ever lost: the server killed under concurrent load keeps every upload it
// answered 200, and two servers on one PostgreSQL database number each player's versions as one.
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "server/ServerTestSupport.h"

namespace servertest {
namespace {

using namespace std::chrono_literals;

// A backup text unique to (writer, sequence), of a few kilobytes that vary in size.
std::string backupText(int writer, int sequence) {
    std::string text = "writer " + std::to_string(writer) + " upload " + std::to_string(sequence) + " ";
    // The size runs from 2000 to 19999 bytes: writer 0 with sequence 1 gives 104729 % 18000 =
    // 14729, so 16729 bytes.
    const std::size_t size = 2000 + static_cast<std::size_t>((writer * 7919 + sequence * 104729) % 18000);
    // Each letter lies five places after the one before it, since 31 % 26 is 5, so a lost or
    // swapped byte shows in the comparison.
    while (text.size() < size)
        text += static_cast<char>('A' + (text.size() * 31 + sequence) % 26);
    return text;
}

using DurabilityTest = StoreFixture;

TEST_P(DurabilityTest, EveryAcknowledgedUploadSurvivesSigkillUnderLoad) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    constexpr int kWriters = 16;
    std::mutex mutex;
    // Written by the writer threads under the mutex, and read without it only after they are
    // joined.
    std::map<std::string, std::string> acknowledged;  // userId -> data
    std::atomic<bool> stop{false};
    std::atomic<int> acks{0};
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.emplace_back([&, writer] {
            httplib::Client client = clientOf(*server);
            // The cap of 2000 stays below the 100000 between two writers' ids, so no two threads
            // share an id: writer 3 with sequence 7 uses 300007.
            for (int sequence = 0; !stop && sequence < 2000; ++sequence) {
                // One id per upload, so the per-id limit never refuses one.
                const std::string userId = std::to_string(writer * 100000 + sequence);
                const std::string data = backupText(writer, sequence);
                auto answer = upload(client, userId, data);
                // Without an answer the upload may or may not have been stored, so the test
                // expects nothing of it.
                if (!answer) continue;
                if (answer->status == 200) {
                    std::lock_guard lock(mutex);
                    acknowledged[userId] = data;
                    ++acks;
                }
            }
        });
    }
    // The kill comes after 300 acknowledgements or five seconds. The writers could send 32000
    // uploads, so at 300 they are still busy.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (acks < 300 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    // The kill comes before the stop flag so that it hits uploads still in flight; the other way
    // round, the writers could finish first.
    server->kill();
    stop = true;
    for (std::thread& writer : writers)
        writer.join();
    // The floor is lower than the 300 waited for, so a slow machine that ran into the deadline can
    // still pass, but an almost empty map cannot.
    ASSERT_GE(acknowledged.size(), 100u) << "too little load reached the server before the kill";

    // This start must open the store the killed server left behind, or each read below would find
    // nothing.
    auto restarted = startServer();
    ASSERT_NE(restarted, nullptr);
    httplib::Client client = clientOf(*restarted);
    int lost = 0;
    for (const auto& [userId, data] : acknowledged) {
        auto stored = operatorGet(client, "/info/get?userId=" + userId);
        ASSERT_TRUE(stored);
        // A missing upload and an altered one both count as lost, and the loop goes on so that the
        // failure tells how many there were.
        if (stored->status != 200 || stored->body != data) ++lost;
    }
    EXPECT_EQ(lost, 0) << "of " << acknowledged.size() << " acknowledged uploads";
}

INSTANTIATE_TEST_SUITE_P(Stores, DurabilityTest, ::testing::Values(StoreKind::SQLite, StoreKind::PostgreSQL),
                         storeName);

class TwoInstancesTest : public StoreFixture {};

TEST_P(TwoInstancesTest, ShareOnePostgresqlDatabaseWithoutLosingOrReorderingVersions) {
    // Both start at once: creating the schema must be safe side by side.
    auto first = launchServer({"--history", "100"});
    auto second = launchServer({"--history", "100"});
    ASSERT_TRUE(first->waitUntilListening()) << first->log();
    ASSERT_TRUE(second->waitUntilListening()) << second->log();

    constexpr int kIds = 6;
    constexpr int kWritersPerInstance = 4;
    constexpr int kUploadsPerWriter = 12;  // 8 writers x 12 over 6 ids: 16 per id, under the limit
    // One acknowledged upload: who sent it and in which turn, what it held, and the version number
    // the server gave it.
    struct Ack {
        int writer;
        int sequence;
        std::string data;
        long version;
    };
    std::mutex mutex;
    std::map<std::string, std::vector<Ack>> acks;  // userId -> acknowledged uploads
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 2 * kWritersPerInstance; ++writer) {
        // Even writers use the first server and odd ones the second, four each.
        const ServerProcess& target = writer % 2 == 0 ? *first : *second;
        writers.emplace_back([&, writer] {
            httplib::Client client = clientOf(target);
            for (int sequence = 0; sequence < kUploadsPerWriter; ++sequence) {
                // Twelve turns take a writer through the six ids twice, so writers of both servers
                // meet on each id. Writer 0 uploads to 700 at sequences 0 and 6.
                const std::string userId = std::to_string(700 + (writer + sequence) % kIds);
                const std::string data = backupText(writer, sequence);
                auto answer = upload(client, userId, data);
                if (!answer || answer->status != 200) {
                    ++failures;
                    continue;
                }
                std::lock_guard lock(mutex);
                // The answer is read as seven characters followed by the version number.
                acks[userId].push_back({writer, sequence, data, std::stol(answer->body.substr(7))});
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(failures, 0);

    httplib::Client readFirst = clientOf(*first);
    httplib::Client readSecond = clientOf(*second);
    for (auto& [userId, list] : acks) {
        SCOPED_TRACE("userId " + userId);
        // Versions are 1..n, each handed out once.
        std::map<long, const Ack*> byVersion;
        // An emplace that inserts nothing means that two uploads were given the same version. The
        // pointers stay valid because the list no longer changes.
        for (const Ack& ack : list)
            EXPECT_TRUE(byVersion.emplace(ack.version, &ack).second) << ack.version;
        ASSERT_EQ(byVersion.size(), list.size());
        EXPECT_EQ(byVersion.begin()->first, 1);
        // Distinct numbers, as many as there are uploads, with lowest 1 and highest n, leave no
        // room for a gap.
        EXPECT_EQ(byVersion.rbegin()->first, static_cast<long>(list.size()));
        // One writer's later upload always has the later version.
        for (const Ack& ack : list) {
            // Only uploads of the same writer are compared: it waits for each answer before
            // sending the next, while the order between writers is open.
            for (const Ack& later : list) {
                if (later.writer == ack.writer && later.sequence > ack.sequence) {
                    EXPECT_GT(later.version, ack.version);
                }
            }
        }
        // Each version holds exactly what was acknowledged for it, read through either instance.
        for (const auto& [version, ack] : byVersion) {
            // The reader is picked by version, not by the server that took the upload, so a server
            // may have to return what the other one stored.
            httplib::Client& via = version % 2 == 0 ? readFirst : readSecond;
            auto stored =
                operatorGet(via, "/info/get?userId=" + userId + "&version=" + std::to_string(version));
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->status, 200);
            EXPECT_EQ(stored->body, ack->data) << "version " << version;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, TwoInstancesTest, ::testing::Values(StoreKind::PostgreSQL), storeName);

}  // namespace
}  // namespace servertest
