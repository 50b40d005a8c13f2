// libpq's connection error messages, fit for the log. They may quote the URL or its parts (the user
// name, the password, the database, an option's value), so every value the URL sets but its host and
// port, and everything in quotes, is shown as *** and the reason is kept: 'connection to server at
// "***", port 5432 failed: FATAL: password authentication failed for user "***"'.
#pragma once

#include <string>
#include <vector>

namespace gameserver {

class PostgresMessageScrubber {
public:
    // The values to keep out are those libpq reads from url (none when it cannot read it).
    explicit PostgresMessageScrubber(const std::string& url);

    // The message on one line, scrubbed.
    std::string scrub(const char* message) const;

private:
    std::vector<std::string> secrets_;  // longest first, so that none is left half replaced
};

}  // namespace gameserver
