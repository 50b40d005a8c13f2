/*
 * Checks how the file utility resolves names, reads whole files and prepares its writable folder,
 * using a small temporary tree. The utility is one shared instance, so the fixture points its
 * resource root at that tree before each test and puts the old root back afterwards. The last test
 * runs without the fixture and depends on that restoring to see the default root.
 */
#include "engine/services/FileUtils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        root_ = fs::temp_directory_path() / ("brickmoor-files-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "data");
        // Nine text characters, a zero byte and 0xff make 11 bytes. The explicit length keeps what
        // follows the zero, and the temporary stream closes at the end of the statement, so the
        // file is complete before a test reads it.
        std::ofstream(root_ / "data" / "string.txt", std::ios::binary)
            << std::string("[{\"k\":1}]\0\xff", 11);
        previousRoot_ = files()->getResourceRoot();
        files()->setResourceRoot(root_.string());
    }
    void TearDown() override {
        files()->setResourceRoot(previousRoot_);
        fs::remove_all(root_);
    }
    static eng::FileUtils* files() { return eng::FileUtils::getInstance(); }

    fs::path root_;
    std::string previousRoot_;
};

TEST_F(FileUtilsTest, RelativeNamesResolveAgainstTheResourceRoot) {
    EXPECT_EQ(files()->fullPathForFilename("data/string.txt"), (root_ / "data" / "string.txt").string());
    EXPECT_EQ(files()->fullPathForFilename("/abs/file.txt"), "/abs/file.txt");
    EXPECT_TRUE(files()->isFileExist("data/string.txt"));
    EXPECT_TRUE(files()->isDirectoryExist("data"));
    // A folder does not count as a file, and neither does an empty name.
    EXPECT_FALSE(files()->isFileExist("data"));
    EXPECT_FALSE(files()->isFileExist("data/ammo.txt"));
    EXPECT_FALSE(files()->isFileExist(""));
}

TEST_F(FileUtilsTest, WholeFilesReadAsTextOrBytesAndMissingOnesAsEmpty) {
    EXPECT_EQ(files()->getStringFromFile("data/string.txt"), std::string("[{\"k\":1}]\0\xff", 11));
    EXPECT_EQ(files()->getDataFromFile("data/string.txt").size(), 11u);
    EXPECT_EQ(files()->getStringFromFile("data/missing.txt"), "");
    // Reading a folder gives empty data, just as a missing file does.
    EXPECT_TRUE(files()->getDataFromFile("data").empty());
}

TEST_F(FileUtilsTest, WritablePathIsCreatedAndEndsInASlash) {
    const fs::path writable = root_ / "user" / "data";
    files()->setWritablePath(writable.string());
    EXPECT_EQ(files()->getWritablePath(), writable.string() + "/");
    EXPECT_TRUE(fs::is_directory(writable));
}

TEST(FileUtilsDefaultTest, DefaultResourceRootIsTheBuildTreesResources) {
    // Tests run from build/tests/, so the default root is build/Resources, the folder the build fills.
    EXPECT_EQ(fs::weakly_canonical(eng::FileUtils::getInstance()->getResourceRoot()),
              fs::weakly_canonical(BRICKMOOR_RESOURCES_DIR));
}

}  // namespace
