// Shared static helpers: number and time texts, text replacement, compass angles, the pop-in of
// popups and pausing a node subtree.
#pragma once

#include <string>

#include "engine/base/Vec2.h"

namespace eng {
class Node;
}

class KvUtil {
public:
    enum ConvertTimeType {
        SecondsHundredths = 1,
        TotalSeconds = 2,
        MinutesSeconds = 3,
        HoursMinutesSeconds = 4,
    };

    // The value rounded to a whole number, with no decimal point.
    static std::string ToString(double value);
    // Inserts `separator` between groups of `group` digits before the decimal point, in place.
    static std::string ConvertToSeparator(std::string& text, int group, char separator);
    // Rewrites a digit text into the short unit form (1234567 -> 1.23B), in place.
    static std::string ConvertToShort(std::string& text);
    // The value as ToString writes it, in the short unit form.
    static std::string ToShortString(double value);
    // A value before and after a change, both in the short form ("12 → 13"); one value when the two
    // read the same.
    static std::string ToShortChange(double before, double after);
    static std::string ConvertToTime(double seconds, ConvertTimeType type);
    // Replaces every occurrence of `from` by `to`, in place.
    static void ReplaceString(std::string& text, const char* from, const char* to);

    // Angles are degrees clockwise from straight up (0 up, 90 right).
    static eng::Vec2 GetPosition(const eng::Vec2& origin, float angle, float distance);
    static float GetRotation(const eng::Vec2& from, const eng::Vec2& to);

    // Shows the node and grows it from nothing to `scale`, overshooting by 5 %.
    static void ShowPopupAction(eng::Node* node, float scale);
    // Pauses or resumes the node and every descendant (actions and scheduled updates).
    static void Pause(eng::Node* node);
    static void Resume(eng::Node* node);
};
