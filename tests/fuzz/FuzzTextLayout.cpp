// Fuzz target: UTF-8 decoding of label text and the layout over it. Decoding gives one code point per
// well-formed character or per byte of a malformed one; encoding what was decoded and decoding it again
// must give the same code points.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/text/TextLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::u32string decoded = eng::TextLayout::decodeUtf8(text);
    if (decoded.size() > text.size() ||
        eng::TextLayout::decodeUtf8(eng::TextLayout::encodeUtf8(decoded)) != decoded) {
        std::fprintf(stderr, "UTF-8 decoding does not round-trip\n");
        std::abort();
    }

    // Advances and kerning from the code points themselves, so that layouts vary with the input.
    std::vector<float> advances, kerning;
    for (char32_t c : decoded) {
        advances.push_back(static_cast<float>(c % 17));
        kerning.push_back(static_cast<float>(c % 3) - 1.0f);
    }
    eng::TextLayout::Params params;
    params.wrapWidth = size > 0 ? static_cast<float>(data[0] % 64) : 0.0f;
    params.lineHeight = 10;
    params.ascent = 8;
    params.hAlignment = static_cast<eng::TextHAlignment>(size > 1 ? data[1] % 3 : 0);
    params.vAlignment = static_cast<eng::TextVAlignment>(size > 2 ? data[2] % 3 : 0);
    const eng::TextLayout::Result result = eng::TextLayout::layout(decoded, advances, kerning, params);
    if (result.pens.size() != decoded.size() || result.lineOf.size() != decoded.size()) {
        std::fprintf(stderr, "layout lost code points\n");
        std::abort();
    }
    return 0;
}
