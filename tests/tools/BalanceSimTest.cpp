// The balance simulator as its users run it: a short span with a fixed seed gives a complete milestone
// summary, the same one again for the same seed, a different one when --tables changes a table, and
// the CSV and plot files; wrong options are refused.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A few simulated minutes: long enough for level-ups, draws and stage steps.
constexpr const char* kShortSpan = "--hours 0.05";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test gets an emptied folder for the simulator's files and starts the real program through
// run(), judging it by exit code, standard output and the files left behind. The folder's name
// holds only the process id, so tests of one process reuse it in turn.
class BalanceSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("balancesim-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    struct Run {
        int exitCode = -1;
        std::string out;
    };
    // Runs the simulator with `args`; its standard error goes to a file of the test's folder.
    Run run(const std::string& args) const {
        // A shell runs this line. Standard error is kept out of `out`, so that can be compared
        // byte for byte with the summary file; stderr.txt holds only the latest run's messages.
        const std::string command =
            std::string(BRICKMOOR_BALANCESIM) + " " + args + " 2>" + (dir_ / "stderr.txt").string();
        Run result;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return result;
        std::array<char, 4096> buffer{};
        // Reads to the end of the output before pclose, so the simulator cannot block on a full
        // pipe while the test waits for it.
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
            result.out.append(buffer.data(), n);
        const int status = ::pclose(pipe);
        // A run ended by a signal gives -1, as does a failed popen, so neither can pass for one of
        // the expected codes 0, 1 and 2.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    fs::path dir_;
};

TEST_F(BalanceSimTest, TheSameSeedGivesTheSameSummaryAndAChangedTableAnother) {
    const fs::path first = dir_ / "first.json", second = dir_ / "second.json",
                   changed = dir_ / "changed.json";
    const Run a = run(std::string(kShortSpan) + " --seed 7 --summary " + first.string());
    ASSERT_EQ(a.exitCode, 0) << readFile(dir_ / "stderr.txt");
    EXPECT_EQ(a.out, readFile(first)) << "the summary printed is the one written";

    rapidjson::Document summary;
    summary.Parse(readFile(first).c_str());
    ASSERT_TRUE(summary.IsObject()) << readFile(first);
    const char* keys[] = {"firstLevelUp", "stage10",         "stage50",
                          "stage100",     "firstStageClear", "longestWaitWithoutUpgrade",
                          "firstDraw",    "firstGradeUp",    "firstDefeat"};
    for (const char* key : keys) {
        ASSERT_TRUE(summary.HasMember(key)) << key;
        // Null is accepted because a short run need not reach every milestone; only firstLevelUp
        // is required to be a number below.
        EXPECT_TRUE(summary[key].IsNull() || summary[key].IsInt()) << key;
    }
    // With every key found above, an equal count means the summary holds no others.
    EXPECT_EQ(summary.MemberCount(), std::size(keys));
    ASSERT_TRUE(summary["firstLevelUp"].IsInt()) << "the starting pistols earn a level-up within minutes";
    // 0.05 hours is 180 seconds, the whole simulated span.
    EXPECT_LE(summary["firstLevelUp"].GetInt(), 180);

    ASSERT_EQ(run(std::string(kShortSpan) + " --seed 7 --summary " + second.string()).exitCode, 0);
    EXPECT_EQ(readFile(first), readFile(second));

    // Enemies with a thousand times the hit points outlast the weapons: the stage no longer climbs.
    const fs::path tables = dir_ / "tables";
    fs::create_directories(tables);
    const std::string enemies = readFile(fs::path(BRICKMOOR_RESOURCES_DIR) / "data" / "enemy.txt");
    ASSERT_FALSE(enemies.empty());
    // "$&" stands for the matched text, so "life": 25 becomes "life": 25000.
    const std::string tougher = std::regex_replace(enemies, std::regex("\"life\": [0-9]+"), "$&000");
    // Guards the comparison at the end: if the pattern matched nothing, both runs would use the
    // same table.
    ASSERT_NE(tougher, enemies);
    std::ofstream(tables / "enemy.txt") << tougher;
    // The folder holds only enemy.txt and the run must still succeed, so --tables does not need a
    // full set of tables. The seed stays 7, which leaves the table as the only difference from the
    // first run.
    ASSERT_EQ(run(std::string(kShortSpan) + " --seed 7 --tables " + tables.string() + " --summary " +
                  changed.string())
                  .exitCode,
              0)
        << readFile(dir_ / "stderr.txt");
    EXPECT_NE(readFile(first), readFile(changed));
}

TEST_F(BalanceSimTest, WritesAMinuteByMinuteCsvAndAPlot) {
    const fs::path csv = dir_ / "run.csv", plot = dir_ / "run.png";
    ASSERT_EQ(
        run(std::string(kShortSpan) + " --strategy idle --csv " + csv.string() + " --plot " + plot.string())
            .exitCode,
        0)
        << readFile(dir_ / "stderr.txt");
    std::istringstream lines(readFile(csv));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line,
              "minute,gold,coin,ruby,stageGrade,stageLevel,weaponLevels,dps1,dps2,dps3,dps4,dps5,defeats");
    int rows = 0;
    while (std::getline(lines, line)) {
        // Searching backwards from position 0 tests for a prefix. The comma belongs to it, so row
        // 1 does not accept a line that starts with 10.
        EXPECT_EQ(line.rfind(std::to_string(rows) + ",", 0), 0u) << "row " << rows << ": " << line;
        ++rows;
    }
    // The span is 0.05 * 60 = 3 minutes, and the start counts as a row too: 0, 1, 2 and 3.
    EXPECT_EQ(rows, 4) << "minutes 0 to 3";
    const std::string png = readFile(plot);
    ASSERT_GT(png.size(), 8u);
    // A PNG signature is 8 bytes long, with the letters after a first byte that is not text.
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST_F(BalanceSimTest, RefusesWrongOptionsAndTableFolders) {
    // Exit code 2 stands for a wrong option: an unknown strategy, a span of zero, a negative seed,
    // a missing value or an unknown name. Table folders that cannot be used give 1 instead.
    EXPECT_EQ(run("--strategy greedy").exitCode, 2);
    EXPECT_EQ(run("--hours 0").exitCode, 2);
    EXPECT_EQ(run("--seed -3").exitCode, 2);
    EXPECT_EQ(run("--csv").exitCode, 2);
    EXPECT_EQ(run("--frobnicate").exitCode, 2);
    EXPECT_EQ(run("--tables " + (dir_ / "missing").string()).exitCode, 1);
    const fs::path broken = dir_ / "broken";
    fs::create_directories(broken);
    // The array and its object are left open, so the file exists but is not valid JSON.
    std::ofstream(broken / "ammo.txt") << "[{\"idx\": 1,";
    EXPECT_EQ(run(std::string(kShortSpan) + " --tables " + broken.string()).exitCode, 1)
        << "a table that does not parse stops the run";
    EXPECT_EQ(run("--help").exitCode, 0);
}

}  // namespace
