/*
 * Masks connection details in libpq error text. The constructor has libpq split the URL into its
 * values and keeps those, plus the URL itself, longest first. scrub() works on a copy of the
 * message: it replaces the kept values, folds the text onto one line and last masks what stands in
 * quotes.
 */
#include "server/PostgresMessageScrubber.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace gameserver {

namespace {

constexpr const char* kHidden = "***";

bool showable(const char* keyword) {
    return std::strcmp(keyword, "host") == 0 || std::strcmp(keyword, "hostaddr") == 0 ||
           std::strcmp(keyword, "port") == 0;
}

bool partOfWord(const std::string& text, std::size_t at) {
    return at < text.size() && std::isalnum(static_cast<unsigned char>(text[at]));
}

// Every occurrence of value that stands on its own: a short value ("P") is left inside longer words
// ("TCP/IP"), where it is not the value quoted.
void hideAll(std::string& text, const std::string& value) {
    for (std::size_t at = text.find(value); at != std::string::npos; at = text.find(value, at + 1)) {
        // A match is skipped when a letter or digit at its edge touches another outside it: "P" in
        // "TCP/IP" follows "C" and then "I", so both stay. A value starting with "/" is hidden
        // even after a letter.
        if ((at > 0 && partOfWord(text, at - 1) && partOfWord(text, at)) ||
            (partOfWord(text, at + value.size()) && partOfWord(text, at + value.size() - 1))) {
            continue;
        }
        text.replace(at, value.size(), kHidden);
    }
}

// Every "quoted" span becomes "***"; an unclosed quote hides the rest of the text.
std::string hideQuoted(const std::string& text) {
    std::string out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t open = text.find('"', from);
        if (open == std::string::npos) return out + text.substr(from);
        out += text.substr(from, open - from + 1) + kHidden;
        const std::size_t close = text.find('"', open + 1);
        if (close == std::string::npos) return out + '"';
        out += '"';
        from = close + 1;
    }
}

}  // namespace

PostgresMessageScrubber::PostgresMessageScrubber(const std::string& url) {
    secrets_.push_back(url);
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &error);
    PQfreemem(error);
    for (const PQconninfoOption* option = options; option != nullptr && option->keyword != nullptr;
         ++option) {
        if (option->val != nullptr && *option->val != '\0' && !showable(option->keyword))
            secrets_.emplace_back(option->val);
    }
    PQconninfoFree(options);
    // With user "abc" and password "abc-def", hiding "abc" first would leave "***-def", which the
    // password no longer matches.
    std::sort(secrets_.begin(), secrets_.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

std::string PostgresMessageScrubber::scrub(const char* message) const {
    std::string text = message != nullptr ? message : "";
    // Values are replaced before the whitespace is folded, since one holding a tab or two spaces
    // in a row would not be found afterwards.
    for (const std::string& secret : secrets_)
        hideAll(text, secret);
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    text.erase(std::unique(text.begin(), text.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
               text.end());
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return hideQuoted(text);
}

}  // namespace gameserver
