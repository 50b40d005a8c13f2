// Percent-encoding of a form field's value (application/x-www-form-urlencoded), as the game encodes
// its uploads: every byte but letters, digits and "-._~" as %HH, so that '+', '&', '=' and '%' in a
// backup come back as themselves.
#pragma once

#include <string>
#include <string_view>

namespace gameserver {

std::string formEncode(std::string_view value);

}  // namespace gameserver
