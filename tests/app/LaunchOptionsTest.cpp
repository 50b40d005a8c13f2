/*
 * Checks how command-line arguments turn into a LaunchOptions value: the fields each option sets,
 * the defaults, the input that is refused with its exact message, and the usage text. Parsing
 * tests pass a braced list to the parse helper, which builds argc and argv and forwards them to
 * LaunchOptions::parse. They then look at the returned Parse value and at the options or the error
 * filled in through the references. No fixture is involved; the tests keep their options and error
 * strings as locals.
 */
#include "app/LaunchOptions.h"

#include "config/BuildSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Takes the arguments by value because argv needs writable strings that outlive the call to the
// parser. They die when this returns, so options must hold copies, not pointers into them.
LaunchOptions::Parse parse(std::vector<std::string> args, LaunchOptions& options, std::string& error) {
    // Fills the program-name place, argv[0], so {"--frames", "30"} arrives with a count of 3. It
    // has to happen before the pointers are collected, since inserting moves the strings.
    args.insert(args.begin(), "brickmoor");
    std::vector<char*> argv;
    // By reference: pointers into a loop copy would dangle after each pass.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    return LaunchOptions::parse(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(LaunchOptionsTest, ReadsEveryOption) {
    LaunchOptions options;
    std::string error;
    ASSERT_EQ(parse({"--headless",   "--demo",
                     "--frames",     "30",
                     "--screenshot", "a.png",
                     "--size",       "300x500",
                     "--resources",  "/r",
                     "--data-dir",   "/d",
                     "--server",     "https://play.example:8470//",
                     "--language",   "ko",
                     "--seed",       "4294967295",
                     "--renderer",   "software",
                     "--stats"},
                    options, error),
              LaunchOptions::Parse::Run)
        << error;
    EXPECT_TRUE(options.headless);
    EXPECT_TRUE(options.demo);
    EXPECT_FALSE(options.window);
    // Both trailing slashes of the argument are gone from the stored URL.
    EXPECT_EQ(options.serverUrl, "https://play.example:8470");
    EXPECT_EQ(options.frames, 30);
    EXPECT_EQ(options.screenshot, "a.png");
    EXPECT_EQ(options.width, 300);
    EXPECT_EQ(options.height, 500);
    EXPECT_EQ(options.resourceRoot, "/r");
    EXPECT_EQ(options.dataDir, "/d");
    EXPECT_EQ(options.language, "ko");
    // The top of the accepted range; 4294967296, one more, is among the refused cases below.
    EXPECT_EQ(options.seed, 4294967295u);
    EXPECT_EQ(options.renderer, eng::RendererChoice::Software);
    EXPECT_TRUE(options.stats);
    EXPECT_TRUE(options.runsHeadless());
}

TEST(LaunchOptionsTest, DefaultsLeaveTheChoicesToTheProgram) {
    LaunchOptions options;
    std::string error;
    ASSERT_EQ(parse({}, options, error), LaunchOptions::Parse::Run);
    // An empty optional keeps "no --frames given" apart from any number.
    EXPECT_EQ(options.frames, std::nullopt);
    EXPECT_EQ(options.renderer, eng::RendererChoice::Auto);
    EXPECT_FALSE(options.stats);
    EXPECT_EQ(options.serverUrl, config::kServerUrl);
    EXPECT_FALSE(options.window || options.headless || options.demo);
}

