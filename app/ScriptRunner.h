// Runs a scripted headless session: one step per line, driving the director frame by frame.
//
//   # a comment                    blank lines and comments are skipped
//   frames N                       step N frames of 1/60 s
//   wait SECONDS                   step frames until that much time has passed
//   tap X Y                        touch down and up at design coordinates
//   drag X1 Y1 X2 Y2 [SECONDS]     touch down, move over the time given (default 0.3 s), touch up
//   key back|enter|space           press and release a key (back is the device back key)
//   screenshot PATH                write the last frame as PNG
//   dump PATH|-                    write the scene tree (type, name, tag, position, size, visible,
//                                  opacity, one node a line) to a file or standard output
#pragma once

#include <string>

namespace eng {
class HeadlessView;
}

class ScriptRunner {
public:
    static constexpr float kFrameTime = 1.0f / 60.0f;

    explicit ScriptRunner(eng::HeadlessView* view) : view_(view) {}

    // Runs every step in order; stops at the first step that is malformed or fails, with `error` naming
    // its line.
    bool run(const std::string& script, std::string& error);

private:
    bool runStep(const std::string& line, std::string& error);
    void stepFrames(int count);

    eng::HeadlessView* view_;
};
