// A number held in memory only as scrambled text (ints exact, floats to six significant digits,
// doubles whole); reads 0 until it is set.
#pragma once

#include <string>
#include <type_traits>

#include "profile/KvEncrypt.h"

template <typename T>
class Scrambled {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, double>);

public:
    Scrambled() = default;
    explicit Scrambled(T value) { set(value); }

    T get() const {
        if constexpr (std::is_same_v<T, int>) {
            return KvEncrypt::XorDecryptInt(text_);
        } else if constexpr (std::is_same_v<T, float>) {
            return KvEncrypt::XorDecryptFloat(text_);
        } else {
            return KvEncrypt::XorDecryptDouble(text_);
        }
    }
    void set(T value) { text_ = KvEncrypt::XorEncrypt(value); }

private:
    std::string text_;
};
