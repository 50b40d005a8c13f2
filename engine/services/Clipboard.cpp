/*
 * Reads and writes text through SDL while its video subsystem is up and through a process-wide
 * string otherwise; each call chooses afresh, so text does not carry over between the two.
 */
#include "engine/services/Clipboard.h"

#include <SDL.h>

namespace eng {

namespace {
std::string& processClipboard() {
    static std::string text;
    return text;
}
}  // namespace

std::string Clipboard::getText() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return processClipboard();
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

void Clipboard::setText(const std::string& text) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        processClipboard() = text;
        return;
    }
    SDL_SetClipboardText(text.c_str());
}

}  // namespace eng