TEST(LaunchOptionsTest, RejectsWhatItCannotUseSayingWhy) {
    // Each row pairs arguments with the whole expected message. Several sit just past a limit: 0
    // frames, a side of 8193, a seed of -5. "0x10" is a width of 0 by a height of 10, so it fails
    // on the range.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--frames", "x"}, "--frames wants a whole number from 1 to 10000000, got x"},
        {{"--frames", "0"}, "--frames wants a whole number from 1 to 10000000, got 0"},
        {{"--frames"}, "--frames needs a value (N)"},
        {{"--size", "300"}, "--size wants WxH with sides from 1 to 8192, got 300"},
        {{"--size", "0x10"}, "--size wants WxH with sides from 1 to 8192, got 0x10"},
        {{"--size", "30x40junk"}, "--size wants WxH with sides from 1 to 8192, got 30x40junk"},
        {{"--size", "99999999999x10"}, "--size wants WxH with sides from 1 to 8192, got 99999999999x10"},
        {{"--size", "8193x10"}, "--size wants WxH with sides from 1 to 8192, got 8193x10"},
        {{"--seed", "-5"}, "--seed wants a whole number from 0 to 4294967295, got -5"},
        {{"--seed", "4294967296"}, "--seed wants a whole number from 0 to 4294967295, got 4294967296"},
        {{"--language", "klingon"}, "--language wants an ISO 639 code such as ko or en, got klingon"},
        {{"--server", "ftp://host"}, "--server wants an http:// or https:// URL with a host, got ftp://host"},
        {{"--server", "http://"}, "--server wants an http:// or https:// URL with a host, got http://"},
        {{"--server", "http://a b"}, "--server wants an http:// or https:// URL with a host, got http://a b"},
        {{"--renderer", "vulkan"}, "--renderer wants auto, gl or software, got vulkan"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"--bogus", "1"}, "unknown option --bogus"},
        {{"stray"}, "unexpected argument stray"},
        {{"--window", "--headless"}, "--window and --headless cannot be combined"},
        {{"--window", "--script", "s.txt"}, "--script runs headless, so it cannot be combined with --window"},
        {{"--script", "s.txt", "--frames", "5"},
         "--script steps its own frames, so it cannot be combined with --frames"},
    };
    for (const auto& [args, message] : cases) {
        // Fresh for each row, so a --window set by one row cannot clash with the --script of a
        // later one.
        LaunchOptions options;
        std::string error;
        // front() labels a failure with the row's first argument, so a row needs at least one.
        EXPECT_EQ(parse(args, options, error), LaunchOptions::Parse::Error) << args.front();
        EXPECT_EQ(error, message);
    }
    LaunchOptions options;
    std::string error;
    // Help and version requests win over the ordinary options before them. Only the result is
    // checked here, so sharing one options object does no harm.
    EXPECT_EQ(parse({"--frames", "3", "--help"}, options, error), LaunchOptions::Parse::Help);
    EXPECT_EQ(parse({"--seed", "1", "--version"}, options, error), LaunchOptions::Parse::Version);
}

TEST(LaunchOptionsTest, UsageNamesEveryOption) {
    char* text = nullptr;
    std::size_t size = 0;
    // The stream allocates and grows the buffer itself; text and size can be relied on only after
    // a flush or close, hence the fclose before they are read.
    std::FILE* out = open_memstream(&text, &size);
    LaunchOptions::printUsage(out);
    std::fclose(out);
    const std::string usage(text, size);
    std::free(text);
    // The two leading spaces and the trailing one tie the check to the layout of the usage list:
    // "--stats" must appear as "  --stats ", so a mention inside a sentence or a longer option
    // name does not count.
    for (const char* option :
         {"--headless", "--window", "--demo", "--frames N", "--screenshot PATH", "--script FILE",
          "--size WxH", "--resources DIR", "--data-dir DIR", "--server URL", "--language CODE", "--seed N",
          "--renderer KIND", "--stats", "--version", "--help"})
        EXPECT_NE(usage.find(std::string("  ") + option + " "), std::string::npos) << option;
}

TEST(LaunchOptionsTest, AScriptRunsHeadlessAndAWindowOnlyWhenAskedFor) {
    LaunchOptions options;
    std::string error;
    ASSERT_EQ(parse({"--script", "steps.txt"}, options, error), LaunchOptions::Parse::Run) << error;
    EXPECT_EQ(options.script, "steps.txt");
    EXPECT_TRUE(options.runsHeadless());
    LaunchOptions window;
    // Set directly, without parsing, to test runsHeadless on its own.
    window.window = true;
    EXPECT_FALSE(window.runsHeadless());
}

}  // namespace
