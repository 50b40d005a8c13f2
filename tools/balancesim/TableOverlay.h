// A resource root for one run in which the table files of a folder take the place of the shipped
// ones: a temporary folder of links to the shipped application files, with data/ linking each
// shipped table unless the folder has a file of that name. Removed when the overlay goes.
#pragma once

#include <filesystem>
#include <string>

namespace balancesim {

class TableOverlay {
public:
    // Lays `tablesDir`'s files over `resourceRoot`'s data/ folder. On failure root() is empty and
    // error() says why (the folder is missing or holds no table files, or the links cannot be made).
    TableOverlay(const std::filesystem::path& resourceRoot, const std::filesystem::path& tablesDir);
    ~TableOverlay();
    TableOverlay(const TableOverlay&) = delete;
    TableOverlay& operator=(const TableOverlay&) = delete;

    const std::filesystem::path& root() const { return root_; }
    const std::string& error() const { return error_; }

private:
    bool build(const std::filesystem::path& resourceRoot, const std::filesystem::path& tablesDir);

    std::filesystem::path root_;
    std::string error_;
};

}  // namespace balancesim
