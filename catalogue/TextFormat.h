// Fills the printf-style formats of the string table with checked arguments: each conversion takes
// the next argument and converts it to what the conversion asks for, so a text with the wrong or too
// many placeholders shows them instead of reading memory it was not given. A field width or precision
// above 1000 is shown as written too (its argument is still taken).
#pragma once

#include <initializer_list>
#include <string>
#include <type_traits>
#include <variant>

class TextFormat {
public:
    using Arg = std::variant<long long, double, std::string>;

    template <typename... Args>
    static std::string Format(const std::string& format, const Args&... args) {
        return FormatArgs(format, {toArg(args)...});
    }
    static std::string FormatArgs(const std::string& format, std::initializer_list<Arg> args);

private:
    template <typename T>
    static Arg toArg(const T& value) {
        if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
            return static_cast<long long>(value);
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<double>(value);
        } else {
            return std::string(value);
        }
    }
};
