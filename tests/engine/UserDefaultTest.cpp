/*
 * Exercises the persistent settings store against a real SQLite file: round trips, defaults,
 * mismatched kinds, failed reads, damaged or unavailable files, and writers killed midway. The
 * tests share one process-wide store, reached through getInstance() and aimed at a file with
 * setDatabasePath(), so state left by one step is what the next step sees. Writing, reopening and
 * then reading is the usual path, because it shows what reached the disk. Tests that fork drop the
 * parent's store first, since an SQLite connection must not be carried into a child process.
 */
#include "engine/services/UserDefault.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "support/TestFolder.h"

namespace {

namespace fs = std::filesystem;

// Gives the process-wide store a folder and file of its own for the length of a test, so that
// values and side files from one test do not show up in another.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = MakeTestFolder("brickmoor-settings");
        path_ = (dir_ / "settings.sqlite").string();
        eng::UserDefault::setDatabasePath(path_);
    }
    // The store is pointed away from the file before the folder goes, so the singleton does not
    // keep this test's path while its database is being deleted.
    void TearDown() override {
        eng::UserDefault::setDatabasePath("");
        fs::remove_all(dir_);
    }
    eng::UserDefault* store() { return eng::UserDefault::getInstance(); }
    // Setting the same path again is how the tests make the following read come from the file. A
    // check made without it could pass on a value that had not been written out.
    void reopen() { eng::UserDefault::setDatabasePath(path_); }
    // Looks at the direct entries of the folder only. Searching backwards from position 0 can
    // match nowhere but at the start, so "settings.sqlite" is not counted for the prefix
    // "settings.sqlite.damaged-".
    int filesStartingWith(const std::string& prefix) const {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.path().filename().string().rfind(prefix, 0) == 0) ++count;
        }
        return count;
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(UserDefaultTest, ValuesOfEveryKindSurviveReopening) {
    const std::string longText(60000, 'x');
    // The explicit length keeps all four bytes: 'a', zero, 'b' and 0xff. Without it the string
    // would end at the zero byte and hold just "a", and the test would not cover embedded zeros or
    // bytes that are not UTF-8.
    const std::string binaryText("a\0b\xff", 4);
    ASSERT_TRUE(store()->setStringForKey("dt2", longText));
    ASSERT_TRUE(store()->setStringForKey("bytes", binaryText));
    ASSERT_TRUE(store()->setIntegerForKey("tmpId", -123456789));
    ASSERT_TRUE(store()->setFloatForKey("DATA_EFFECT", 0.3f));
    // Needs 41 bits for the whole part and 2 for the quarter, which a double holds exactly and a
    // float's 24 bits cannot. A detour through float would fail the exact comparison after
    // reopening.
    ASSERT_TRUE(store()->setDoubleForKey("big", 1234567890123.25));
    ASSERT_TRUE(store()->setBoolForKey("flag", true));
    ASSERT_TRUE(store()->setStringForKey("dt2", longText + "y"));  // overwrite

    reopen();
    EXPECT_TRUE(store()->isPersistent());
    EXPECT_EQ(store()->getStringForKey("dt2"), longText + "y");
    EXPECT_EQ(store()->getStringForKey("bytes"), binaryText);
    EXPECT_EQ(store()->getIntegerForKey("tmpId"), -123456789);
    EXPECT_EQ(store()->getFloatForKey("DATA_EFFECT", 1.0f), 0.3f);
    EXPECT_EQ(store()->getDoubleForKey("big"), 1234567890123.25);
    EXPECT_TRUE(store()->getBoolForKey("flag"));
}

TEST_F(UserDefaultTest, SeveralTextsInOneTransactionSurviveReopening) {
    ASSERT_TRUE(store()->setStringForKey("dt1", "old goods"));
    ASSERT_TRUE(store()->setStringsForKeys({{"dt1", "goods"}, {"dt2", "progress"}}));
    // The store is usable for single writes again once the batch has committed.
    ASSERT_TRUE(store()->setStringForKey("other", "w"));
    reopen();
    EXPECT_EQ(store()->getStringForKey("dt1"), "goods");
    EXPECT_EQ(store()->getStringForKey("dt2"), "progress");
    EXPECT_EQ(store()->getStringForKey("other"), "w");

    // Deletions ride in the same transaction; listing by prefix takes no pattern characters.
    ASSERT_TRUE(store()->setStringsForKeys({{"a%_.2", "x"}, {"a%_.1", "y"}, {"ab", "z"}}, {"dt1", "other"}));
    EXPECT_FALSE(store()->hasKey("dt1"));
    EXPECT_FALSE(store()->hasKey("other"));
    // Were the prefix used as an SQL LIKE pattern, '%' could match nothing and '_' the 'b', so
    // "ab" would be listed too. The keys also come back sorted, though "a%_.2" was written first.
    EXPECT_EQ(store()->getKeysWithPrefix("a%_"), (std::vector<std::string>{"a%_.1", "a%_.2"}));
}

