/*
 * Pins the stored form of profile values and the helpers around it. A number is first written as
 * text and then XORed with a repeating key, so reading it back means scrambling once more and
 * parsing the text. Parsing never fails: it takes the longest number at the start and otherwise
 * gives 0. The remaining tests cover the hit-point factor, URL coding and the cipher calls that go
 * out through the host bridge.
 */
#include "profile/KvEncrypt.h"

#include <gtest/gtest.h>

#include <string>

#include "config/BuildSettings.h"
#include "platform/HostBridge.h"

namespace {

TEST(KvEncryptTest, ScrambleIsItsOwnInverseAndHidesTheText) {
    // The length is given because the text holds a zero byte, which would otherwise end it after
    // "1234567.5".
    const std::string text("1234567.5\0-9", 12);
    const std::string scrambled = KvEncrypt::XorEncrypt(text);
    EXPECT_EQ(scrambled.size(), text.size());
    EXPECT_NE(scrambled, text);
    EXPECT_EQ(KvEncrypt::XorEncrypt(scrambled), text);
}

TEST(KvEncryptTest, IntsRoundTripExactly) {
    // The smallest int is written as a subtraction because 2147483648 does not fit an int before
    // the minus sign applies.
    for (int value : {0, 1, -42, 20000, 2147483647, -2147483647 - 1}) {
        EXPECT_EQ(KvEncrypt::XorDecryptInt(KvEncrypt::XorEncrypt(value)), value) << value;
    }
}

// Floats are stored with six significant digits, so larger values lose their tail: 1234567 is
// written as "1.23457e+06" and reads back as 1234570.
TEST(KvEncryptTest, FloatsKeepSixSignificantDigits) {
    struct Case {
        float in;
        float out;
    };
    for (const Case& c :
         {Case{0.1f, 0.1f}, Case{1.5f, 1.5f}, Case{1234567.0f, 1234570.0f}, Case{1234567.8f, 1234570.0f},
          Case{-0.333333333f, -0.333333f}, Case{3e-7f, 3e-7f}}) {
        EXPECT_EQ(KvEncrypt::XorDecryptFloat(KvEncrypt::XorEncrypt(c.in)), c.out) << c.in;
    }
    // The text is exactly what a default-formatted stream writes.
    EXPECT_EQ(KvEncrypt::XorEncrypt(KvEncrypt::XorEncrypt(1234567.0f)), "1.23457e+06");
    // The inner call scrambles the number's text and the outer one, given a string, undoes it,
    // which leaves the plain text to compare.
    EXPECT_EQ(KvEncrypt::XorEncrypt(KvEncrypt::XorEncrypt(0.1f)), "0.1");
}

// Doubles are rounded to the nearest whole number when written: 1234.6 gives 1235 and -7.7 gives
// -8. The last literal, 2 to the 53rd plus 1, has no double of its own and is already
// 9007199254740992 before the call.
TEST(KvEncryptTest, DoublesAreWholeNumbers) {
    struct Case {
        double in;
        double out;
    };
    for (const Case& c : {Case{1234.4, 1234}, Case{1234.6, 1235}, Case{-7.7, -8}, Case{0, 0},
                          Case{1e15 + 0.4, 1e15}, Case{9007199254740993.0, 9007199254740992.0}}) {
        EXPECT_EQ(KvEncrypt::XorDecryptDouble(KvEncrypt::XorEncrypt(c.in)), c.out) << c.in;
    }
}

TEST(KvEncryptTest, ParsingIsForgiving) {
    // Builds a stored value from any text, including texts that the number overloads would never
    // write.
    const auto scramble = [](const char* text) { return KvEncrypt::XorEncrypt(std::string(text)); };
    EXPECT_EQ(KvEncrypt::XorDecryptInt(std::string()), 0);
    EXPECT_EQ(KvEncrypt::XorDecryptFloat(std::string()), 0.0f);
    EXPECT_EQ(KvEncrypt::XorDecryptDouble(std::string()), 0.0);
    EXPECT_EQ(KvEncrypt::XorDecryptInt(scramble("  17abc")), 17);
    EXPECT_EQ(KvEncrypt::XorDecryptInt(scramble("x17")), 0);
    // Leading blanks are skipped and reading stops at the 'z', so -2.5e3 remains.
    EXPECT_EQ(KvEncrypt::XorDecryptDouble(scramble(" -2.5e3z")), -2500.0);
    // Out-of-range integers saturate instead of overflowing.
    EXPECT_EQ(KvEncrypt::XorDecryptInt(scramble("99999999999999999999")), 2147483647);
    EXPECT_EQ(KvEncrypt::XorDecryptInt(scramble("-99999999999999999999")), -2147483647 - 1);
}

// strtod would also accept hexadecimal, infinity and NaN; here "0x1p4" must read as 0 and not 16,
// since the number ends at the 'x'. A damaged value can therefore never load as infinity or NaN.
TEST(KvEncryptTest, RealsAreReadAsDecimalNumbersOnly) {
    struct Case {
        std::string text;
        double value;
    };
    for (const Case& c :
         {// Sign, digits, fraction and exponent, each optional as far as a number remains.
          Case{" +1.5e2x", 150}, Case{"2.5E-1", 0.25}, Case{".5", 0.5}, Case{"5.", 5}, Case{"-0.75", -0.75},
          // An exponent without digits is not part of the number.
          Case{"1e", 1}, Case{"1e+", 1}, Case{"3E-z", 3},
          // No decimal number at all reads 0.
          Case{"", 0}, Case{".", 0}, Case{"-", 0}, Case{"+.e3", 0}, Case{"x1", 0},
          // What strtod takes beyond decimals ends the number.
          Case{"0x1p4", 0}, Case{"0x10", 0}, Case{"inf", 0}, Case{"-Infinity", 0}, Case{"nan", 0},
          Case{"NAN(1)", 0}, Case{"12nan", 12}, Case{"7inf", 7},
          // A zero byte ends the number too.
          Case{std::string("1.5\0"
                           "9",
                           5),
               1.5}}) {
        const std::string scrambled = KvEncrypt::XorEncrypt(c.text);
        EXPECT_EQ(KvEncrypt::XorDecryptDouble(scrambled), c.value) << c.text;
        // The float reader must follow the same grammar as the double reader and differ only in
        // precision.
        EXPECT_EQ(KvEncrypt::XorDecryptFloat(scrambled), static_cast<float>(c.value)) << c.text;
    }
}

TEST(KvEncryptTest, ValueWhoseByteEqualsTheKeyHoldsAZeroByte) {
    // A digit text that matches the key at position 0 scrambles to a zero byte there.
    const char first = config::kScrambleKey[0];
    // With a key that does not start with a digit, no digit text can give a zero byte at position
    // 0, so the zeros are made by XORing the key with itself.
    if (first < '0' || first > '9') {
        // Build the zero byte from the key itself: scrambling the key gives zeros throughout.
        const std::string zeros = KvEncrypt::XorEncrypt(std::string(config::kScrambleKey, 8));
        EXPECT_EQ(zeros, std::string(8, '\0'));
    }
    // Looks through 14286 values for those whose scrambled text holds a zero byte and skips the
    // rest. Such a value must survive whole: code that treated it as a C string would cut it at
    // that byte.
    for (int value = 0; value < 100000; value += 7) {
        const std::string scrambled = KvEncrypt::XorEncrypt(value);
        if (scrambled.find('\0') == std::string::npos) continue;
        EXPECT_EQ(KvEncrypt::XorDecryptInt(scrambled), value);
    }
}

TEST(KvEncryptTest, HitPointFactorRoundTrips) {
    EXPECT_DOUBLE_EQ(KvEncrypt::SimpleDecrypt(KvEncrypt::SimpleEncrypt(20000)), 20000);
    // The stored form is the value times the factor, so it is a plain number and not a text.
    EXPECT_DOUBLE_EQ(KvEncrypt::SimpleEncrypt(2), 2 * config::kHpFactor);
}

TEST(KvEncryptTest, UrlEncoding) {
    struct Case {
        const char* plain;
        const char* encoded;
    };
    // Escapes use lowercase hex and a space becomes "%20", while characters such as ':' , '/' and
    // '@' stay as they are. Text beyond ASCII is escaped byte by byte, so one three-byte character
    // becomes three escapes.
    for (const Case& c : {Case{"{\"a\":1}", "%7b%22a%22:1%7d"}, Case{"a b+c=d&e", "a%20b%2bc%3dd%26e"},
                          Case{"Az09-./:@_\\", "Az09-./:@_\\"}, Case{"\xed\x95\x9c", "%ed%95%9c"}}) {
        EXPECT_EQ(KvEncrypt::URLEncode(c.plain), c.encoded);
        EXPECT_EQ(KvEncrypt::URLDecode(c.encoded), c.plain);
    }
    // The decoder accepts more than the encoder writes: '+' reads as a space, and uppercase hex
    // digits work too.
    EXPECT_EQ(KvEncrypt::URLDecode("a+b%4A%4a"), "a bJJ");
    // A percent sign without two hex digits is kept; the text ends at a zero byte.
    EXPECT_EQ(KvEncrypt::URLDecode("100%"), "100%");
    // 'z' is no hex digit and the last "%4" has only one digit left, so both stay as written.
    EXPECT_EQ(KvEncrypt::URLDecode("%zz%4"), "%zz%4");
    EXPECT_EQ(KvEncrypt::URLDecode(std::string("ab\0cd", 5)), "ab");
}

TEST(KvEncryptTest, CipherGoesThroughTheHostWithTheBuildKey) {
    // A JNI signature: two strings in, one string out.
    const char* signature = "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;";
    std::vector<std::string> seen;
    platform::HostBridge::instance().registerStaticMethod(config::kHostClass, "Encrypt", signature,
                                                          [&seen](const std::vector<std::string>& args) {
                                                              seen = args;
                                                              return "E(" + args.at(0) + ")";
                                                          });
    platform::HostBridge::instance().registerStaticMethod(
        config::kHostClass, "Decrypt", signature,
        [](const std::vector<std::string>& args) { return "D(" + args.at(0) + ")"; });
    EXPECT_EQ(KvEncrypt::AesEncrypt("[1]"), "E([1])");
    // Stops the test here if the key is absent, since the next line reads the second argument.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], config::kCipherKey);
    EXPECT_EQ(KvEncrypt::AesDecrypt("x"), "D(x)");
    // A null text must reach the host as an empty string and not crash on the way.
    EXPECT_EQ(KvEncrypt::AesEncrypt(nullptr), "E()");
}

}  // namespace
