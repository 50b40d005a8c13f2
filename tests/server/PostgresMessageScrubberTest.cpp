// What of a libpq connection error reaches the log: the reason, never a value from the URL.
#include <gtest/gtest.h>

#include "server/PostgresMessageScrubber.h"

namespace {

using gameserver::PostgresMessageScrubber;

TEST(PostgreSQLMessageScrubber, KeepsTheReasonAndHidesEveryValueOfTheUrl) {
    const struct {
        const char* url;
        const char* message;
        const char* logged;
    } cases[] = {
        {"postgresql://ops:Pw-s3cret@db.example:5432/backups",
         "connection to server at \"db.example\" (10.0.0.5), port 5432 failed: FATAL:  password "
         "authentication "
         "failed for user \"ops\"\n",
         "connection to server at \"***\" (10.0.0.5), port 5432 failed: FATAL: password authentication "
         "failed "
         "for user \"***\""},
        // A value holding a quote, and quotes the database's language may use instead of ours.
        {"postgresql://ops:Pw%22s3cret@db.example/Base", "invalid value \"Pw\"s3cret\" for \"password\"",
         "invalid value \"***\" for \"***\""},
        {"postgresql://ops@db.example/Base", "FATAL:  Datenbank »Base« existiert nicht\n",
         "FATAL: Datenbank »***« existiert nicht"},
        {"postgresql://ops@db.example/backups?sslmode=bogus", "invalid sslmode value: \"bogus\"\n",
         "invalid sslmode value: \"***\""},
        // A short value is hidden where it stands alone, not inside other words.
        {"postgresql://U:P@127.0.0.1:1/b",
         "connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n\tIs the server running "
         "on "
         "that host and accepting TCP/IP connections?\n",
         "connection to server at \"***\", port 1 failed: Connection refused Is the server running on that "
         "host "
         "and accepting TCP/IP connections?"},
        {"postgresql://U:P@127.0.0.1/b", "no password for P, P: rejected",
         "no password for ***, ***: rejected"},
        // An unclosed quote hides the rest.
        {"postgresql://ops@db.example/backups", "unexpected \"end of", "unexpected \"***\""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.message);
        EXPECT_EQ(PostgresMessageScrubber(each.url).scrub(each.message), each.logged);
    }
}

}  // namespace
