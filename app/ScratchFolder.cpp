/*
 * Makes a uniquely named folder for one run and removes it with its contents on destruction.
 */
#include "app/ScratchFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

ScratchFolder::ScratchFolder(const std::string& prefix) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) {
        error_ = "cannot find the temporary folder: " + ec.message();
        return;
    }
    std::string pattern = (base / (prefix + "XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so afterwards `pattern` holds the real name.
    if (!::mkdtemp(pattern.data())) {
        error_ = "cannot make a folder in " + base.string() + ": " + std::strerror(errno);
        return;
    }
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    if (path_.empty()) return;
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}