TEST_F(UserDefaultTest, AbsentKeysGiveDefaultsAndDeletedKeysAreGone) {
    EXPECT_FALSE(store()->hasKey("tmpId"));
    EXPECT_EQ(store()->getStringForKey("dt1"), "");
    EXPECT_EQ(store()->getStringForKey("dt1", "none"), "none");
    EXPECT_EQ(store()->getIntegerForKey("tmpId", 7), 7);
    EXPECT_EQ(store()->getFloatForKey("DATA_BGM", 1.0f), 1.0f);
    EXPECT_EQ(store()->getDoubleForKey("d", 2.5), 2.5);
    EXPECT_TRUE(store()->getBoolForKey("b", true));

    // A stored zero must stay distinct from a missing key: the read below has a default of 7 and
    // still has to give 0.
    store()->setIntegerForKey("tmpId", 0);
    EXPECT_TRUE(store()->hasKey("tmpId"));
    EXPECT_EQ(store()->getIntegerForKey("tmpId", 7), 0);
    EXPECT_TRUE(store()->deleteValueForKey("tmpId"));
    reopen();
    EXPECT_FALSE(store()->hasKey("tmpId"));
}

TEST_F(UserDefaultTest, IntegersAreReadWithAllSixtyFourBits) {
    ASSERT_TRUE(store()->setInteger64ForKey("tmpId", 3000000000));
    // The smallest 64-bit value has no positive counterpart, so it catches any handling that
    // negates the number or passes it through a narrower type.
    ASSERT_TRUE(store()->setInteger64ForKey("min", std::numeric_limits<std::int64_t>::min()));
    reopen();
    EXPECT_EQ(store()->getInteger64ForKey("tmpId"), 3000000000);
    EXPECT_EQ(store()->getInteger64ForKey("min"), std::numeric_limits<std::int64_t>::min());
    // Too large for an int: the default, not a wrapped number.
    eng::LogCapture log;
    // Cut to 32 bits, 3000000000 would become 3000000000 - 4294967296 = -1294967296. The stored
    // value itself is intact, as the 64-bit read above shows.
    EXPECT_EQ(store()->getIntegerForKey("tmpId", 7), 7);
    EXPECT_TRUE(log.contains("tmpId")) << log.text();
}

TEST_F(UserDefaultTest, AValueOfAnotherKindReadsAsAbsentWithALoggedLine) {
    ASSERT_TRUE(store()->setStringForKey("text", "12abc"));
    ASSERT_TRUE(store()->setDoubleForKey("real", 2.5));
    ASSERT_TRUE(store()->setIntegerForKey("integer", 4));
    // One stored key read as one kind. The single conversion that counts as found is integer to
    // number, where 4 becomes 4.0; the real 2.5 is not truncated to an integer, and "12abc" is not
    // parsed for its leading digits.
    struct Case {
        const char* key;
        const char* readAs;
        bool found;
    };
    const Case cases[] = {
        {"text", "integer", false}, {"text", "number", false},  {"real", "integer", false},
        {"real", "text", false},    {"integer", "text", false}, {"integer", "number", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " read as " + c.readAs);
        // A fresh capture for each case, so a line logged for an earlier read of the same key
        // cannot satisfy the check below.
        eng::LogCapture log;
        const std::string readAs = c.readAs;
        bool found = false;
        if (readAs == "integer") {
            found = store()->readInteger64ForKey(c.key).status == eng::UserDefault::ReadStatus::Found;
            EXPECT_EQ(store()->getIntegerForKey(c.key, -1), -1);
            EXPECT_FALSE(store()->getBoolForKey(c.key, false));
        } else if (readAs == "number") {
            found = store()->readDoubleForKey(c.key).status == eng::UserDefault::ReadStatus::Found;
            // In the table the only number read that succeeds is that of the key "integer", which
            // holds 4; the text key has to fall back to 1.0.
            EXPECT_EQ(store()->getFloatForKey(c.key, 1.0f), found ? 4.0f : 1.0f);
        } else {
            found = store()->readStringForKey(c.key).status == eng::UserDefault::ReadStatus::Found;
            EXPECT_EQ(store()->getStringForKey(c.key, "fallback"), "fallback");
        }
        EXPECT_EQ(found, c.found);
        // Checks both directions: a mismatch must name the key in the log, and a successful read
        // must not.
        EXPECT_EQ(log.contains(c.key), !c.found) << log.text();
        EXPECT_TRUE(store()->hasKey(c.key));
    }
}

