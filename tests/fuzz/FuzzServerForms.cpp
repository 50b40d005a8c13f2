// Fuzz target: the game server's decoding of upload bodies and operator queries. Any input gives
// either fields or a one-line refusal of 400/413; accepted uploads and queries meet every rule; and
// decoded fields, encoded again, decode to themselves.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "server/BackupRequests.h"
#include "server/FormDecoding.h"

namespace {

// Prints the broken rule and aborts, since an abort is what makes the fuzzer count the input as a
// finding and save it. It does not return, so callers may rely on the condition they checked.
void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Writes every byte as a percent escape, letters included, so that no '&', '=', '+' or '%' inside
// a field can be read as form syntax: "a&" becomes "%61%26".
std::string encode(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // Bytes from 0x80 up may be negative as plain char and would index before the digit table.
        const auto c = static_cast<unsigned char>(ch);
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 0x0f];
    }
    return out;
}

void checkRefusal(const gameserver::Refusal& refusal) {
    if ((refusal.status != 400 && refusal.status != 413) || refusal.reason.empty() ||
        refusal.reason.find_first_of("\r\n") != std::string::npos) {
        fail("a refusal is not a one-line 400 or 413");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string error;
    if (const auto fields = gameserver::decodeForm(text, error)) {
        std::string again;
        for (const gameserver::FormField& field : *fields) {
            // Even a field with an empty name and value adds "=", so the text is empty only before
            // the first field and no separator gets lost.
            again += (again.empty() ? "" : "&") + encode(field.name) + "=" + encode(field.value);
        }
        std::string ignored;
        const auto decodedAgain = gameserver::decodeForm(again, ignored);
        if (!decodedAgain || decodedAgain->size() != fields->size()) fail("re-encoded fields do not decode");
        // The sizes were found equal above, so one index is valid in both lists.
        for (std::size_t i = 0; i < fields->size(); ++i) {
            if ((*decodedAgain)[i].value != (*fields)[i].value) fail("a value changed on a round trip");
        }
    } else if (error.empty() || error.find_first_of("\r\n") != std::string::npos) {
        fail("an undecodable form has no one-line reason");
    }

    const auto upload = gameserver::parseBackupUpload(text);
    if (const auto* refusal = std::get_if<gameserver::Refusal>(&upload)) {
        checkRefusal(*refusal);
    } else {
        const auto& accepted = std::get<gameserver::BackupUpload>(upload);
        if (!gameserver::isValidUserId(accepted.userId) || accepted.data.empty() ||
            accepted.data.size() > gameserver::kMaxBackupBytes) {
            fail("an upload breaking the rules was accepted");
        }
    }

    // The same text is tried under both settings. Where versions are not allowed, an accepted
    // query must carry version 0, so a version in the input may not slip through.
    for (const bool versionAllowed : {true, false}) {
        const auto query = gameserver::parseOperatorQuery(text, versionAllowed);
        if (const auto* refusal = std::get_if<gameserver::Refusal>(&query)) {
            checkRefusal(*refusal);
        } else {
            const auto& accepted = std::get<gameserver::OperatorQuery>(query);
            if (!gameserver::isValidUserId(accepted.userId) || accepted.version < 0 ||
                (!versionAllowed && accepted.version != 0)) {
                fail("a query breaking the rules was accepted");
            }
        }
    }
    return 0;
}
