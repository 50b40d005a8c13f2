/*
 * Splits a form body into decoded names and values. decodeForm cuts the text at '&' and at the
 * first '=' while it is still encoded, then has percentDecode undo each side, so an encoded
 * separator stays part of its name or value. Fields keep their order and repeats, and the first
 * bad encoding ends the whole parse with a reason in error.
 */
#include "server/FormDecoding.h"

namespace gameserver {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A field name fit to quote in a one-line reason.
std::string quotedName(const std::string& name) {
    // The name comes from the request, so one with a line break or of great length must not reach
    // the reason.
    const bool printable =
        !name.empty() && name.size() <= 32 &&
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.") ==
            std::string::npos;
    return printable ? "field " + name : "a field";
}

}  // namespace

bool percentDecode(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // Plain characters go over a run at a time: a backup is mostly one long run.
        std::size_t plain = i;
        while (plain < text.size() && text[plain] != '%' && text[plain] != '+')
            ++plain;
        out.append(text.substr(i, plain - i));
        i = plain;
        if (i == text.size()) break;
        if (text[i] == '+') {
            out += ' ';
            ++i;
            continue;
        }
        // Both digits must be there: in "a%41" i is 1 and i + 2 is 3, inside the 4 characters,
        // while "a%4" is refused.
        if (i + 2 >= text.size()) return false;
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        // %2B gives 2 * 16 + 11 = 43, a plus sign, which does not become a space because i moves
        // past it.
        out += static_cast<char>(high * 16 + low);
        i += 3;
    }
    return true;
}

std::optional<std::vector<FormField>> decodeForm(std::string_view text, std::string& error) {
    std::vector<FormField> fields;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view pair = text.substr(start, end - start);
        // After the last pair this is size + 1, which ends the loop.
        start = end + 1;
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        FormField field;
        // Without an '=', equals is npos and substr takes the whole pair as the name, leaving the
        // value empty.
        if (!percentDecode(pair.substr(0, equals), field.name)) {
            error = "bad percent-encoding in a field name";
            return std::nullopt;
        }
        if (equals != std::string_view::npos && !percentDecode(pair.substr(equals + 1), field.value)) {
            error = "bad percent-encoding in " + quotedName(field.name);
            return std::nullopt;
        }
        fields.push_back(std::move(field));
    }
    return fields;
}

}  // namespace gameserver
