#include "app/LaunchOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

LaunchOptions::Parse parse(std::vector<std::string> args, LaunchOptions& options, std::string& error) {
    args.insert(args.begin(), "brickmoor");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    return LaunchOptions::parse(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(LaunchOptionsTest, ReadsEveryOption) {
    LaunchOptions options;
    std::string error;
    ASSERT_EQ(parse({"--headless", "--frames", "30", "--screenshot", "a.png", "--script", "s.txt", "--size",
                     "300x500", "--resources", "/r", "--data-dir", "/d", "--language", "ko", "--seed",
                     "4294967295"},
                    options, error),
              LaunchOptions::Parse::Run)
        << error;
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.frames, 30);
    EXPECT_EQ(options.screenshot, "a.png");
    EXPECT_EQ(options.script, "s.txt");
    EXPECT_EQ(options.width, 300);
    EXPECT_EQ(options.height, 500);
    EXPECT_EQ(options.resourceRoot, "/r");
    EXPECT_EQ(options.dataDir, "/d");
    EXPECT_EQ(options.language, "ko");
    EXPECT_EQ(options.seed, 4294967295u);
    EXPECT_TRUE(options.runsHeadless());
}

TEST(LaunchOptionsTest, RejectsWhatItCannotUse) {
    const std::vector<std::vector<std::string>> cases = {
        {"--frames", "x"},   {"--frames", "-1"},        {"--frames"},       {"--size", "300"},
        {"--size", "0x10"},  {"--size", "30x40junk"},   {"--seed", "-5"},   {"--seed", "4294967296"},
        {"--language", "x"}, {"--language", "klingon"}, {"--unknown", "1"}, {"stray"},
    };
    for (const auto& args : cases) {
        LaunchOptions options;
        std::string error;
        EXPECT_EQ(parse(args, options, error), LaunchOptions::Parse::Error) << args.front();
        EXPECT_FALSE(error.empty()) << args.front();
    }
    LaunchOptions options;
    std::string error;
    EXPECT_EQ(parse({"--frames", "3", "--help"}, options, error), LaunchOptions::Parse::Help);
}

TEST(LaunchOptionsTest, AScriptRunsHeadless) {
    LaunchOptions options;
    options.script = "steps.txt";
    EXPECT_TRUE(options.runsHeadless());
}

}  // namespace
