/*
 * Plays a text script against the running application, one step per line, and stops at the first
 * step that fails. run splits the text and passes each line to runStep, which reads the verb,
 * checks the arguments and then injects input, steps frames, calls the application's life cycle or
 * writes a result. Frames are stepped with a fixed time, so game time does not depend on the
 * machine's speed. The exception is settle, which waits in real time for network requests and
 * steps no frames.
 */
#include "app/ScriptRunner.h"

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <typeinfo>
#include <utility>

#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/KeyCode.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/services/HttpClient.h"
#include "engine/view/HeadlessView.h"
#include "engine/widgets/MenuItem.h"

namespace {

// The longest stretch one step may step: a day of frames.
constexpr double kMaxSeconds = 24 * 60 * 60;

// Gives the class of the actual object, not of the reference. The demangled name is allocated with
// malloc, so it has to be released with free; if demangling fails, the raw type name is used.
std::string typeName(const eng::Node& node) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(typeid(node).name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? name.get() : typeid(node).name();
}

// Writes a node before its children, indented by two blanks per level. Hidden nodes are listed
// too, unlike in findTappable.
void dumpTree(const eng::Node& node, int depth, std::ostream& out) {
    const eng::Vec2 p = node.getPosition();
    const eng::Size s = node.getContentSize();
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << typeName(node) << " name=\""
        << node.getName() << "\" tag=" << node.getTag() << " pos=(" << p.x << "," << p.y << ") size=("
        << s.width << "," << s.height << ") visible=" << (node.isVisible() ? 1 : 0)
        << " opacity=" << int(node.getOpacity()) << '\n';
    for (const eng::Node* child : node.getChildren())
        dumpTree(*child, depth + 1, out);
}

// A missing number, a negative one and one above a day all give false.
bool readSeconds(std::istream& in, double& seconds) {
    return static_cast<bool>(in >> seconds) && seconds >= 0 && seconds <= kMaxSeconds;
}

// Frames of 1/60 s until the time has passed, at least one; the margin absorbs rounding, so that
// 0.1 s is 6 frames and not 7.
int framesFor(double seconds) {
    // For 0 s the rounding gives 0 and max raises it to 1; 0.31 s is 18.6 frames and becomes 19.
    return std::max(1, static_cast<int>(std::ceil(seconds / ScriptRunner::kFrameTime - 1e-4)));
}

// The centre of the node's content, in design coordinates.
eng::Vec2 centreOf(const eng::Node& node) {
    const eng::Size size = node.getContentSize();
    return node.convertToWorldSpace({size.width / 2, size.height / 2});
}

bool isOnScreen(eng::Vec2 point) {
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    // Points exactly on the edge count as on screen.
    return point.x >= 0 && point.y >= 0 && point.x <= visible.width && point.y <= visible.height;
}

// Walks the tree in drawing order, so the last match is the topmost one. Hidden subtrees are skipped
// whole: a node is visible only when its ancestors are.
void findTappable(eng::Node* node, const std::string& name, bool ancestorListens, eng::Node*& found) {
    if (!node->isVisible()) return;
    // Listening is inherited downwards, so a label inside a touchable panel can be found by its
    // name although it has no listener of its own.
    const bool listens =
        ancestorListens || eng::Director::getInstance()->getEventDispatcher()->hasTouchListenerFor(node);
    const auto& children = node->getChildren();
    std::size_t i = 0;
    // Children with a negative order are drawn before their parent, so they are visited first and
    // the parent can replace them as the match. The split relies on the children being sorted by
    // that order.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        findTappable(children[i], name, listens, found);
    // Menu items qualify by their type, without a listener of their own or above them. The centre
    // must be on screen because that is where tap-node taps.
    if (node->getName() == name && (listens || dynamic_cast<eng::MenuItem*>(node)) &&
        isOnScreen(centreOf(*node)))
        found = node;
    for (; i < children.size(); ++i)
        findTappable(children[i], name, listens, found);
}

// Writes text to a file, or to standard output for "-".
bool writeText(const std::string& path, const std::string& text, std::string& error) {
    if (path == "-") {
        std::fputs(text.c_str(), stdout);
        // Flushed at once, so the text is out before the next step runs.
        std::fflush(stdout);
        return true;
    }
    std::ofstream file(path, std::ios::trunc);
    // A file that could not be opened leaves the stream failed, so this one test covers opening as
    // well as writing.
    if (!(file << text)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// Whether nothing but blanks is left of the step: a stray word (a unit after a number, say) is a mistake.
bool ends(std::istream& in) {
    // Only the end of the input is tested, so this also holds when the last number read already
    // ran up to it.
    return (in >> std::ws).eof();
}

// The rest of the step without surrounding blanks: a name or a path, which may hold spaces.
std::string restOfLine(std::istream& in) {
    std::string rest;
    // Blanks inside the text survive. If nothing is left the result is empty, which the callers
    // treat as a missing argument.
    std::getline(in >> std::ws, rest);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
        rest.pop_back();
    return rest;
}

}  // namespace

bool ScriptRunner::run(const std::string& script, std::string& error) {
    std::istringstream lines(script);
    std::string line;
    // Blank lines and comments are counted as well, so the number in an error matches the line in
    // the script.
    for (int number = 1; std::getline(lines, line); ++number) {
        const auto first = line.find_first_not_of(" \t\r");
        // A # starts a comment only as the first character after the indentation; later in a line
        // it belongs to the step.
        if (first == std::string::npos || line[first] == '#') continue;
        if (!runStep(line.substr(first), error)) {
            error = "line " + std::to_string(number) + ": " + error;
            return false;
        }
    }
    return true;
}

eng::Node* ScriptRunner::findTappableNode(const std::string& name) {
    eng::Node* found = nullptr;
    // Without a running scene the result is null, the same as for a name that is not found.
    if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene())
        findTappable(scene, name, false, found);
    return found;
}

void ScriptRunner::stepFrames(int count) {
    for (int i = 0; i < count; ++i)
        eng::Director::getInstance()->mainLoop(kFrameTime);
}

void ScriptRunner::stepFramesUndrawn(int count) {
    eng::Director* director = eng::Director::getInstance();
    // A director without a view steps its frames without drawing them; the view is held meanwhile.
    const eng::RefPtr<eng::View> view(director->getView());
    director->setView(nullptr);
    // For a count of 100, 99 frames run without a view and the last one with it, so the picture is
    // up to date for a screenshot that follows. A count of 1 leaves none undrawn.
    stepFrames(count - 1);
    director->setView(view.get());
    stepFrames(1);
}

// Reaching the deadline is not reported: the step succeeds even if requests are still in flight,
// so a script must check the outcome itself.
void ScriptRunner::settle() {
    eng::Director* director = eng::Director::getInstance();
    const eng::HttpClient* http = eng::HttpClient::getInstance();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kSettleSeconds);
    for (;;) {
        // Runs the director's waiting tasks on each pass, since no frames are stepped here; they
        // get a turn even when no request is in flight.
        director->runTasks();
        if (http->requestsInFlight() == 0 || std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Each branch checks its arguments before it acts, so a malformed step leaves the game as it was.
// `error` is set whenever the result is false.
bool ScriptRunner::runStep(const std::string& line, std::string& error) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    eng::Director* director = eng::Director::getInstance();
    auto malformed = [&](const char* usage) {
        error = "expected \"" + std::string(usage) + "\", got \"" + line + "\"";
        return false;
    };
    // A frame runs after the press and another after the release, so the game updates once with
    // the finger down.
    auto tapAt = [&](eng::Vec2 point) {
        director->injectTouch(eng::TouchPhase::Began, point);
        stepFrames(1);
        director->injectTouch(eng::TouchPhase::Ended, point);
        stepFrames(1);
    };
    auto application = [&]() {
        eng::Application* app = eng::Application::getInstance();
        if (!app) error = "no application is running to receive " + verb;
        return app;
    };

    if (verb == "frames") {
        int count = 0;
        // 0 is allowed and steps nothing, unlike "wait 0", which steps one frame. The upper limit
        // is a day at 60 frames a second, 5184000.
        if (!(in >> count) || count < 0 || count > kMaxSeconds * 60 || !ends(in))
            return malformed("frames N");
        stepFrames(count);
    } else if (verb == "wait") {
        double seconds = 0;
        if (!readSeconds(in, seconds) || !ends(in)) return malformed("wait SECONDS");
        stepFrames(framesFor(seconds));
    } else if (verb == "advance") {
        double seconds = 0;
        if (!readSeconds(in, seconds) || !ends(in)) return malformed("advance SECONDS");
        stepFramesUndrawn(framesFor(seconds));
    } else if (verb == "settle") {
        if (!ends(in)) return malformed("settle");
        settle();
    } else if (verb == "tap") {
        float x = 0, y = 0;
        if (!(in >> x >> y) || !ends(in)) return malformed("tap X Y");
        tapAt({x, y});
    } else if (verb == "tap-node") {
        const std::string name = restOfLine(in);
        if (name.empty()) return malformed("tap-node NAME");
        const eng::Node* node = findTappableNode(name);
        if (!node) {
            error = "no visible, touchable node named \"" + name + "\" is on screen";
            return false;
        }
        tapAt(centreOf(*node));
    } else if (verb == "drag") {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        double seconds = 0.3;
        if (!(in >> x1 >> y1 >> x2 >> y2)) return malformed("drag X1 Y1 X2 Y2 [SECONDS]");
        // The duration may be left out, which keeps 0.3 s, or 18 moves. Anything else after the
        // four coordinates must be a valid time with nothing behind it.
        if (!ends(in) && (!readSeconds(in, seconds) || !ends(in)))
            return malformed("drag X1 Y1 X2 Y2 [SECONDS]");
        const int steps = framesFor(seconds);
        director->injectTouch(eng::TouchPhase::Began, {x1, y1});
        stepFrames(1);
        // Counting from 1 makes t exactly 1 in the last move, so the drag reaches its end point
        // before the release. From x 0 to 180 in 18 steps, each move is 10 wide.
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            director->injectTouch(eng::TouchPhase::Moved, {x1 + (x2 - x1) * t, y1 + (y2 - y1) * t});
            stepFrames(1);
        }
        director->injectTouch(eng::TouchPhase::Ended, {x2, y2});
        stepFrames(1);
    } else if (verb == "key") {
        static constexpr std::pair<const char*, eng::KeyCode> kKeys[] = {
            {"back", eng::KeyCode::KEY_BACK},         {"enter", eng::KeyCode::KEY_ENTER},
            {"space", eng::KeyCode::KEY_SPACE},       {"backspace", eng::KeyCode::KEY_BACKSPACE},
            {"delete", eng::KeyCode::KEY_DELETE},     {"left", eng::KeyCode::KEY_LEFT_ARROW},
            {"right", eng::KeyCode::KEY_RIGHT_ARROW}, {"home", eng::KeyCode::KEY_HOME},
            {"end", eng::KeyCode::KEY_END},
        };
        std::string name;
        in >> name;
        const auto* found = std::find_if(std::begin(kKeys), std::end(kKeys),
                                         [&name](const auto& entry) { return name == entry.first; });
        if (found == std::end(kKeys) || !ends(in))
            return malformed("key back|enter|space|backspace|delete|left|right|home|end");
        // Press and release are both injected before the one frame, so this step cannot hold a key
        // down.
        director->injectKey(found->second, true);
        director->injectKey(found->second, false);
        stepFrames(1);
    } else if (verb == "type") {
        const std::string text = restOfLine(in);
        if (text.empty()) return malformed("type TEXT");
        // Reported as an error so that a script which missed its field stops here instead of going
        // on without the text.
        if (!director->isTextInputActive()) {
            error = "type: no text field has focus (tap one first)";
            return false;
        }
        director->injectText(text);
        stepFrames(1);
    } else if (verb == "background") {
        if (!ends(in)) return malformed("background");
        eng::Application* app = application();
        if (!app) return false;
        // Leaving calls resign and then background; foreground below calls the opposite pair in
        // reverse order. Neither steps a frame, so the script has to do so for the game to move
        // on.
        app->applicationWillResignActive();
        app->applicationDidEnterBackground();
    } else if (verb == "foreground") {
        if (!ends(in)) return malformed("foreground");
        eng::Application* app = application();
        if (!app) return false;
        app->applicationWillEnterForeground();
        app->applicationDidBecomeActive();
    } else if (verb == "screenshot") {
        const std::string path = restOfLine(in);
        if (path.empty()) return malformed("screenshot PATH");
        // No frame is stepped first, so changes made since the last frame need a frames or wait
        // step before this one.
        if (!view_->screenshot(path)) {
            error = "cannot write screenshot " + path;
            return false;
        }
    } else if (verb == "dump") {
        const std::string path = restOfLine(in);
        if (path.empty()) return malformed("dump PATH|-");
        const eng::Scene* scene = director->getRunningScene();
        if (!scene) {
            error = "no scene is running";
            return false;
        }
        // The tree is written to memory first, so the file is opened only once the whole text is
        // ready.
        std::ostringstream text;
        dumpTree(*scene, 0, text);
        return writeText(path, text.str(), error);
    } else if (verb == "state") {
        const std::string path = restOfLine(in);
        if (path.empty()) return malformed("state PATH|-");
        // The provider may be unset; that and an empty answer both end in the same error.
        const std::string state = stateProvider_ ? stateProvider_() : std::string();
        if (state.empty()) {
            error = "the running scene has no state to write";
            return false;
        }
        return writeText(path, state + "\n", error);
    } else {
        error = "unknown step \"" + verb + "\"";
        return false;
    }
    return true;
}
