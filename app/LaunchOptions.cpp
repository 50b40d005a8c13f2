#include "app/LaunchOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/base/Random.h"
#include "engine/services/DeviceLanguage.h"
#include "engine/services/FileUtils.h"

namespace {

bool parseInt(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}

}  // namespace

void LaunchOptions::printUsage(std::FILE* out) {
    std::fputs(
        "Usage: brickmoor [options]\n"
        "  --headless          draw offscreen instead of in a window (the default without a display)\n"
        "  --frames N          frames to step headless (default 120)\n"
        "  --screenshot PATH   write the last headless frame (or the first window frame) as PNG\n"
        "  --script FILE       run the steps in FILE headless (see README: Scripted runs)\n"
        "  --size WxH          window or offscreen size in pixels (default: fit the screen; 540x960 "
        "headless)\n"
        "  --resources DIR     application files folder (default: the build tree's Resources/)\n"
        "  --data-dir DIR      folder for the stored settings (default: the user's data folder)\n"
        "  --language CODE     device language as an ISO 639 code, e.g. ko or en (default: the system's)\n"
        "  --seed N            seed of the shared random engine, for reproducible runs\n"
        "  --help              this text\n",
        out);
}

LaunchOptions::Parse LaunchOptions::parse(int argc, char** argv, LaunchOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") return Parse::Help;
        if (arg == "--headless") {
            options.headless = true;
            continue;
        }
        if (i + 1 >= argc) {
            error = arg.rfind("--", 0) == 0 ? arg + " needs a value" : "unknown option " + arg;
            return Parse::Error;
        }
        const char* value = argv[++i];
        long number = 0;
        if (arg == "--frames") {
            if (!parseInt(value, 0, 10'000'000, number)) {
                error = "--frames wants a whole number, got " + std::string(value);
                return Parse::Error;
            }
            options.frames = static_cast<int>(number);
        } else if (arg == "--screenshot") {
            options.screenshot = value;
        } else if (arg == "--script") {
            options.script = value;
        } else if (arg == "--size") {
            char tail = 0;
            if (std::sscanf(value, "%dx%d%c", &options.width, &options.height, &tail) != 2 ||
                options.width <= 0 || options.height <= 0) {
                error = "--size wants WxH, got " + std::string(value);
                return Parse::Error;
            }
        } else if (arg == "--resources") {
            options.resourceRoot = value;
        } else if (arg == "--data-dir") {
            options.dataDir = value;
        } else if (arg == "--language") {
            if (eng::DeviceLanguage::fromCode(value) == eng::LanguageType::OTHER) {
                error = "--language wants an ISO 639 code such as ko or en, got " + std::string(value);
                return Parse::Error;
            }
            options.language = value;
        } else if (arg == "--seed") {
            if (!parseInt(value, 0, 4294967295L, number)) {
                error = "--seed wants a whole number from 0 to 4294967295, got " + std::string(value);
                return Parse::Error;
            }
            options.seed = static_cast<std::uint32_t>(number);
        } else {
            error = "unknown option " + arg;
            return Parse::Error;
        }
    }
    return Parse::Run;
}

void LaunchOptions::applyToEngine() const {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    if (!resourceRoot.empty()) files->setResourceRoot(resourceRoot);
    if (!dataDir.empty()) files->setWritablePath(dataDir);
    if (!language.empty()) eng::DeviceLanguage::setOverride(eng::DeviceLanguage::fromCode(language.c_str()));
    if (seed) eng::Random::seed(*seed);
}

bool LaunchOptions::runsHeadless() const {
    return headless || !script.empty() || !(std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"));
}
