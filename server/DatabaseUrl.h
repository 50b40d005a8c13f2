// How a database URL is named in the log: by its kind and host only. A URL may carry a user name, a
// password and options in its query, none of which belongs in a log line.
#pragma once

#include <string>
#include <string_view>

namespace gameserver {

// "the postgresql database on host db.example" (or "on the default host"), "sqlite:PATH", or, for
// something that is neither, its scheme and host ("a 'mysql' URL on host db.example"), else "a value
// that is not a URL".
std::string describeDatabaseUrl(std::string_view url);

}  // namespace gameserver
