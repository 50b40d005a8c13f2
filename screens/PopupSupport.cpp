/*
 * Lays out the credits from a fixed table of lines, each either a heading printed as written or a
 * key looked up in the credits file. The file is read once, in initUI, and CreditText searches its
 * text anew for each key. A key that is not found gives an empty label at its usual place, so the
 * other lines do not move.
 */
#include "screens/PopupSupport.h"

#include <sstream>

#include "catalogue/Language.h"
#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"
#include "engine/text/Label.h"
#include "screens/ScreenKit.h"

namespace {

constexpr int kKoreanLanguage = 8;
constexpr float kLeft = 20;

struct Line {
    const char* text;  // a heading as written, or a key of the credits file
    bool heading;
    float size;
    float below;  // distance below the inner area's top
};
// The brackets in these headings are printed text and have nothing to do with the "[ko]" and
// "[en]" block names in the file.
constexpr Line kLines[] = {
    {"[Images]", true, 36, 30},  {"images_author", false, 24, 70},  {"images_source", false, 24, 100},
    {"[Sounds]", true, 36, 160}, {"sounds_author", false, 24, 200}, {"sounds_source", false, 24, 230},
};

}  // namespace

PopupSupport* PopupSupport::create() {
    return eng::createAutoreleased<PopupSupport>();
}

// With language "en" and key "images_author", the lines "[en]" and "images_author=A=B" give "A=B",
// since only the first equals sign splits. The first match in a block of that language wins, and
// spaces around the key or the sign are not trimmed.
std::string PopupSupport::CreditText(const std::string& credits, const std::string& language,
                                     const std::string& key) {
    std::istringstream lines(credits);
    std::string line;
    bool inBlock = false;
    while (std::getline(lines, line)) {
        // getline leaves the carriage return of a Windows line ending in place, which would spoil
        // the block name and end up in the value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Any line starting with a bracket ends the block before it, and only an exact match
            // of the whole line opens the wanted one.
            inBlock = line == "[" + language + "]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (inBlock && equals != std::string::npos && line.compare(0, equals, key) == 0 &&
            equals == key.size())
            return line.substr(equals + 1);
    }
    return {};
}

void PopupSupport::initUI() {
    PopupBase::initUI();
    setPopupSize(700, 400);
    setName("PopupSupport");
    setTitle("Support");
    const std::string credits = eng::FileUtils::getInstance()->getStringFromFile(kCreditsFile);
    if (credits.empty())
        eng::logError("PopupSupport: \"%s\" is missing or empty; the credits show no sources", kCreditsFile);
    const std::string language = Language::GetLanguage() == kKoreanLanguage ? "ko" : "en";
    eng::Node* inner = getInnerArea();
    const eng::Size innerSize = inner->getContentSize();
    for (const Line& line : kLines) {
        const std::string text = line.heading ? line.text : CreditText(credits, language, line.text);
        eng::Label* label = ScreenKit::MakeLabel(text, line.size, {0, 0.5f});
        label->setColor(ScreenKit::kPale);
        // Long source lines stay inside the panel.
        label->setMaxLineWidth(innerSize.width - 2 * kLeft);
        // The label is anchored at the middle of its left edge and y counts up from the bottom, so
        // in an area 300 high a line with below = 30 is centred at y = 270.
        label->setPosition(kLeft, innerSize.height - line.below);
        inner->addChild(label);
    }
}

void PopupSupport::showPopup() {
    PopupBase::showPopup();
}
