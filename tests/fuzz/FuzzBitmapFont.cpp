// Fuzz target: the text form of bitmap-font (.fnt) files.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/text/BitmapFont.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    eng::BitmapFont::Description description;
    eng::BitmapFont::parse(std::string(reinterpret_cast<const char*>(data), size), description);
    return 0;
}