TEST_F(UserDefaultTest, AReadThatFailsIsToldFromAnAbsentKey) {
    const std::string progress(60000, 'p');  // spans overflow pages: reading it needs memory
    ASSERT_TRUE(store()->setStringForKey("dt2", progress));
    // Reopening drops the pages cached while writing, so the long value has to be fetched from the
    // file again.
    reopen();
    // Uses the store before memory is cut off, so that the failure falls on the read and not on
    // opening the database.
    ASSERT_TRUE(store()->isPersistent());
    eng::UserDefault::Read<std::string> read;
    {
        eng::LogCapture log;
        // SQLite runs out of memory for the moment of this read.
        const sqlite3_int64 previous = sqlite3_hard_heap_limit64(sqlite3_memory_used());
        // With the limit set to the bytes already in use, SQLite's further allocations fail. The
        // limit covers the whole process, so the old one is put back straight after this read,
        // before the other reads below.
        read = store()->readStringForKey("dt2");
        sqlite3_hard_heap_limit64(previous);
        EXPECT_TRUE(log.contains("dt2")) << log.text();
    }
    EXPECT_EQ(read.status, eng::UserDefault::ReadStatus::Failed);
    EXPECT_EQ(store()->readStringForKey("absent").status, eng::UserDefault::ReadStatus::Absent);
    // The same key reads in full once memory is back: a failed read must neither lose the value
    // nor leave the store unusable.
    const eng::UserDefault::Read<std::string> again = store()->readStringForKey("dt2");
    EXPECT_EQ(again.status, eng::UserDefault::ReadStatus::Found);
    EXPECT_EQ(again.value, progress);
}

TEST_F(UserDefaultTest, KeysAreDataNotSql) {
    // Pasted into a statement, this key would close the string literal and drop the table. The
    // second key shows that the table and its other rows survive.
    const std::string key = "x'); DROP TABLE data; --";
    store()->setStringForKey(key, "v");
    store()->setStringForKey("other", "w");
    reopen();
    EXPECT_EQ(store()->getStringForKey(key), "v");
    EXPECT_EQ(store()->getStringForKey("other"), "w");
}

TEST_F(UserDefaultTest, DamagedFileIsMovedAsideAndAFreshStoreWorks) {
    store()->setStringForKey("dt1", "old");
    eng::UserDefault::destroyInstance();
    // The write-ahead log and its shared-memory index go with the database, so that nothing left
    // from the old file can be applied to the bytes written in its place.
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(path_ + suffix);
    const std::string garbage(8192, '\x5a');
    // Passes for a database for 15 bytes only: the real header has a zero as its 16th byte, and
    // here that is 0x5a. The temporary stream closes at the end of the statement, so the bytes are
    // on file before the store opens it.
    std::ofstream(path_, std::ios::binary) << "SQLite format 3" << garbage;

    testing::internal::CaptureStderr();
    EXPECT_FALSE(store()->hasKey("dt1"));
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(path_), std::string::npos) << message;
    EXPECT_TRUE(store()->isPersistent());
    EXPECT_TRUE(store()->setStringForKey("dt1", "new"));
    reopen();
    EXPECT_EQ(store()->getStringForKey("dt1"), "new");

    // The damaged bytes are kept beside the new database.
    ASSERT_EQ(filesStartingWith("settings.sqlite.damaged-"), 1);
    for (const auto& entry : fs::directory_iterator(dir_)) {
        if (entry.path().filename().string().rfind("settings.sqlite.damaged-", 0) == 0) {
            // 15 header characters plus 8192 filler bytes make 8207: the file was moved whole, not
            // cut short or rewritten.
            EXPECT_EQ(fs::file_size(entry.path()), 15 + garbage.size());
        }
    }
}

TEST_F(UserDefaultTest, UnopenablePathFallsBackToMemory) {
    // A regular file where the database's folder should be: no database can be made there.
    std::ofstream(dir_ / "blocked") << "x";
    eng::UserDefault::setDatabasePath((dir_ / "blocked" / "settings.sqlite").string());
    testing::internal::CaptureStderr();
    // The write still reports success, because callers are meant to go on working without a file;
    // isPersistent() is what tells the two states apart.
    EXPECT_TRUE(store()->setIntegerForKey("k", 5));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(store()->isPersistent());
    EXPECT_EQ(store()->getIntegerForKey("k"), 5);
}

