#include "screens/PopupSupport.h"

#include <algorithm>
#include <sstream>

#include "catalogue/Language.h"
#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"
#include "engine/text/Label.h"
#include "engine/widgets/ScrollView.h"
#include "screens/ScreenKit.h"

namespace {

constexpr float kWidth = 700;
// The panel around the inner area: the title above it and the border below.
constexpr float kPanelChrome = 100;
// Room kept between the panel and the screen's top and bottom edges.
constexpr float kScreenMargin = 40;
constexpr float kMinHeight = 400;
constexpr float kLeft = 20;
constexpr float kTop = 16;
constexpr float kHeadingSize = 30;
constexpr float kLineSize = 22;
// Space above a heading (a new section) and above an entry.
constexpr float kHeadingGap = 18;
constexpr float kLineGap = 6;
const eng::Color3B kHeadingColour(0, 173, 181);

}  // namespace

PopupSupport* PopupSupport::create() {
    return eng::createAutoreleased<PopupSupport>();
}

std::vector<PopupSupport::CreditLine> PopupSupport::CreditLines(const std::string& credits,
                                                                const std::string& language) {
    std::vector<CreditLine> out;
    std::istringstream lines(credits);
    std::string line;
    bool inBlock = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            inBlock = line == "[" + language + "]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inBlock || equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        if (key == "heading" || key == "line") out.push_back({key == "heading", line.substr(equals + 1)});
    }
    return out;
}

void PopupSupport::initUI() {
    PopupBase::initUI();
    setName("PopupSupport");
    setTitle("Support");
    const std::string credits = eng::FileUtils::getInstance()->getStringFromFile(kCreditsFile);
    if (credits.empty())
        eng::logError("PopupSupport: \"%s\" is missing or empty; the credits show nothing", kCreditsFile);
    const std::string language = Language::IsKorean() ? "ko" : "en";

    // The lines are stacked by their wrapped heights, so that a long one pushes the rest down.
    setPopupSize(kWidth, kMinHeight);
    const float innerWidth = getInnerArea()->getContentSize().width;
    struct Placed {
        eng::Label* label;
        float top;  // distance below the top of the text
    };
    std::vector<Placed> placed;
    float height = kTop;
    for (const CreditLine& line : CreditLines(credits, language)) {
        eng::Label* label = ScreenKit::MakeLabel(line.text, line.heading ? kHeadingSize : kLineSize, {0, 1});
        label->setColor(line.heading ? kHeadingColour : ScreenKit::kPale);
        label->setMaxLineWidth(innerWidth - 2 * kLeft);
        if (!placed.empty()) height += line.heading ? kHeadingGap : kLineGap;
        placed.push_back({label, height});
        height += label->getContentSize().height;
    }
    height += kTop;

    // The panel fits the credits; when the screen is too short for them, they scroll.
    const float tallest = std::max(kMinHeight, getVisibleSize().height - 2 * kScreenMargin);
    setPopupSize(kWidth, std::clamp(height + kPanelChrome, kMinHeight, tallest));
    eng::Node* inner = getInnerArea();
    const eng::Size view = inner->getContentSize();
    eng::ScrollView* scroll = eng::ScrollView::create(view);
    scroll->setName("Credits");
    scroll->setDirection(eng::ScrollView::Direction::VERTICAL);
    const float columnHeight = std::max(height, view.height);
    scroll->setContainerSize({view.width, columnHeight});
    for (const Placed& p : placed) {
        p.label->setPosition(kLeft, columnHeight - p.top);
        scroll->getContainer()->addChild(p.label);
    }
    scroll->setContentOffset(scroll->minContainerOffset());
    inner->addChild(scroll);
}

void PopupSupport::showPopup() {
    PopupBase::showPopup();
}
