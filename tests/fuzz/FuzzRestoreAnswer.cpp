// Fuzz target: the game server's answer to a restore code, the form of a backup's two documents. What
// it gives is a progress text that is never empty, and decoding never reads past the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "battle/ServerLink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const auto documents = ServerLink::parseRestoreAnswer(body);
    if (documents && documents->progress.empty()) {
        std::fprintf(stderr, "a restore answer gave an empty progress document\n");
        std::abort();
    }
    return 0;
}