// A healthy file that cannot be opened for a while is never moved aside: the run keeps its values
// in memory and the next opening finds the player's file as it was.
class UserDefaultUnavailableTest : public UserDefaultTest {
protected:
    // Leaves a healthy file behind and no open store, so the next getInstance() in a test is the
    // opening that gets obstructed. It also means that no connection is open when the tests fork.
    void SetUp() override {
        UserDefaultTest::SetUp();
        ASSERT_TRUE(store()->setStringForKey("dt2", "the player's progress"));
        eng::UserDefault::destroyInstance();
    }
    // While the store runs in memory: it says why and keeps this run's values. Static: the child
    // without free descriptors makes no virtual calls (the sanitizers' type checks need a descriptor).
    static void expectMemoryStoreFor(const eng::LogCapture& log, const std::string& path) {
        eng::UserDefault* store = eng::UserDefault::getInstance();
        EXPECT_FALSE(store->isPersistent());
        EXPECT_TRUE(log.contains(path)) << log.text();
        EXPECT_TRUE(log.contains("tried again at the next start")) << log.text();
        EXPECT_TRUE(store->setStringForKey("dt2", "a new player's progress"));
        EXPECT_EQ(store->getStringForKey("dt2"), "a new player's progress");
    }
    // To be called once the obstacle is gone. It expects the text written in SetUp, not the one
    // set while in memory, so values of the fallback run must not reach the file.
    void expectFileKept() {
        reopen();
        EXPECT_TRUE(store()->isPersistent());
        EXPECT_EQ(store()->getStringForKey("dt2"), "the player's progress");
        EXPECT_EQ(filesStartingWith("settings.sqlite.damaged-"), 0);
    }
};

TEST_F(UserDefaultUnavailableTest, AFileLockedByAnotherProcessIsLeftAndOpenedAtTheNextStart) {
    // The pipes make a handshake: through the first the child reports that it holds the lock,
    // through the second the parent tells it to let go. No timing is guessed.
    int locked[2];
    int release[2];
    ASSERT_EQ(::pipe(locked), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Another program holding the file under an exclusive lock for longer than the busy wait.
        sqlite3* db = nullptr;
        // The child opens its own connection instead of using the store, and the uncommitted
        // insert keeps a write transaction open for as long as it waits.
        const bool held = sqlite3_open(path_.c_str(), &db) == SQLITE_OK &&
                          sqlite3_exec(db,
                                       "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                                       "INSERT OR REPLACE INTO data(key, value) VALUES('other', 1)",
                                       nullptr, nullptr, nullptr) == SQLITE_OK;
        const char report = held ? 'y' : 'n';
        char done = 0;
        // Reports failure as well as success, so the parent is not left waiting for an answer,
        // then blocks until released. _exit() keeps the forked copy from running the test
        // program's own cleanup.
        if (::write(locked[1], &report, 1) != 1 || ::read(release[0], &done, 1) != 1) ::_exit(1);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ::_exit(0);
    }
    char report = 0;
    ASSERT_EQ(::read(locked[0], &report, 1), 1);
    ASSERT_EQ(report, 'y') << "the other process could not take the lock";
    {
        eng::LogCapture log;
        expectMemoryStoreFor(log, path_);
    }
    ASSERT_EQ(::write(release[1], "x", 1), 1);
    int status = 0;
    // Waiting for the child to end, and not just sending the release byte, ensures that its lock
    // is gone before the file is opened again.
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {locked[0], locked[1], release[0], release[1]})
        ::close(fd);
    expectFileKept();
}

TEST_F(UserDefaultUnavailableTest, AFileOpenedWithoutFreeDescriptorsIsLeftAsItIs) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No descriptor above the ones open now: SQLite cannot open the file.
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        // dup() returns the lowest free number, and the limit is one above the highest number
        // allowed. If 8 was the lowest free, a limit of 8 rules out 8 and up. Lowering it in a
        // child leaves the test process unaffected.
        limit.rlim_cur = static_cast<rlim_t>(lowestFree);
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(2);
        eng::LogCapture log;
        expectMemoryStoreFor(log, path_);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code means something only after a normal exit. Here 2 says that the limit could not
    // be set and 1 that an expectation failed in the child.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the store in the child did not fall back to memory as expected";
    expectFileKept();
}

