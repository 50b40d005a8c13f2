// Fuzz target: the two save documents. Each input is applied as the goods and as the progress document
// of the profile; whatever was read must be writable again, so that the next save keeps the player's
// progress, and whatever a restore would summarise must be read by the load. The profile's owned items
// are dropped after each input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/GameMgr.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "platform/DesktopHost.h"
#include "profile/SaveDocuments.h"
#include "profile/UserInfo.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The stored settings live in a scratch folder; the catalogue is the shipped one.
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("brickmoor-fuzz-save-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    });
    eng::UserDefault::setDatabasePath((dir / "settings.sqlite").string());
    platform::DesktopHost::install();
    eng::FileUtils::getInstance()->setResourceRoot(BRICKMOOR_SOURCE_RESOURCES_DIR);
    if (!GameMgr::LoadData()) {
        std::fprintf(stderr, "fuzz_save_documents: %s\n", GameMgr::GetParseErrorDesc().c_str());
        std::abort();
    }
    UserInfo::setMissionNotice(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    UserInfo& user = *UserInfo::Instance();
    if (SaveDocuments::ReadGoods(text, user) && SaveDocuments::WriteGoods(user).empty()) {
        std::fprintf(stderr, "goods document read but not writable again\n");
        std::abort();
    }
    // A restore takes only what the load reads.
    const bool summarised = SaveDocuments::SummariseProgress(text).has_value();
    const bool read = SaveDocuments::ReadProgress(text, user);
    if (read && SaveDocuments::WriteProgress(user).empty()) {
        std::fprintf(stderr, "progress document read but not writable again\n");
        std::abort();
    }
    if (summarised && !read) {
        std::fprintf(stderr, "progress document summarised for a restore but refused by the load\n");
        std::abort();
    }
    std::vector<int> owned;
    for (const auto& entry : user.getAmmo())
        owned.push_back(entry.first);
    for (int unique : owned)
        user.eraseAmmo(unique);
    owned.clear();
    for (const auto& entry : user.getPart())
        owned.push_back(entry.first);
    for (int unique : owned)
        user.erasePart(unique);
    return 0;
}
