/*
 * Builds a temporary resource root out of symbolic links, with data/ as a real folder inside it.
 * The tables folder is checked before anything is created, and root_ is set only once the
 * temporary folder exists, so a root_ that is not empty tells the constructor and destructor that
 * there is something to remove.
 */
#include "tools/balancesim/TableOverlay.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace balancesim {

namespace {

constexpr const char* kDataFolder = "data";

// Links `target` at `link`, replacing a link already there.
bool linkFile(const fs::path& target, const fs::path& link, std::string& error) {
    std::error_code ec;
    fs::remove(link, ec);
    // The target is made absolute because a relative link would be resolved from the link's own
    // folder. This call also overwrites the result of the removal, so only the linking decides
    // success.
    fs::create_symlink(fs::absolute(target), link, ec);
    if (ec) error = "cannot link " + link.string() + ": " + ec.message();
    return !ec;
}

}  // namespace

TableOverlay::TableOverlay(const fs::path& resourceRoot, const fs::path& tablesDir) {
    // The destructor runs after a failed build too; clearing root_ leaves it nothing to do and
    // gives callers their sign of failure.
    if (!build(resourceRoot, tablesDir) && !root_.empty()) {
        std::error_code ec;
        fs::remove_all(root_, ec);
        root_.clear();
    }
}

TableOverlay::~TableOverlay() {
    if (root_.empty()) return;
    // Removes the links, never what they point at.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

bool TableOverlay::build(const fs::path& resourceRoot, const fs::path& tablesDir) {
    std::error_code ec;
    std::vector<fs::path> tables;
    for (const fs::directory_entry& entry : fs::directory_iterator(tablesDir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") tables.push_back(entry.path());
    if (ec) {
        error_ = "cannot read the tables folder " + tablesDir.string() + ": " + ec.message();
        return false;
    }
    if (tables.empty()) {
        error_ = "the tables folder " + tablesDir.string() + " holds no .txt table";
        return false;
    }

    std::string pattern = (fs::temp_directory_path() / "balancesim-tables-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, which afterwards
    // holds the real folder name.
    if (!::mkdtemp(pattern.data())) {
        error_ = "cannot make a temporary folder for the tables";
        return false;
    }
    root_ = pattern;
    for (const fs::directory_entry& entry : fs::directory_iterator(resourceRoot, ec)) {
        const fs::path name = entry.path().filename();
        // Linking data/ as a whole would make later replacements land in the shipped folder
        // itself.
        if (name == kDataFolder) continue;
        if (!linkFile(entry.path(), root_ / name, error_)) return false;
    }
    if (ec) {
        error_ = "cannot read the resources " + resourceRoot.string() + ": " + ec.message();
        return false;
    }
    const fs::path data = root_ / kDataFolder;
    fs::create_directory(data, ec);
    for (const fs::directory_entry& entry : fs::directory_iterator(resourceRoot / kDataFolder, ec))
        if (!linkFile(entry.path(), data / entry.path().filename(), error_)) return false;
    // These must come after the shipped tables, since the later link wins: data/ammo.txt first
    // points at the shipped file, then at the one from the tables folder. A table with no shipped
    // namesake is simply added.
    for (const fs::path& table : tables)
        if (!linkFile(table, data / table.filename(), error_)) return false;
    if (ec) {
        error_ = "cannot lay out " + data.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace balancesim
