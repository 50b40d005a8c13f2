/*
 * Turns application-file names into full paths, reads whole files through them, and supplies the
 * user's writable folder. Lookups and reads go through fullPathForFilename(), which joins relative
 * names to the resource root. Both the root and the writable folder are worked out on first need
 * and then kept in their members, where an empty string means not yet known.
 */
#include "engine/services/FileUtils.h"

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "config/InstallLayout.h"

namespace eng {

namespace {

std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path.push_back('/');
    return path;
}

// Found from the program's own folder, so that it does not matter where the program is started from:
// a program in the build tree (build/app/, build/tests/) reads the build tree's Resources/, an installed
// one the application files installed beside it.
std::string defaultResourceRoot() {
    char* base = SDL_GetBasePath();
    if (!base) return "Resources";
    // SDL's base path ends in a separator, so this parent_path() only strips it: "/x/build/app/"
    // gives "/x/build/app". The parent_path() in the loop then climbs to "/x/build".
    const std::filesystem::path programFolder = std::filesystem::path(base).parent_path();
    SDL_free(base);
    for (const std::filesystem::path& candidate :
         {programFolder.parent_path() / "Resources", programFolder / config::kResourcesFromProgram}) {
        std::error_code error;
        // The error overload makes an absent candidate count as false instead of throwing.
        // Normalizing folds the climb out of the result: "/usr/games/../share/x" becomes
        // "/usr/share/x".
        if (std::filesystem::is_directory(candidate, error)) return candidate.lexically_normal().string();
    }
    return "Resources";
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::setResourceRoot(const std::string& root) {
    resourceRoot_ = root;
}

const std::string& FileUtils::getResourceRoot() const {
    // Setting an empty root therefore brings the default search back at the next call.
    if (resourceRoot_.empty()) resourceRoot_ = defaultResourceRoot();
    return resourceRoot_;
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return {};
    if (filename.front() == '/') return filename;
    return withTrailingSlash(getResourceRoot()) + filename;
}

bool FileUtils::isFileExist(const std::string& filename) const {
    std::error_code error;
    return !filename.empty() && std::filesystem::is_regular_file(fullPathForFilename(filename), error);
}

bool FileUtils::isDirectoryExist(const std::string& dirname) const {
    std::error_code error;
    return !dirname.empty() && std::filesystem::is_directory(fullPathForFilename(dirname), error);
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    const std::vector<unsigned char> bytes = getDataFromFile(filename);
    return {bytes.begin(), bytes.end()};
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& filename) const {
    // A directory or an empty name stops here, so the caller gets the same empty result as for an
    // empty file.
    if (!isFileExist(filename)) return {};
    std::ifstream in(fullPathForFilename(filename), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string FileUtils::getWritablePath() {
    if (writablePath_.empty()) {
        if (char* pref = SDL_GetPrefPath("Brickmoor", "Brickmoor")) {
            writablePath_ = pref;
            SDL_free(pref);
        } else {
            // Without a folder from SDL, data goes to the current working directory.
            writablePath_ = "./";
        }
    }
    // Repeated on every call, so a folder removed meanwhile is made again. A failure is not
    // reported: the path is returned all the same.
    std::error_code error;
    std::filesystem::create_directories(writablePath_, error);
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& path) {
    writablePath_ = withTrailingSlash(path);
}

}  // namespace eng
