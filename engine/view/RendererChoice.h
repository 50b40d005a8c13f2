// Which of SDL's renderers a view draws through: an accelerated (OpenGL) one when it can be made, with
// the software renderer as the fall-back (Auto), or only one of the two.
#pragma once

#include <optional>
#include <string_view>

namespace eng {

enum class RendererChoice { Auto, Gl, Software };

// "auto", "gl" or "software"; nothing for any other text.
inline std::optional<RendererChoice> parseRendererChoice(std::string_view text) {
    if (text == "auto") return RendererChoice::Auto;
    if (text == "gl") return RendererChoice::Gl;
    if (text == "software") return RendererChoice::Software;
    return std::nullopt;
}

}  // namespace eng
