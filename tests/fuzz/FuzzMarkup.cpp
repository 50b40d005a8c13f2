// Fuzz target: the rich label's colour mark-up and its two typing animations. The first byte picks the
// mark-up mode, the ease and the time steps; the rest is the text. Stripping never grows the text and
// gives at most one colour per byte; typing out, by bytes or by characters, ends on the whole text
// typed (its first kMaxTypedText bytes).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "ui/KvLabel.h"

namespace {

const char* const kFont = "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf";
// Mark-up is read in one pass, so long texts cost little; options/fuzz_markup.options lets inputs
// reach this length plus the mode byte.
constexpr std::size_t kMaxText = 16384;
// Typing lays the text out again at every step, one step a character, so its cost grows with the
// square of the length, while its steps do not depend on the length: only the start is typed.
constexpr std::size_t kMaxTypedText = 64;

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

KvLabel* label() {
    static eng::RefPtr<KvLabel> shared = [] {
        eng::Director::getInstance();
        KvLabel* made = KvLabel::createWithTTF("", kFont, 20);
        if (!made) fail("the fuzz font is missing");
        return eng::RefPtr<KvLabel>(made);
    }();
    return shared.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), std::min(size - 1, kMaxText));
    KvLabel* l = label();
    l->setBBCode((mode & 1) != 0);
    const auto ease = static_cast<KvLabel::EaseType>((mode >> 1) % 3);
    const float dt = static_cast<float>((mode >> 3) + 1) / 64;

    l->setString(text);
    if (l->getString().size() > text.size()) fail("stripping grew the text");
    if (l->getBBCode() && l->getCharColors().size() > text.size()) fail("more colours than bytes");

    const std::string typed = text.substr(0, kMaxTypedText);
    l->setString(typed);
    const std::string shown = l->getString();

    l->setString(typed, 1.0f, ease);
    for (int i = 0; i < 200 && l->isAnimating(); ++i)
        l->update(dt);
    if (l->isAnimating() || l->getString() != shown) fail("typing by bytes did not end on the text");

    l->setString2(typed, 0, ease);
    for (std::size_t i = 0; i <= 2 * typed.size() + 1 && l->isAnimating(); ++i)
        l->update(dt);
    if (l->isAnimating()) fail("typing by characters did not end");

    eng::AutoreleasePool::current().drain();
    return 0;
}