TEST_F(UserDefaultTest, AFolderWhereTheFileShouldBeIsLeftAlone) {
    eng::UserDefault::destroyInstance();
    fs::create_directories(path_);
    // A file inside makes the folder worth keeping: treating the path as a damaged database and
    // moving or deleting it would lose the picture.
    std::ofstream(fs::path(path_) / "photo.png") << "keep me";
    eng::LogCapture log;
    EXPECT_TRUE(store()->setStringForKey("k", "v"));
    EXPECT_FALSE(store()->isPersistent());
    EXPECT_TRUE(fs::is_directory(path_));
    EXPECT_TRUE(fs::exists(fs::path(path_) / "photo.png"));
    EXPECT_EQ(filesStartingWith("settings.sqlite.damaged-"), 0);
    eng::UserDefault::destroyInstance();
    fs::remove_all(path_);
}

// The value a writer stores for round n of a key: long, and self-checking, so a torn write shows.
std::string valueFor(int key, long round) {
    // The text depends on key and round alone, so the parent can rebuild what the child wrote.
    // Seeds do not collide for the four keys: round 2 of key 1 gives 263, round 2 of key 2 gives
    // 264. Lengths run from 20000 to 39999 bytes, enough to span several database pages.
    std::string text = std::to_string(round) + ":";
    std::mt19937 fill(static_cast<unsigned>(round * 131 + key));
    const size_t length = 20000 + fill() % 20000;
    while (text.size() < length)
        text.push_back(static_cast<char>('a' + fill() % 26));
    return text;
}

// Returns the round the value was written in, or -1 when it is not a whole value of any round.
long roundOf(int key, const std::string& value) {
    const size_t colon = value.find(':');
    if (colon == std::string::npos) return -1;
    const long round = std::stol(value.substr(0, colon));
    // Rebuilds the whole value from the round in its prefix and compares. A text that starts as
    // round 7 but continues with bytes of round 8 therefore gives -1.
    return valueFor(key, round) == value ? round : -1;
}

TEST_F(UserDefaultTest, KilledWriterNeverLeavesATornValue) {
    constexpr int kKeys = 4;
    // -1 stands for a key not yet seen in the file; it lies below round 0, so the first value
    // found passes the comparisons.
    long lastSeen[kKeys] = {-1, -1, -1, -1};
    int lastRoundKey[kKeys] = {-1, -1, -1, -1};
    long nextRound = 0;
    std::mt19937 random(12345);
    eng::UserDefault::destroyInstance();

    for (int kill = 0; kill < 6; ++kill) {
        const long firstRound = nextRound;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            eng::UserDefault::setDatabasePath(path_);
            for (long round = firstRound;; ++round) {
                // The text is written before its round number, in separate writes. A kill between
                // the two leaves, say, text 5 beside number 4, which the parent accepts; number 5
                // beside text 4 would mean that a committed write was lost.
                for (int key = 0; key < kKeys; ++key) {
                    eng::UserDefault::getInstance()->setStringForKey("key" + std::to_string(key),
                                                                     valueFor(key, round));
                    eng::UserDefault::getInstance()->setIntegerForKey("round" + std::to_string(key),
                                                                      static_cast<int>(round));
                }
            }
        }
        // Waits 20 to 79 milliseconds, so that the kills land at different points of the writing.
        // SIGKILL cannot be caught, which leaves the child no chance to finish or close anything.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 60));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child's loop has no end, so anything but death by signal means that the writer
        // itself broke down.
        ASSERT_TRUE(WIFSIGNALED(status));

        reopen();
        for (int key = 0; key < kKeys; ++key) {
            const std::string name = "key" + std::to_string(key);
            // A kill may come before the first commit of a key, which is fine until the key has
            // been seen once; from then on its absence is a loss.
            if (!store()->hasKey(name)) {
                EXPECT_EQ(lastSeen[key], -1) << "a committed value went missing";
                continue;
            }
            const long round = roundOf(key, store()->getStringForKey(name));
            ASSERT_GE(round, 0) << "torn value under " << name;
            // Committed values never go back, and each round number was committed after its text.
            EXPECT_GE(round, lastSeen[key]);
            const int roundKey = store()->getIntegerForKey("round" + std::to_string(key), -1);
            EXPECT_LE(roundKey, round);
            EXPECT_GE(roundKey, lastRoundKey[key]);
            lastSeen[key] = round;
            lastRoundKey[key] = roundKey;
            // Keys can be a round apart when the writer dies. Starting above the highest round
            // found, for example at 42 after 41 and 40, keeps rounds rising over all the kills,
            // which the comparisons with the last round rely on.
            nextRound = std::max(nextRound, round + 1);
        }
        // Closes the parent's store before the next fork and before the next child starts writing
        // to the file.
        eng::UserDefault::destroyInstance();
    }
    // Without this the test could pass with nothing checked, since absent keys are skipped above.
    EXPECT_GT(nextRound, 0) << "the writer never committed anything";
}

}  // namespace
