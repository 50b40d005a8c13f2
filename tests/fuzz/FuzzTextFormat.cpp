// Fuzz target: filling a string-table text's printf-style placeholders, as the game does with texts it
// reads from the string file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogue/TextFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string format(reinterpret_cast<const char*>(data), size);
    TextFormat::Format(format);
    TextFormat::Format(format, 1234567, 2.5, "text");
    TextFormat::Format(format, -1.0e300, std::string("x"),
                       static_cast<long long>(-9223372036854775807LL - 1));
    return 0;
}
