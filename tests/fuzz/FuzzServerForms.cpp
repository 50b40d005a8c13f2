// Fuzz target: the game server's decoding of upload bodies, code requests, operator queries and
// restore codes. Any input gives either fields or a one-line refusal of 400/413; accepted uploads,
// requests, queries and codes meet every rule; and decoded fields, encoded again (here, and as the
// server encodes the backups it serves), decode to themselves.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "server/BackupRequests.h"
#include "server/FormDecoding.h"
#include "server/FormEncoding.h"
#include "server/RestoreCode.h"

namespace {

// Aborting is what makes the fuzzer count a broken rule as a crash and keep the input that caused
// it; the message goes to stderr first.
void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Escapes every byte, letters included, so a '&', '=', '+' or '%' inside a field can't be read as
// form syntax: "a&" becomes "%61%26".
std::string encode(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // Where char is signed, a byte from 0x80 up would be negative and c >> 4 would index
        // before kHex.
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

// The same input goes to each decoder in turn, and a refusal by one doesn't stop the others from
// being tried.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string error;
    if (const auto fields = gameserver::decodeForm(text, error)) {
        std::string again;
        for (const gameserver::FormField& field : *fields) {
            // Each pair adds at least "=", so again is empty only before the first field, and even
            // a field with empty name and value gets its separator.
            again += (again.empty() ? "" : "&") + encode(field.name) + "=" + encode(field.value);
        }
        std::string ignored;
        const auto decodedAgain = gameserver::decodeForm(again, ignored);
        // A form that gave no fields is encoded as empty text, which must decode to no fields
        // again.
        if (!decodedAgain || decodedAgain->size() != fields->size()) fail("re-encoded fields do not decode");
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
        // The variant holds no Refusal here, so std::get can't throw.
        const auto& accepted = std::get<gameserver::BackupUpload>(upload);
        if (!gameserver::isValidUserId(accepted.userId) || accepted.data.empty() ||
            accepted.data.size() > gameserver::kMaxBackupBytes ||
            accepted.goods.size() > gameserver::kMaxBackupBytes) {
            fail("an upload breaking the rules was accepted");
        }
    }

    for (const auto request : {gameserver::OperatorRequest::Read, gameserver::OperatorRequest::History,
                               gameserver::OperatorRequest::RestoreCode}) {
        const auto query = gameserver::parseOperatorQuery(text, request);
        if (const auto* refusal = std::get_if<gameserver::Refusal>(&query)) {
            checkRefusal(*refusal);
        } else {
            const auto& accepted = std::get<gameserver::OperatorQuery>(query);
            // A history query must leave the version at 0, a restore-code query must name one from
            // 1 up, and a read takes 0 or more. Version 0 therefore passes for the first and last
            // but not for a restore code.
            const bool versionBroken = request == gameserver::OperatorRequest::History ? accepted.version != 0
                                       : request == gameserver::OperatorRequest::RestoreCode
                                           ? accepted.version < 1
                                           : accepted.version < 0;
            // Only a read may ask for the goods.
            const bool partBroken = accepted.goods && request != gameserver::OperatorRequest::Read;
            if (!gameserver::isValidUserId(accepted.userId) || versionBroken || partBroken) {
                fail("a query breaking the rules was accepted");
            }
        }
    }

    if (const auto normalized = gameserver::normalizeRestoreCode(text)) {
        // Normalizing must also be stable: a second pass over an accepted code has to accept it
        // and give the same text.
        if (normalized->size() != gameserver::kRestoreCodeLength ||
            normalized->find_first_not_of(gameserver::kRestoreCodeAlphabet) != std::string::npos ||
            gameserver::normalizeRestoreCode(*normalized) != normalized) {
            fail("an accepted restore code is not 8 characters of the alphabet");
        }
    }
    // This runs on the whole raw input, zero bytes and invalid UTF-8 included, whether or not it
    // decoded as a form.
    std::string served;
    if (!gameserver::percentDecode(gameserver::formEncode(text), served) || served != text)
        fail("a served value does not decode to itself");

    const auto code = gameserver::parseCodeRequest(text);
    if (const auto* refusal = std::get_if<gameserver::Refusal>(&code)) {
        checkRefusal(*refusal);
    } else if (!gameserver::isValidUserId(std::get<gameserver::CodeRequest>(code).userId)) {
        fail("a code request breaking the rules was accepted");
    }
    return 0;
}
