/*
 * Appends named canvases and searches them in order; canvas references survive later adds, but
 * Frame pointers may not.
 */
#include "tools/assetgen/FrameList.h"

Canvas& FrameList::add(const std::string& name, int width, int height) {
    frames_.push_back(Frame{name, std::make_unique<Canvas>(width, height)});
    return *frames_.back().image;
}

const Frame* FrameList::find(const std::string& name) const {
    for (const Frame& f : frames_)
        if (f.name == name) return &f;
    return nullptr;
}
