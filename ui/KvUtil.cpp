/*
 * Turns numbers and times into display texts, converts between compass angles and points, and runs
 * the pop-in and pausing of nodes. Short texts are made in two steps: ToString writes the plain
 * digits, and ConvertToShort cuts them by counting characters. The helpers keep no state between
 * calls; those that take a text by reference change the caller's string, and the two Convert ones
 * also return a copy of it.
 */
#include "ui/KvUtil.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/PropertyActions.h"
#include "engine/scene/Node.h"

namespace {

constexpr const char* kShortLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Whole seconds of a time value, kept inside the 64-bit range (non-finite values count as 0).
long long wholeSeconds(double seconds) {
    // Casting a non-finite or too large double to an integer is undefined, so such values are
    // dealt with before the cast. The limit lies just below 2^63, about 9.22e18.
    if (!std::isfinite(seconds)) return 0;
    if (seconds >= 9.2e18) return 9200000000000000000LL;
    if (seconds <= -9.2e18) return -9200000000000000000LL;
    return static_cast<long long>(seconds);
}

std::size_t signLength(const std::string& text) {
    return !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
}

}  // namespace

std::string KvUtil::ToString(double value) {
    // The largest double has 309 digits, so 400 bytes hold any value with its sign. snprintf
    // returns the length it wanted to write, not what fitted, hence the cap below.
    char buffer[400];
    int length = std::snprintf(buffer, sizeof buffer, "%.0f", value);
    if (length < 0) return std::string();
    if (length >= static_cast<int>(sizeof buffer)) length = sizeof buffer - 1;
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::string KvUtil::ConvertToSeparator(std::string& text, int group, char separator) {
    // A group of 0 would never move p, and the loop below would not end.
    if (group < 1) return text;
    const std::size_t point = text.find('.');
    long p = static_cast<long>(point == std::string::npos ? text.size() : point) - group;
    // A sign stays in front of the first group.
    const long first = static_cast<long>(signLength(text));
    // Works from the right, so an insertion does not shift the places still to come: "1234567"
    // with group 3 becomes "1234,567", then "1,234,567". For "-123" p equals first, so no
    // separator follows the sign. p is signed because it can drop below zero.
    while (p > first) {
        text.insert(static_cast<std::size_t>(p), 1, separator);
        p -= group;
    }
    return text;
}

std::string KvUtil::ToShortString(double value) {
    std::string text = ToString(value);
    return ConvertToShort(text);
}

std::string KvUtil::ToShortChange(double before, double after) {
    const std::string from = ToShortString(before), to = ToShortString(after);
    // The texts are compared, not the values: 1234 and 1236 both read "1.23A" and give a single
    // text.
    return from == to ? from : from + " \u2192 " + to;
}

std::string KvUtil::ConvertToShort(std::string& text) {
    const std::size_t sign = signLength(text);
    const std::size_t n = text.size() - sign;
    if (n <= 3) return text;
    // m is the power of ten of the first digit. "12345" has m = 4, so h = 2 digits stand before
    // the point and the letter is A: "12.34A". Later digits are cut, not rounded, so "1999" gives
    // "1.99A". The text must be bare digits after the sign, since a separator or point would be
    // counted as a digit.
    const std::size_t m = n - 1;
    const std::size_t h = m % 3 + 1;
    std::string result = text.substr(0, sign + h);
    result += '.';
    result += text.substr(sign + h, 2);
    if (m <= 77) {
        result += kShortLetters[m / 3 - 1];
    } else {
        // Beyond the single letters the first letter counts blocks of 78 digits; it stops at Z.
        std::size_t first = m / 78 - 1;
        if (first > 25) first = 25;
        result += kShortLetters[first];
        // The second letter counts thousands within the block: m = 78 gives "AA", 81 gives "AB"
        // and 156 gives "BA".
        result += kShortLetters[(m / 3) % 26];
    }
    text = result;
    return text;
}

std::string KvUtil::ConvertToTime(double seconds, ConvertTimeType type) {
    const long long s = wholeSeconds(seconds);
    char buffer[96];
    switch (type) {
        case SecondsHundredths: {
            const auto hundredths = static_cast<long long>((seconds - static_cast<double>(s)) * 100);
            // Whole minutes are dropped here: 65.5 seconds reads "05:50".
            std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", s % 60, hundredths);
            break;
        }
        case TotalSeconds:
            std::snprintf(buffer, sizeof buffer, "%02lld", s);
            break;
        case MinutesSeconds:
            // Minutes do not roll over into hours: 3725 seconds reads "62:05", while the hours
            // form gives "01:02:05".
            std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", s / 60, s % 60);
            break;
        case HoursMinutesSeconds:
            std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
            break;
        default:
            return std::string();
    }
    return buffer;
}

void KvUtil::ReplaceString(std::string& text, const char* from, const char* to) {
    if (from == nullptr || *from == '\0') return;
    if (to == nullptr) to = "";
    const std::size_t fromLength = std::strlen(from);
    const std::size_t toLength = std::strlen(to);
    // The search resumes where the replacement was put; a replacement that itself holds `from` would
    // never end that way, so then it resumes after the replacement.
    const bool resumeAfter = std::strstr(to, from) != nullptr;
    std::size_t pos = text.find(from);
    while (pos != std::string::npos) {
        text.replace(pos, fromLength, to);
        // Resuming at the same place also catches matches formed by the replacement and the text
        // after it: replacing "aa" by "a" turns "aaaa" into "a".
        pos = text.find(from, resumeAfter ? pos + toLength : pos);
    }
}

eng::Vec2 KvUtil::GetPosition(const eng::Vec2& origin, float angle, float distance) {
    // Turns a clockwise angle from straight up into the anticlockwise angle from the right that
    // cos and sin expect, which is 90 - angle plus a full turn. Angle 0 gives 90 (up) and 90 gives
    // 360, so 0 (right).
    float a = 450 - angle;
    if (a >= 360) a -= 360;
    const auto r = static_cast<float>(a * std::numbers::pi / 180.0);
    return {origin.x + std::cos(r) * distance, origin.y + std::sin(r) * distance};
}

float KvUtil::GetRotation(const eng::Vec2& from, const eng::Vec2& to) {
    // The reverse of GetPosition: the minus sign makes the angle clockwise and the 90 added below
    // moves zero from right to up. A point straight above gives -90, 270, 360 and finally 0. Two
    // equal points give 90, as atan2 of zeros is 0.
    double d = std::atan2(static_cast<double>(to.y - from.y), static_cast<double>(to.x - from.x)) * -180.0 /
               std::numbers::pi;
    if (d < 0) d += 360;
    d += 90;
    if (d >= 360) d -= 360;
    // Narrowing can round a value just below 360 up to it; keep the result in [0, 360).
    auto result = static_cast<float>(d);
    if (result >= 360.0f) result -= 360.0f;
    return result;
}

void KvUtil::ShowPopupAction(eng::Node* node, float scale) {
    if (node == nullptr) return;
    node->setVisible(true);
    node->setScale(0);
    // Stops every action on the node, not just an earlier pop-in, so that a running one cannot go
    // on changing the scale beside the new one.
    node->stopAllActions();
    node->runAction(
        eng::Sequence::create(eng::EaseIn::create(eng::ScaleTo::create(0.1f, scale * 1.05f), 0.1f),
                              eng::ScaleTo::create(0.05f, scale)));
}

void KvUtil::Pause(eng::Node* node) {
    if (node == nullptr) return;
    node->pause();
    for (eng::Node* child : node->getChildren())
        Pause(child);
}

// Resumes the whole subtree, including a child that had been paused on its own before Pause was
// called.
void KvUtil::Resume(eng::Node* node) {
    if (node == nullptr) return;
    node->resume();
    for (eng::Node* child : node->getChildren())
        Resume(child);
}
