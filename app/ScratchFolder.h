// A private folder of its own for one run (made with mkdtemp under the system's temporary folder, so
// no other user can have made it or see into it), removed with everything in it when the object goes.
#pragma once

#include <filesystem>
#include <string>

class ScratchFolder {
public:
    // `prefix` starts the folder's name. On failure path() is empty and error() says why.
    explicit ScratchFolder(const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    const std::string& error() const { return error_; }

private:
    std::filesystem::path path_;
    std::string error_;
};
