// The program's command line and environment, and the clear refusals when it cannot start.
#include <gtest/gtest.h>

#include "server/ScratchFolder.h"
#include "server/ServerOptions.h"
#include "server/ServerTestSupport.h"

namespace servertest {
namespace {

using gameserver::ParsedOptions;

ParsedOptions parse(const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& environment = {}) {
    return gameserver::parseOptions(args, [&](const char* name) -> const char* {
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    });
}

TEST(ServerOptionsTest, DefaultsEnvironmentAndCommandLine) {
    const ParsedOptions defaults = parse({}, {{"HOME", "/home/op"}});
    ASSERT_EQ(defaults.kind, ParsedOptions::Kind::Run);
    EXPECT_EQ(defaults.options.host, "127.0.0.1");
    EXPECT_EQ(defaults.options.port, 8470);
    EXPECT_EQ(defaults.options.history, 20);
    EXPECT_EQ(defaults.options.databaseUrl, "sqlite:/home/op/.local/share/brickmoor-server/backups.sqlite");
    EXPECT_TRUE(defaults.options.operatorTokenFile.empty());

    const ParsedOptions mixed = parse({"--history", "5", "--listen=[::1]:9000"},
                                      {{"BRICKMOOR_SERVER_HISTORY", "7"},
                                       {"BRICKMOOR_SERVER_DB", "postgresql://db.internal/brickmoor"},
                                       {"BRICKMOOR_SERVER_OPERATOR_TOKEN_FILE", "/etc/token"}});
    ASSERT_EQ(mixed.kind, ParsedOptions::Kind::Run) << mixed.error;
    EXPECT_EQ(mixed.options.history, 5) << "the command line wins over the environment";
    EXPECT_EQ(mixed.options.host, "::1");
    EXPECT_EQ(mixed.options.port, 9000);
    EXPECT_EQ(mixed.options.databaseUrl, "postgresql://db.internal/brickmoor");
    EXPECT_EQ(mixed.options.operatorTokenFile, "/etc/token");
}

TEST(ServerOptionsTest, BadValuesAreRefusedWithTheirName) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--listen", "8470"}, "--listen"},
        {{"--listen", "host:99999"}, "--listen"},
        {{"--history", "0"}, "--history"},
        {{"--history", "12x"}, "--history"},
        {{"--db", "mysql://x"}, "--db"},
        {{"--threads", "0"}, "--threads"},
        {{"--history"}, "--history wants a value"},
        {{"--frobnicate"}, "unknown option"},
    };
    for (const auto& [args, expected] : cases) {
        const ParsedOptions parsed = parse(args);
        EXPECT_EQ(parsed.kind, ParsedOptions::Kind::Error) << args[0];
        EXPECT_NE(parsed.error.find(expected), std::string::npos) << parsed.error;
    }
    const ParsedOptions fromEnvironment = parse({}, {{"BRICKMOOR_SERVER_HISTORY", "-3"}});
    EXPECT_EQ(fromEnvironment.kind, ParsedOptions::Kind::Error);
    EXPECT_NE(fromEnvironment.error.find("BRICKMOOR_SERVER_HISTORY"), std::string::npos);
}

TEST(ServerProgramTest, HelpBadOptionsAndUnusableFilesEndWithAClearLine) {
    ScratchFolder scratch;
    const Finished help = runServerToEnd({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--operator-token-file"), std::string::npos);
    const Finished version = runServerToEnd({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output.rfind("brickmoor-server ", 0), 0u) << version.output;

    const Finished unknown = runServerToEnd({"--nope"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.output.find("brickmoor-server: unknown option '--nope'"), std::string::npos)
        << unknown.output;

    const Finished noToken = runServerToEnd(
        {"--db", "sqlite:" + scratch.file("a.sqlite"), "--operator-token-file", scratch.file("missing")});
    EXPECT_EQ(noToken.exitCode, 1);
    EXPECT_NE(noToken.output.find("cannot read the operator token file"), std::string::npos)
        << noToken.output;

    const Finished badStore = runServerToEnd({"--db", "sqlite:/proc/no-such-folder/a.sqlite"});
    EXPECT_EQ(badStore.exitCode, 1);
    EXPECT_NE(badStore.output.find("cannot open the store"), std::string::npos) << badStore.output;

    const Finished noDatabase = runServerToEnd({"--db", "postgresql://brickmoor:hunter2@127.0.0.1:1/none"});
    EXPECT_EQ(noDatabase.exitCode, 1);
    EXPECT_NE(noDatabase.output.find("postgresql: cannot connect"), std::string::npos) << noDatabase.output;
    EXPECT_EQ(noDatabase.output.find("hunter2"), std::string::npos)
        << "the URL's password must not be logged";
}

TEST(ServerProgramTest, ATakenPortIsRefusedClearly) {
    ScratchFolder scratch;
    auto first =
        ServerProcess::start({"--db", "sqlite:" + scratch.file("a.sqlite")}, scratch.file("first.log"));
    ASSERT_NE(first, nullptr);
    const std::string taken = "127.0.0.1:" + std::to_string(first->port());
    const Finished second = runServerToEnd({"--listen", taken, "--db", "sqlite:" + scratch.file("b.sqlite")});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.output.find("cannot listen on " + taken), std::string::npos) << second.output;
}

TEST(ServerProgramTest, EnvironmentConfiguresARunningServer) {
    ScratchFolder scratch;
    auto server = ServerProcess::start(
        {}, scratch.file("server.log"),
        {{"BRICKMOOR_SERVER_DB", "sqlite:" + scratch.file("env.sqlite")}, {"BRICKMOOR_SERVER_HISTORY", "2"}});
    ASSERT_NE(server, nullptr);
    EXPECT_NE(server->log().find("history 2"), std::string::npos) << server->log();
    EXPECT_EQ(server->stop(), 0);
    EXPECT_TRUE(std::filesystem::exists(scratch.file("env.sqlite")));
}

}  // namespace
}  // namespace servertest
