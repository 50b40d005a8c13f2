#include "profile/KvEncrypt.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdlib>

#include "config/BuildSettings.h"
#include "platform/HostBridge.h"

namespace {

constexpr const char* kCipherSignature = "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;";

std::string scrambleChars(const char* begin, const char* end) {
    std::string out(begin, end);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(out[i] ^ config::kScrambleKey[i % 8]);
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string callCipher(const char* method, const char* data) {
    return platform::HostBridge::instance().callStaticStringMethod(
        config::kHostClass, method, kCipherSignature, {data ? data : "", config::kCipherKey});
}

}  // namespace

std::string KvEncrypt::XorEncrypt(std::string text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(text[i] ^ config::kScrambleKey[i % 8]);
    return text;
}

std::string KvEncrypt::XorEncrypt(int value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return scrambleChars(buffer, result.ptr);
}

std::string KvEncrypt::XorEncrypt(float value) {
    // General notation with six significant digits is what a default text stream writes.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return scrambleChars(buffer, result.ptr);
}

std::string KvEncrypt::XorEncrypt(double value) {
    // Whole numbers only, as "%.0f" writes them; the widest double needs 309 digits and a sign.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    return scrambleChars(buffer, result.ec == std::errc() ? result.ptr : buffer);
}

int KvEncrypt::XorDecryptInt(std::string scrambled) {
    const std::string text = XorEncrypt(std::move(scrambled));
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate with saturation so that an over-long number cannot overflow.
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

float KvEncrypt::XorDecryptFloat(std::string scrambled) {
    return static_cast<float>(XorDecryptDouble(std::move(scrambled)));
}

double KvEncrypt::XorDecryptDouble(std::string scrambled) {
    const std::string text = XorEncrypt(std::move(scrambled));
    // Only a decimal number is read: optional sign, digits with an optional fraction, and an exponent
    // when digits follow its "e". Anything else ends it, so hexadecimal, "inf" and "nan" (which strtod
    // would also take) read as 0 or as the decimal part before them.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const std::size_t start = i;
    const auto digitAt = [&text](std::size_t at) {
        return at < text.size() && text[at] >= '0' && text[at] <= '9';
    };
    const auto skipDigits = [&](std::size_t at) {
        while (digitAt(at))
            ++at;
        return at;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t mantissa = i;
    i = skipDigits(i);
    bool anyDigit = i > mantissa;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fraction = i + 1;
        i = skipDigits(fraction);
        anyDigit = anyDigit || i > fraction;
    }
    if (!anyDigit) return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t exponent = i + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        if (digitAt(exponent)) i = skipDigits(exponent);
    }
    // strtod does the rounding (a decimal beyond the range of a double gives its infinity, as before);
    // what it sees here is a decimal number and nothing else.
    return std::strtod(text.substr(start, i - start).c_str(), nullptr);
}

double KvEncrypt::SimpleEncrypt(double value) {
    return value * config::kHpFactor;
}

double KvEncrypt::SimpleDecrypt(double value) {
    return value / config::kHpFactor;
}

std::string KvEncrypt::URLEncode(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           c == '-' || c == '.' || c == '/' || c == ':' || c == '@' || c == '_' || c == '\\';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0f];
        }
    }
    return out;
}

std::string KvEncrypt::URLDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else if (c == '+') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::string KvEncrypt::AesEncrypt(const char* data) {
    return callCipher("Encrypt", data);
}

std::string KvEncrypt::AesDecrypt(const char* data) {
    return callCipher("Decrypt", data);
}
