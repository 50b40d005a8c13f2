// The operator console's page files (server/console/), compiled into the program at build time by
// cmake/EmbedFiles.cmake, so the server needs no files beside it to serve them.
#pragma once

#include <span>
#include <string_view>

namespace gameserver {

struct EmbeddedFile {
    std::string_view name;  // its path under server/console/
    std::string_view bytes;
};

std::span<const EmbeddedFile> consoleFiles();

}  // namespace gameserver
