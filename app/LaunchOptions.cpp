/*
 * Turns the command line into a LaunchOptions and carries the result over to the engine. One table
 * holds each option's name, value placeholder, help text and a small setter; parse finds an
 * argument there and lets the setter check and store the value, while printUsage prints the same
 * table. Parsing stops at the first error, and combinations are checked once all arguments are
 * read. Parsing only records the overrides: they reach the engine when applyToEngine is called.
 */
#include "app/LaunchOptions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "config/BuildSettings.h"
#include "config/InstallLayout.h"
#include "engine/base/Random.h"
#include "engine/services/DeviceLanguage.h"
#include "engine/services/FileUtils.h"

namespace {

// Accepts the text only if all of it is a decimal number within the range, both ends included:
// "12" passes, while "12px" and empty text fail. On failure `out` keeps its old value.
bool parseInt(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a leftover value would
    // reject a good number.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}

// An http or https URL with a host, and nothing in it that could end or split it.
bool isServerUrl(const std::string& url) {
    // isgraph is undefined for negative values, which a plain char can hold for bytes above 127;
    // hence the unsigned parameter. Blanks and control characters fail the test.
    const auto printable = [](unsigned char c) { return std::isgraph(c) != 0; };
    if (!std::all_of(url.begin(), url.end(), printable)) return false;
    for (const char* scheme : {"http://", "https://"}) {
        const std::size_t length = std::strlen(scheme);
        if (url.compare(0, length, scheme) == 0) return url.size() > length && url[length] != '/';
    }
    return false;
}

// The largest window or offscreen side: a typo must not ask for gigabytes of pixels.
constexpr long kMaxSide = 8192;

using Apply = bool (*)(LaunchOptions& options, const char* value, std::string& error);

// One command-line option: its name, the placeholder of its value (null for a switch), its help text
// and what it sets. The usage text is written from this table, so the two cannot drift apart.
struct OptionEntry {
    const char* name;
    const char* value;
    const char* help;
    // Returns false with `error` filled in to refuse a value. For a switch the value passed in is
    // null, so its setter must not read it.
    Apply apply;
};

// The result is false in every case, so a setter can refuse with a single return. `range` brings
// its own leading blank.
bool wantsWhole(const char* option, const char* range, const char* value, std::string& error) {
    error = std::string(option) + " wants a whole number" + range + ", got " + value;
    return false;
}

// The order here is the order of the help text. The setters capture nothing, since only such
// lambdas convert to the plain function pointer Apply.
const OptionEntry kOptions[] = {
    {"--headless", nullptr, "draw offscreen instead of in a window (the default without a display)",
     [](LaunchOptions& o, const char*, std::string&) {
         o.headless = true;
         return true;
     }},
    {"--window", nullptr, "open a window or stop with an error (without it, no display means headless)",
     [](LaunchOptions& o, const char*, std::string&) {
         o.window = true;
         return true;
     }},
    {"--demo", nullptr, "show the engine demo: every drawable of the engine on one screen",
     [](LaunchOptions& o, const char*, std::string&) {
         o.demo = true;
         return true;
     }},
    {"--frames", "N", "frames to run, then quit as closing the window does (headless default 120)",
     [](LaunchOptions& o, const char* v, std::string& error) {
         long number = 0;
         if (!parseInt(v, 1, 10'000'000, number))
             return wantsWhole("--frames", " from 1 to 10000000", v, error);
         // The upper bound checked above fits an int, so the cast loses nothing.
         o.frames = static_cast<int>(number);
         return true;
     }},
    {"--screenshot", "PATH", "write the last headless frame (or the first window frame) as PNG",
     [](LaunchOptions& o, const char* v, std::string&) {
         o.screenshot = v;
         return true;
     }},
    {"--script", "FILE", "run the steps in FILE headless (see README: Scripted runs)",
     [](LaunchOptions& o, const char* v, std::string&) {
         o.script = v;
         return true;
     }},
    {"--size", "WxH", "window or offscreen size in pixels (default: fit the screen; 540x960 headless)",
     [](LaunchOptions& o, const char* v, std::string& error) {
         const std::string text = v;
         // Split at the first x: "540x960" gives 540 and 960, while "5x6x7" leaves "6x7" for the
         // height, which parseInt refuses.
         const std::size_t x = text.find('x');
         long width = 0, height = 0;
         if (x == std::string::npos || !parseInt(text.substr(0, x).c_str(), 1, kMaxSide, width) ||
             !parseInt(text.substr(x + 1).c_str(), 1, kMaxSide, height)) {
             error = "--size wants WxH with sides from 1 to " + std::to_string(kMaxSide) + ", got " + text;
             return false;
         }
         o.width = static_cast<int>(width);
         o.height = static_cast<int>(height);
         return true;
     }},
    {"--renderer", "KIND", "gl, software, or auto: OpenGL where it can be made, else software (default)",
     [](LaunchOptions& o, const char* v, std::string& error) {
         const std::optional<eng::RendererChoice> choice = eng::parseRendererChoice(v);
         if (!choice) {
             error = "--renderer wants auto, gl or software, got " + std::string(v);
             return false;
         }
         o.renderer = *choice;
         return true;
     }},
    {"--stats", nullptr, "show the frame statistics over the picture (F3 toggles them in a window)",
     [](LaunchOptions& o, const char*, std::string&) {
         o.stats = true;
         return true;
     }},
    {"--resources", "DIR",
     "application files folder (default: the build tree's Resources/, else the installed ones)",
     [](LaunchOptions& o, const char* v, std::string&) {
         o.resourceRoot = v;
         return true;
     }},
    {"--data-dir", "DIR",
     "folder for the stored settings (default: the user's data folder; a fresh one for --script)",
     [](LaunchOptions& o, const char* v, std::string&) {
         o.dataDir = v;
         return true;
     }},
    {"--server", "URL", "the game server's base URL (default: the build's BRICKMOOR_SERVER_URL)",
     [](LaunchOptions& o, const char* v, std::string& error) {
         std::string url = v;
         while (url.size() > 1 && url.back() == '/')
             url.pop_back();
         if (!isServerUrl(url)) {
             error = "--server wants an http:// or https:// URL with a host, got " + std::string(v);
             return false;
         }
         o.serverUrl = url;
         return true;
     }},
    {"--language", "CODE", "device language as an ISO 639 code, e.g. ko or en (default: the system's)",
     [](LaunchOptions& o, const char* v, std::string& error) {
         // The code is only checked here and stored as text; applyToEngine converts it again when
         // it sets the override.
         if (eng::DeviceLanguage::fromCode(v) == eng::LanguageType::OTHER) {
             error = "--language wants an ISO 639 code such as ko or en, got " + std::string(v);
             return false;
         }
         o.language = v;
         return true;
     }},
    {"--seed", "N", "seed of the shared random engine, for reproducible runs",
     [](LaunchOptions& o, const char* v, std::string& error) {
         long number = 0;
         if (!parseInt(v, 0, 4294967295L, number))
             return wantsWhole("--seed", " from 0 to 4294967295", v, error);
         // The upper bound is the largest 32-bit value, so the number survives the cast unchanged.
         o.seed = static_cast<std::uint32_t>(number);
         return true;
     }},
};

// Names must match exactly, so "--frames=10" is not found; a value has to be an argument of its
// own. Null means no such option.
const OptionEntry* findOption(const std::string& name) {
    const auto found = std::find_if(std::begin(kOptions), std::end(kOptions),
                                    [&](const OptionEntry& option) { return name == option.name; });
    return found == std::end(kOptions) ? nullptr : found;
}

}  // namespace

// The build's server is filled in first, so it holds unless --server replaces it.
LaunchOptions::LaunchOptions() : serverUrl(config::kServerUrl) {}

void LaunchOptions::printUsage(std::FILE* out) {
    std::fputs("Usage: brickmoor [options]\n", out);
    for (const OptionEntry& option : kOptions) {
        // Name and placeholder are joined before padding, for instance "--frames N" to 19 columns,
        // so that the help texts line up.
        const std::string left =
            std::string(option.name) + (option.value ? std::string(" ") + option.value : "");
        std::fprintf(out, "  %-19s %s\n", left.c_str(), option.help);
    }
    // These two have no table entry because parse handles them itself, so their lines are written
    // by hand.
    std::fprintf(out, "  %-19s %s\n", "--version", "the program's version");
    std::fprintf(out, "  %-19s %s\n", "--help", "this text");
}

void LaunchOptions::printVersion(std::FILE* out) {
    std::fprintf(out, "brickmoor %s\n", config::kVersion);
}

LaunchOptions::Parse LaunchOptions::parse(int argc, char** argv, LaunchOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help and version end the parse at once: later arguments are not looked at and the
        // combination checks are skipped, but a bad argument before them still wins.
        if (arg == "--help") return Parse::Help;
        if (arg == "--version") return Parse::Version;
        const OptionEntry* option = findOption(arg);
        if (!option) {
            // rfind from position 0 tests only the start of the text, so "-x" is reported as an
            // option and "run.txt" as an argument.
            error = arg.rfind("-", 0) == 0 ? "unknown option " + arg : "unexpected argument " + arg;
            return Parse::Error;
        }
        const char* value = nullptr;
        if (option->value) {
            if (i + 1 >= argc) {
                error = arg + " needs a value (" + option->value + ")";
                return Parse::Error;
            }
            // The next argument is taken whatever it looks like and is not read again as an
            // option: "--script --demo" names a script called "--demo".
            value = argv[++i];
        }
        if (!option->apply(options, value, error)) return Parse::Error;
    }
    // Checked after the loop, so the order in which the options were given does not matter.
    if (options.window && options.headless) {
        error = "--window and --headless cannot be combined";
        return Parse::Error;
    }
    if (options.window && !options.script.empty()) {
        error = "--script runs headless, so it cannot be combined with --window";
        return Parse::Error;
    }
    if (options.frames && !options.script.empty()) {
        error = "--script steps its own frames, so it cannot be combined with --frames";
        return Parse::Error;
    }
    return Parse::Run;
}

// Whatever was not given is skipped, which leaves the engine's own setting in place. The seed is
// tested for presence, not for its value, so 0 is a usable seed.
void LaunchOptions::applyToEngine() const {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    if (!resourceRoot.empty()) files->setResourceRoot(resourceRoot);
    if (!dataDir.empty()) files->setWritablePath(dataDir);
    if (!language.empty()) eng::DeviceLanguage::setOverride(eng::DeviceLanguage::fromCode(language.c_str()));
    if (seed) eng::Random::seed(*seed);
}

bool LaunchOptions::runsHeadless() const {
    // An explicit window is decided before the display is looked at, so a machine without one
    // fails to open it instead of quietly running headless.
    if (window) return false;
    return headless || !script.empty() || !(std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"));
}
