#include "catalogue/TextFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

template <typename T>
std::string printValue(const std::string& format, T value) {
    char small[128];
    const int length = std::snprintf(small, sizeof small, format.c_str(), value);
    if (length < 0) return std::string();
    if (length < static_cast<int>(sizeof small)) return std::string(small, static_cast<std::size_t>(length));
    std::string out(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(out.data(), out.size(), format.c_str(), value);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// Truncates toward zero inside the 64-bit range; non-finite values give 0.
long long toWhole(double value) {
    if (!std::isfinite(value)) return 0;
    if (value >= 9.2e18) return 9200000000000000000LL;
    if (value <= -9.2e18) return -9200000000000000000LL;
    return static_cast<long long>(value);
}

// Whether c is one of the characters of set (never the terminating NUL, which strchr would find).
bool isOneOf(char c, const char* set) {
    return c != '\0' && std::strchr(set, c) != nullptr;
}

bool isRealConversion(char conversion) {
    return isOneOf(conversion, "fFeEgGaA");
}

// No text needs a wider field or more digits; more would make the output enormous.
constexpr std::size_t kMaxWidth = 1000;

// Skips a run of digits at `j`; true when the number they write is above kMaxWidth.
bool skipNumber(const std::string& format, std::size_t& j) {
    std::size_t value = 0;
    for (; j < format.size() && format[j] >= '0' && format[j] <= '9'; ++j)
        value = std::min<std::size_t>(value * 10 + static_cast<std::size_t>(format[j] - '0'), kMaxWidth + 1);
    return value > kMaxWidth;
}

// The conversion text without the flags it does not define ('#' for signed numbers; all but '-' for text).
std::string keepFlags(const std::string& directive, const char* allowed) {
    std::string out = "%";
    std::size_t i = 1;
    for (; i < directive.size() && isOneOf(directive[i], "-+ #0"); ++i)
        if (isOneOf(directive[i], allowed)) out += directive[i];
    return out + directive.substr(i);
}

// One numeric conversion with the caller's flags, width and precision.
std::string printNumber(const std::string& directive, char conversion, const TextFormat::Arg& arg) {
    const double real = std::holds_alternative<double>(arg) ? std::get<double>(arg)
                                                            : static_cast<double>(std::get<long long>(arg));
    if (isRealConversion(conversion)) return printValue(directive + conversion, real);
    const long long whole = std::holds_alternative<long long>(arg) ? std::get<long long>(arg) : toWhole(real);
    if (conversion == 'd' || conversion == 'i')
        return printValue(keepFlags(directive, "-+ 0") + "ll" + conversion, whole);
    return printValue(directive + "ll" + conversion, static_cast<unsigned long long>(whole));
}

// A number where text is asked for: whole numbers without decimals, others as %g writes them.
std::string naturalText(const TextFormat::Arg& arg) {
    if (const auto* s = std::get_if<std::string>(&arg)) return *s;
    if (const auto* i = std::get_if<long long>(&arg)) return std::to_string(*i);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", std::get<double>(arg));
    return buffer;
}

}  // namespace

std::string TextFormat::FormatArgs(const std::string& format, std::initializer_list<Arg> args) {
    std::string out;
    out.reserve(format.size() + 16);
    const Arg* next = args.begin();
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        // %[flags][width][.precision][length]conversion; length modifiers are ours to choose.
        std::size_t j = i + 1;
        while (j < format.size() && isOneOf(format[j], "-+ #0"))
            ++j;
        bool tooWide = skipNumber(format, j);
        if (j < format.size() && format[j] == '.') {
            ++j;
            tooWide |= skipNumber(format, j);
        }
        const std::string directive = format.substr(i, j - i);
        while (j < format.size() && isOneOf(format[j], "hlLqjzt"))
            ++j;
        if (j >= format.size() || next == args.end()) {
            out.append(format, i, j < format.size() ? j + 1 - i : j - i);
            i = j + 1;
            continue;
        }
        const char conversion = format[j];
        if (tooWide && isOneOf(conversion, "diuxXofFeEgGaAs")) {
            // Shown as written; it still takes its argument, so later placeholders get theirs.
            out.append(format, i, j + 1 - i);
            ++next;
        } else if (isOneOf(conversion, "diuxXofFeEgGaA")) {
            if (std::holds_alternative<std::string>(*next)) {
                out += std::get<std::string>(*next);
            } else {
                out += printNumber(directive, conversion, *next);
            }
            ++next;
        } else if (conversion == 's') {
            out += printValue(keepFlags(directive, "-") + 's', naturalText(*next).c_str());
            ++next;
        } else {
            // Not a conversion we fill (%n, %p, %c, ...): shown as written.
            out.append(format, i, j + 1 - i);
        }
        i = j + 1;
    }
    return out;
}
