// Fuzz target: the string table (the text of "data/string.txt"), read in place, then looked up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogue/Language.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Language::ParseText(std::string(reinterpret_cast<const char*>(data), size));
    Language::Lang("goods_gold");
    Language::HasKey("");
    Language::Lang(std::string());
    return 0;
}
