// What the server suites share: a fixture that runs the real program on a fresh store of the kind
// under test (a SQLite file, or a database on the private PostgreSQL), and small request helpers.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "server/ChildLog.h"
#include "server/PrivatePostgres.h"
#include "server/ScratchFolder.h"
#include "server/ServerProcess.h"

namespace servertest {

enum class StoreKind { SQLite, PostgreSQL };

// GoogleTest appends this to the name of a parameterised test, as in
// "Stores/SqliteStoreTest.AFileOfANewerSchemaIsRefused/SQLite", so it may hold only letters,
// digits and underscores and must differ between kinds.
inline std::string storeName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::SQLite ? "SQLite" : "PostgreSQL";
}

constexpr const char* kOperatorToken = "operator-secret-7Q2x";

// Percent-encodes everything but letters and digits, as a form body field.
inline std::string formEncode(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // Through unsigned char a byte above 0x7f shifts to 8 to 15; a negative char would index
        // before kHex. The byte 0xC3 becomes "%C3", a space "%20".
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0f];
        }
    }
    return out;
}

// The form field "&name=value", or nothing for an empty value.
inline std::string optionalField(const char* name, const std::string& value) {
    return value.empty() ? std::string() : std::string("&") + name + "=" + formEncode(value);
}

// An upload of both save documents; goods or key empty: without the userData2 or userKey field.
inline httplib::Result uploadBoth(httplib::Client& client, const std::string& userId, const std::string& data,
                                  const std::string& goods, const std::string& key = {}) {
    return client.Post("/info/set",
                       "userId=" + formEncode(userId) + "&userData1=" + formEncode(data) +
                           optionalField("userData2", goods) + optionalField("userKey", key),
                       "application/x-www-form-urlencoded");
}

// key empty: an upload without the userKey field.
inline httplib::Result upload(httplib::Client& client, const std::string& userId, const std::string& data,
                              const std::string& key = {}) {
    return uploadBoth(client, userId, data, {}, key);
}

inline httplib::Result operatorGet(httplib::Client& client, const std::string& target,
                                   const std::string& token = kOperatorToken) {
    return client.Get(target, {{"Authorization", "Bearer " + token}});
}

class StoreFixture : public ::testing::TestWithParam<StoreKind> {
protected:
    // A fatal failure or a skip in here returns at once, and GoogleTest then leaves the test body
    // out, so a body can rely on a token file and a database URL.
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        tokenFile_ = scratch_.file("operator-token");
        std::FILE* file = std::fopen(tokenFile_.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fprintf(file, "%s\n", kOperatorToken);
        std::fclose(file);
        // Leaves the token to its owner alone, whatever mode the umask gave the new file.
        chmod(tokenFile_.c_str(), 0600);
        if (GetParam() == StoreKind::SQLite) {
            // Only names the file. It does not exist yet, so a test can create it with an older or
            // newer schema before starting a server.
            databaseUrl_ = "sqlite:" + scratch_.file("backups.sqlite");
            return;
        }
        PrivatePostgres* postgres = PrivatePostgres::shared();
        if (postgres == nullptr) {
            // A machine without PostgreSQL skips the test; one that has it installed but gives no
            // shared server fails it, so a broken setup does not pass unnoticed.
            if (!PrivatePostgres::installed()) GTEST_SKIP() << PrivatePostgres::skipReason();
            FAIL() << PrivatePostgres::skipReason();
        }
        databaseUrl_ = postgres->createDatabase();
        ASSERT_FALSE(databaseUrl_.empty());
    }

    // The server on this test's store with the operator token configured, plus extra arguments.
    std::unique_ptr<ServerProcess> startServer(const std::vector<std::string>& extra = {},
                                               const Environment& environment = {}) {
        std::unique_ptr<ServerProcess> server = launchServer(extra, environment);
        if (server->waitUntilListening()) return server;
        // The log is read here because returning null destroys the ServerProcess, which stops the
        // program.
        ADD_FAILURE() << "the server did not start:\n" << server->log();
        return nullptr;
    }

    // The same, without waiting for it to listen.
    std::unique_ptr<ServerProcess> launchServer(const std::vector<std::string>& extra = {},
                                                const Environment& environment = {}) {
        std::vector<std::string> args = {"--db", databaseUrl_, "--operator-token-file", tokenFile_};
        args.insert(args.end(), extra.begin(), extra.end());
        // The counter gives each server of a test its own log: server-1.log, then server-2.log.
        return ServerProcess::launch(args, scratch_.file("server-" + std::to_string(++servers_) + ".log"),
                                     environment);
    }

    // Call it once the server listens: until then port() is 0. The timeouts are in seconds and
    // keep a hung server from blocking the test for long.
    static httplib::Client clientOf(const ServerProcess& server) {
        httplib::Client client("127.0.0.1", server.port());
        client.set_connection_timeout(5);
        client.set_read_timeout(10);
        return client;
    }

    ScratchFolder scratch_;
    std::string databaseUrl_;
    std::string tokenFile_;
    int servers_ = 0;
};

}  // namespace servertest
