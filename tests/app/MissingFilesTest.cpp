// The program started on application files of which one is missing or damaged: instead of a battle it
// shows the default popup naming the file, and its OK ends the program cleanly.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

#include "app/ChildProcess.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A file that cannot be opened yields an empty string, not an error, so callers have to check what
// they got.
std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream closes at the end of the statement, so the text is written out before the
// next read or program start.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::trunc) << text;
}

// Renames one frame of the sprite sheet, so that the sheet no longer holds a frame of that name.
void dropFrame(const fs::path& sheet, const std::string& frame) {
    std::string text = readFile(sheet);
    // The tags are part of the search, so bar.png cannot match inside a longer frame name.
    const std::string key = "<key>" + frame + "</key>";
    const auto at = text.find(key);
    // A fatal assertion needs a void function and leaves only this helper, not the test that
    // called it.
    ASSERT_NE(at, std::string::npos) << frame;
    // Only the name changes, to gone_bar.png for example; the frame's data stays, so the sheet
    // remains well formed.
    text.replace(at, key.size(), "<key>gone_" + frame + "</key>");
    writeFile(sheet, text);
}

class MissingFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep runs in parallel from sharing a folder.
        dir_ = fs::temp_directory_path() / ("brickmoor-missing-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        // The state is dumped before the tap, while the popup is still up. The 30 frames after the
        // tap are there to show whether the program really ended.
        writeFile(dir_ / "steps.txt", "frames 2\nstate state.json\ntap-node Ok\nframes 30\n");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A fresh copy of the application files for one run.
    fs::path copyResources(const std::string& name) {
        // Damage is done to this copy, so the source files stay intact and cases cannot affect
        // each other's resources.
        const fs::path root = dir_ / name;
        fs::create_directories(root);
        for (const char* folder : {"data", "fonts", "res", "sound"})
            fs::copy(fs::path(BRICKMOOR_RESOURCES_DIR) / folder, root / folder, fs::copy_options::recursive);
        return root;
    }

    fs::path dir_;
};

TEST_F(MissingFilesTest, AMissingOrDamagedFileIsNamedInThePopupWhoseOkEndsTheProgram) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& root)> damage;
        std::string title, text;
    };
    // Three kinds of damage with three wordings: a frame gone from its sheet names both frame and
    // sheet, a deleted file is "Missing", and a file with unusable content is "Not Readable".
    const Case cases[] = {
        {"frame", [](const fs::path& root) { dropFrame(root / "res/ui.plist", "bar.png"); },
         "[bar.png] File Error", "[bar.png] is Missing in [res/ui.plist]"},
        {"star", [](const fs::path& root) { dropFrame(root / "res/ui.plist", "star.png"); },
         "[star.png] File Error", "[star.png] is Missing in [res/ui.plist]"},
        {"font", [](const fs::path& root) { fs::remove(root / "fonts/SeoulNamsanB.ttf"); },
         "[fonts/SeoulNamsanB.ttf] File Error", "[fonts/SeoulNamsanB.ttf] is Missing"},
        {"sound", [](const fs::path& root) { writeFile(root / "sound/weapon_pistol.mp3", "not a sound"); },
         "[sound/weapon_pistol.mp3] File Error", "[sound/weapon_pistol.mp3] is Not Readable"},
        {"particle", [](const fs::path& root) { fs::remove(root / "res/particle/ammo_3_tail.plist"); },
         "[res/particle/ammo_3_tail.plist] File Error", "[res/particle/ammo_3_tail.plist] is Missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = copyResources(c.name);
        c.damage(root);
        ChildProcess::Setup setup;
        // The script and data folder are relative to workingDir below, which is also where
        // state.json lands. The cases share that data folder; only the resources differ.
        setup.args = {BRICKMOOR_PROGRAM, "--data-dir", "data", "--resources", root.string(), "--script",
                      "steps.txt",       "--seed",     "1"};
        setup.workingDir = dir_.string();
        const ProgramRun result = runProgram(setup, 60s);
        EXPECT_EQ(result.exitCode, 0) << result.errors;

        rapidjson::Document state;
        state.Parse(readFile(dir_ / "state.json").c_str());
        // Stops here if no dump was written: the empty text parses to no object, and the member
        // lookups below need one.
        ASSERT_TRUE(state.IsObject()) << result.errors;
        ASSERT_TRUE(state["defaultPopup"].IsObject());
        EXPECT_EQ(state["defaultPopup"]["title"].GetString(), c.title);
        EXPECT_EQ(state["defaultPopup"]["text"].GetString(), c.text);
        EXPECT_EQ(state["slots"].Size(), 0u) << "nothing of the battle is built";
        EXPECT_NEAR(state["seconds"].GetDouble(), 0, 1e-9) << "the battle never runs";

        // The OK ends the program: the frames after it are never run.
        std::smatch frames;
        ASSERT_TRUE(std::regex_search(result.errors, frames, std::regex("brickmoor: (\\d+) frames headless")))
            << result.errors;
        // The script asks for 2 + 30 = 32 frames, so a count under 30 means the tap cut the run
        // short.
        EXPECT_LT(std::stoi(frames[1]), 30);
        // Otherwise a later case that wrote no dump would be judged by this one's.
        fs::remove(dir_ / "state.json");
    }
}

}  // namespace
