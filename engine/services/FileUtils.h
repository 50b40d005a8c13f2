// Access to the application files under a resource root, and to the user's writable data directory.
#pragma once

#include <string>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils* getInstance();

    // Folder that relative application-file names resolve against. Until set, the build tree's
    // Resources/ beside the program's own folder (build/app/.. or build/tests/..), else the installed
    // application files (/usr/games/../share/games/brickmoor), else "Resources".
    void setResourceRoot(const std::string& root);
    const std::string& getResourceRoot() const;

    // An absolute path is kept; a relative one is joined to the resource root.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& dirname) const;
    // The whole file; a missing or unreadable file reads as empty.
    std::string getStringFromFile(const std::string& filename) const;
    std::vector<unsigned char> getDataFromFile(const std::string& filename) const;

    // The user's writable folder, ending in '/', created on first use. Overridable for tests and tools.
    std::string getWritablePath();
    void setWritablePath(const std::string& path);

private:
    mutable std::string resourceRoot_;
    std::string writablePath_;
};

}  // namespace eng
