// Runs a scripted headless session: one step per line, driving the director frame by frame.
//
//   # a comment                    blank lines and comments are skipped
//   frames N                       step N frames of 1/60 s
//   wait SECONDS                   step frames of 1/60 s, each drawn, until that much time has passed
//   advance SECONDS                the same without drawing (fast; every frame still runs the
//                                  scheduler and actions), then one drawn frame
//   settle                         run main-thread tasks, no frames, until no HTTP request is in
//                                  flight or 10 s of real time have passed
//   tap X Y                        touch down and up at design coordinates
//   tap-node NAME                  tap the centre of the topmost visible, touchable node so named
//   drag X1 Y1 X2 Y2 [SECONDS]     touch down, move over the time given (default 0.3 s), touch up
//   key KEY                        press and release a key: back (the device back key), enter, space,
//                                  and the editing keys backspace, delete, left, right, home, end
//   type TEXT                      type TEXT (UTF-8) into the focused text field as the keyboard does
//   background                     the application resigns active and enters the background
//   foreground                     the application enters the foreground and becomes active
//   screenshot PATH                write the last frame as PNG
//   dump PATH|-                    write the scene tree (type, name, tag, position, size, visible,
//                                  opacity, one node a line) to a file or standard output
//   state PATH|-                   write the state provider's JSON object to a file or standard output
//
// NAME, PATH and TEXT are the rest of the line, so they may hold spaces; paths are as given (relative ones to
// the current folder). Words left over after a step's arguments make it malformed. A step covers at
// most a day of frames.
#pragma once

#include <functional>
#include <string>

namespace eng {
class HeadlessView;
class Node;
}  // namespace eng

class ScriptRunner {
public:
    static constexpr float kFrameTime = 1.0f / 60.0f;
    // The longest real time `settle` waits for the requests in flight.
    static constexpr double kSettleSeconds = 10.0;
    // What the `state` step writes: one JSON object describing the running game, or empty text when
    // there is nothing to describe (the step then fails as it does without a provider).
    using StateProvider = std::function<std::string()>;

    explicit ScriptRunner(eng::HeadlessView* view) : view_(view) {}

    // The running scene's state for the `state` step; without one the step fails.
    void setStateProvider(StateProvider provider) { stateProvider_ = std::move(provider); }

    // Runs every step in order; stops at the first step that is malformed or fails, with `error` naming
    // its line.
    bool run(const std::string& script, std::string& error);

    // The topmost node of the running scene with that name whose centre can be tapped: it and its
    // ancestors are visible, it or an ancestor listens to touches (or it is a menu item), and its centre
    // lies inside the visible area. Null when there is none.
    static eng::Node* findTappableNode(const std::string& name);

private:
    bool runStep(const std::string& line, std::string& error);
    void stepFrames(int count);
    // Steps frames with the view detached, so nothing is drawn, then one frame drawn.
    void stepFramesUndrawn(int count);
    // Runs main-thread tasks until every HTTP request has been heard or kSettleSeconds have passed.
    static void settle();

    eng::HeadlessView* view_;
    StateProvider stateProvider_;
};
