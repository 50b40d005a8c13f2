// The statistics page opened from the settings: the highest stage reached, the enemies defeated in
// each stage mode, the gold earned, the draws, the defeats and the time played, each number in the
// player's number format. Created on every tap and removed when closed.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ui/PopupBase.h"

class PopupStatistics : public PopupBase {
public:
    static PopupStatistics* create();
    PopupStatistics() = default;
    ~PopupStatistics() override = default;

    void initUI() override;

    // Each row's title and value, top to bottom, as shown.
    static std::vector<std::pair<std::string, std::string>> Rows();
};
