// Strict decoding of application/x-www-form-urlencoded text (request bodies and query strings):
// "name=value" pairs joined by '&', '+' for a space, "%HH" for any byte. A '%' not followed by two
// hexadecimal digits makes the whole text undecodable rather than being passed on as written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gameserver {

struct FormField {
    std::string name;
    std::string value;
};

// Decodes one name or value; false on a bad percent sequence.
bool percentDecode(std::string_view text, std::string& out);

// The fields in order (repeats kept; empty pairs such as "a=1&&b=2" skipped). On failure returns
// nothing and sets error to a one-line reason.
std::optional<std::vector<FormField>> decodeForm(std::string_view text, std::string& error);

}  // namespace gameserver
