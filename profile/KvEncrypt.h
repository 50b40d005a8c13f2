// Static helpers that keep numbers scrambled in memory, percent-encode text for the server, and
// reach the host application's cipher for data tables and save documents.
#pragma once

#include <string>

class KvEncrypt {
public:
    // Byte i XOR key[i mod 8]; applying it twice gives the input back. Works on byte strings that
    // may hold zero bytes.
    static std::string XorEncrypt(std::string text);
    // Scramble of the decimal text of the value.
    static std::string XorEncrypt(int value);
    // Scramble of the value as a default text stream writes a float (six significant digits).
    static std::string XorEncrypt(float value);
    // Scramble of the value rounded to a whole number ("%.0f").
    static std::string XorEncrypt(double value);

    // Descramble and read the number; text holding no number reads as 0.
    static int XorDecryptInt(std::string scrambled);
    static float XorDecryptFloat(std::string scrambled);
    static double XorDecryptDouble(std::string scrambled);

    // The wall's hit points are held multiplied by the build's factor.
    static double SimpleEncrypt(double value);
    static double SimpleDecrypt(double value);

    static std::string URLEncode(const std::string& text);
    static std::string URLDecode(const std::string& text);

    // The host's cipher with the build's key; empty text when the host cannot answer.
    static std::string AesEncrypt(const char* data);
    static std::string AesDecrypt(const char* data);
};
