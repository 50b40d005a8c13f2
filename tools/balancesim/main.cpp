// balancesim: plays the real battle and economy headless, far faster than real time, with a strategy
// player, and writes the milestone summary (standard output and --summary), a CSV time series and a
// plot. See usageText() for the options.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tools/balancesim/Plot.h"
#include "tools/balancesim/SimOptions.h"
#include "tools/balancesim/Simulation.h"
#include "tools/balancesim/TableOverlay.h"

using namespace balancesim;

namespace {

// Opening, writing and flushing are each tested, and the first failure skips the rest.
bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    return out && (out << text) && out.flush();
}

// Returns the exit code so that main can report and leave in one statement. Code 1 stands for a
// failed run or output, as opposed to 2 for a bad command line.
int fail(const std::string& message) {
    std::fprintf(stderr, "balancesim: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    SimOptions options;
    std::string error;
    if (!parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        // A wrong command line prints the usage on standard error, while --help prints it on
        // standard output and succeeds.
        std::fprintf(stderr, "balancesim: %s\n\n%s", error.c_str(), usageText().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }

    std::string resourceRoot = BRICKMOOR_RESOURCES_DIR;
    // Declared outside the block because resourceRoot will point into the overlay's folder: the
    // links have to last through the run, and they are removed on whichever return ends main.
    std::unique_ptr<TableOverlay> overlay;
    if (!options.tablesDir.empty()) {
        overlay = std::make_unique<TableOverlay>(resourceRoot, options.tablesDir);
        // The constructor reports failure through an empty root, so this test must come before the
        // root is used.
        if (overlay->root().empty()) return fail(overlay->error());
        resourceRoot = overlay->root().string();
    }

    SimResult result;
    if (!runSimulation(options, resourceRoot, result, error)) return fail(error);

    const std::string summary = result.milestones.toJson();
    // Printed before any file is written, so the summary of a long run is not lost when a path
    // turns out to be unwritable. The files follow in the order summary, CSV, plot, and the first
    // failure leaves the later ones unwritten.
    std::fputs(summary.c_str(), stdout);
    if (!options.summaryPath.empty() && !writeText(options.summaryPath, summary))
        return fail("cannot write " + options.summaryPath);
    if (!options.csvPath.empty() && !writeCsv(options.csvPath, result.samples))
        return fail("cannot write " + options.csvPath);
    const std::string title =
        "Brickmoor balance: " + options.strategy + " player, seed " + std::to_string(options.seed);
    if (!options.plotPath.empty() && !writePlot(options.plotPath, title, result.samples, result.milestones))
        return fail("cannot write " + options.plotPath);

    const double hours = result.simulatedSeconds / 3600.0;
    // 3600 simulated seconds in 2 s of wall time read as 1800x. A wall time of zero prints 0
    // instead of dividing by it.
    std::fprintf(stderr, "balancesim: %.2f simulated hours in %.2f s of wall time (%.0fx real time)\n", hours,
                 result.wallSeconds,
                 result.wallSeconds > 0 ? result.simulatedSeconds / result.wallSeconds : 0);
    return 0;
}
