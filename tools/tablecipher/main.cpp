// tablecipher: turns a data table into the host cipher text the game's loader reads, and back.
//
//   tablecipher encrypt <plain.txt> [<out>]   plain JSON array of rows -> cipher text
//   tablecipher decrypt <cipher.txt> [<out>]  cipher text -> plain JSON
//
// Without <out> the result goes to standard output. The key is the build's cipher key.
#include <rapidjson/document.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/DesktopHost.h"
#include "profile/KvEncrypt.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: tablecipher encrypt|decrypt <input> [<output>]\n"
                 "  encrypt  plain JSON table (an array of row objects) to cipher text\n"
                 "  decrypt  cipher text back to the plain JSON table\n");
    return 2;
}

bool readFile(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

bool writeOut(const char* path, const std::string& text) {
    if (path == nullptr) {
        std::cout << text;
        return static_cast<bool>(std::cout.flush());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

// The loader takes plain text only when it begins with "[" and parses as an array of objects.
bool isTable(const std::string& text, std::string& why) {
    if (text.empty() || text[0] != '[') {
        why = "plain text must begin with '['";
        return false;
    }
    rapidjson::Document document;
    document.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag>(text.data(),
                                                                                           text.size());
    if (document.HasParseError() || !document.IsArray()) {
        why = "not a JSON array";
        return false;
    }
    for (const auto& row : document.GetArray()) {
        if (!row.IsObject()) {
            why = "an element of the array is not an object";
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) return usage();
    const bool encrypt = std::strcmp(argv[1], "encrypt") == 0;
    if (!encrypt && std::strcmp(argv[1], "decrypt") != 0) return usage();
    const char* output = argc == 4 ? argv[3] : nullptr;

    std::string input;
    if (!readFile(argv[2], input)) {
        std::fprintf(stderr, "tablecipher: cannot read %s\n", argv[2]);
        return 1;
    }
    platform::DesktopHost::install();

    std::string result;
    std::string why;
    if (encrypt) {
        if (!isTable(input, why)) {
            std::fprintf(stderr, "tablecipher: %s: %s\n", argv[2], why.c_str());
            return 1;
        }
        result = KvEncrypt::AesEncrypt(input.c_str());
        if (result.empty()) {
            std::fprintf(stderr, "tablecipher: the cipher failed on %s\n", argv[2]);
            return 1;
        }
    } else {
        if (!input.empty() && input[0] == '[') {
            std::fprintf(stderr, "tablecipher: %s is already plain text\n", argv[2]);
            return 1;
        }
        // Trailing line breaks are not part of the cipher text.
        while (!input.empty() && (input.back() == '\n' || input.back() == '\r'))
            input.pop_back();
        result = KvEncrypt::AesDecrypt(input.c_str());
        if (result.empty()) {
            std::fprintf(stderr, "tablecipher: %s does not decrypt with this build's key\n", argv[2]);
            return 1;
        }
    }
    if (!writeOut(output, result)) {
        std::fprintf(stderr, "tablecipher: cannot write %s\n", output ? output : "standard output");
        return 1;
    }
    return 0;
}
