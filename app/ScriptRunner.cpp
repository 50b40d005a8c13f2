#include "app/ScriptRunner.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <typeinfo>
#include <vector>

#include "engine/app/Director.h"
#include "engine/events/KeyCode.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/view/HeadlessView.h"

namespace {

std::string typeName(const eng::Node& node) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(typeid(node).name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? name.get() : typeid(node).name();
}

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

int framesFor(float seconds) {
    return std::max(1, static_cast<int>(std::ceil(seconds / ScriptRunner::kFrameTime)));
}

}  // namespace

bool ScriptRunner::run(const std::string& script, std::string& error) {
    std::istringstream lines(script);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        if (!runStep(line.substr(first), error)) {
            error = "line " + std::to_string(number) + ": " + error;
            return false;
        }
    }
    return true;
}

void ScriptRunner::stepFrames(int count) {
    for (int i = 0; i < count; ++i)
        eng::Director::getInstance()->mainLoop(kFrameTime);
}

bool ScriptRunner::runStep(const std::string& line, std::string& error) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    eng::Director* director = eng::Director::getInstance();
    auto malformed = [&](const char* usage) {
        error = "expected \"" + std::string(usage) + "\", got \"" + line + "\"";
        return false;
    };

    if (verb == "frames") {
        int count = 0;
        if (!(in >> count) || count < 0) return malformed("frames N");
        stepFrames(count);
    } else if (verb == "wait") {
        float seconds = 0;
        if (!(in >> seconds) || !(seconds >= 0)) return malformed("wait SECONDS");
        stepFrames(framesFor(seconds));
    } else if (verb == "tap") {
        float x = 0, y = 0;
        if (!(in >> x >> y)) return malformed("tap X Y");
        director->injectTouch(eng::TouchPhase::Began, {x, y});
        stepFrames(1);
        director->injectTouch(eng::TouchPhase::Ended, {x, y});
        stepFrames(1);
    } else if (verb == "drag") {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0, seconds = 0.3f;
        if (!(in >> x1 >> y1 >> x2 >> y2)) return malformed("drag X1 Y1 X2 Y2 [SECONDS]");
        if (!(in >> seconds)) seconds = 0.3f;
        const int steps = framesFor(seconds);
        director->injectTouch(eng::TouchPhase::Began, {x1, y1});
        stepFrames(1);
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            director->injectTouch(eng::TouchPhase::Moved, {x1 + (x2 - x1) * t, y1 + (y2 - y1) * t});
            stepFrames(1);
        }
        director->injectTouch(eng::TouchPhase::Ended, {x2, y2});
        stepFrames(1);
    } else if (verb == "key") {
        std::string name;
        in >> name;
        eng::KeyCode key = eng::KeyCode::KEY_NONE;
        if (name == "back") key = eng::KeyCode::KEY_BACK;
        if (name == "enter") key = eng::KeyCode::KEY_ENTER;
        if (name == "space") key = eng::KeyCode::KEY_SPACE;
        if (key == eng::KeyCode::KEY_NONE) return malformed("key back|enter|space");
        director->injectKey(key, true);
        director->injectKey(key, false);
        stepFrames(1);
    } else if (verb == "screenshot") {
        std::string path;
        if (!(in >> path)) return malformed("screenshot PATH");
        if (!view_->screenshot(path)) {
            error = "cannot write screenshot " + path;
            return false;
        }
    } else if (verb == "dump") {
        std::string path;
        if (!(in >> path)) return malformed("dump PATH|-");
        const eng::Scene* scene = director->getRunningScene();
        if (!scene) {
            error = "no scene is running";
            return false;
        }
        std::ostringstream text;
        dumpTree(*scene, 0, text);
        if (path == "-") {
            std::fputs(text.str().c_str(), stdout);
        } else {
            std::ofstream file(path, std::ios::trunc);
            if (!(file << text.str())) {
                error = "cannot write " + path;
                return false;
            }
        }
    } else {
        error = "unknown step \"" + verb + "\"";
        return false;
    }
    return true;
}
