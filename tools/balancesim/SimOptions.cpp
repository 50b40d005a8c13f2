/*
 * Walks the argument list once, left to right, and writes each accepted value straight into the
 * SimOptions it was given. An option given twice therefore keeps its last value, and a parse that
 * fails leaves the earlier values already written. --help only sets a flag and the walk goes on,
 * so a bad option after it still makes the parse fail. The two number parsers touch their output
 * only on success, which keeps the defaults intact when a number is refused.
 */
#include "tools/balancesim/SimOptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace balancesim {

namespace {

// At most a simulated week: a longer run is a mistyped number.
constexpr double kMaxHours = 168.0;

// The end pointer must have moved and must stand on the terminator, so an empty text and "2h" are
// both refused. strtod also reads "nan" and "inf"; a NaN would pass the range test below, since
// both of its comparisons are false, hence the isfinite check.
bool parseHours(const std::string& text, double& hours) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || end == text.c_str() || *end != '\0' || !std::isfinite(value)) return false;
    if (value <= 0 || value > kMaxHours) return false;
    hours = value;
    return true;
}

bool parseSeed(const std::string& text, unsigned int& seed) {
    // strtoull would skip leading spaces and accept a sign, turning "-1" into a huge number, so
    // everything but digits is refused first.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    // errno catches what does not fit 64 bits, the comparison what fits there but not in 32:
    // 4294967296 parses without an error and is still refused.
    if (errno != 0 || value > 0xFFFFFFFFull) return false;
    seed = static_cast<unsigned int>(value);
    return true;
}

}  // namespace

const std::vector<std::string>& strategyNames() {
    static const std::vector<std::string> names = {"sensible", "idle"};
    return names;
}

bool parseOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        // The four options that take plain text differ only in their target field, so one pointer
        // serves them all; it stays null for the options whose value has to be checked.
        std::string* text = name == "--tables"    ? &options.tablesDir
                            : name == "--csv"     ? &options.csvPath
                            : name == "--plot"    ? &options.plotPath
                            : name == "--summary" ? &options.summaryPath
                                                  : nullptr;
        const bool known = text || name == "--hours" || name == "--seed" || name == "--strategy";
        if (!known) {
            error = "unknown option " + name;
            return false;
        }
        // An empty value counts as missing. An empty path in SimOptions can thus stand for an
        // option that was not given.
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = name + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        if (text) {
            *text = value;
        } else if (name == "--hours") {
            if (!parseHours(value, options.hours)) {
                error = "--hours takes a number of hours above 0 and at most 168, not " + value;
                return false;
            }
        } else if (name == "--seed") {
            if (!parseSeed(value, options.seed)) {
                error = "--seed takes a whole number from 0 to 4294967295, not " + value;
                return false;
            }
        } else {
            // Only --strategy gets this far, as the test on known names has already turned away
            // everything else.
            const auto& names = strategyNames();
            if (std::find(names.begin(), names.end(), value) == names.end()) {
                error = "--strategy is sensible or idle, not " + value;
                return false;
            }
            options.strategy = value;
        }
    }
    return true;
}

std::string usageText() {
    return "Usage: balancesim [options]\n"
           "Plays the real battle and economy headless, faster than real time, with a strategy player.\n"
           "\n"
           "  --hours H          simulated hours to play (default 1)\n"
           "  --seed N           seed of the game's random engine (default 1)\n"
           "  --strategy NAME    sensible (upgrades as a thoughtful player would) or idle (never\n"
           "                     upgrades); both step the stage the same way (default sensible)\n"
           "  --tables DIR       table files (ammo.txt, enemy.txt, ...) laid over the shipped ones\n"
           "  --csv FILE         one row a simulated minute: goods, stage, weapon levels, slot DPS,\n"
           "                     defeats\n"
           "  --plot FILE        PNG of stage and DPS over time with the milestones marked\n"
           "  --summary FILE     the milestone summary (also printed on standard output)\n"
           "  --help             this text\n";
}

}  // namespace balancesim
