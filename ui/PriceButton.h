// A nine-slice box ("icon_box.png") with a title above and a goods icon beside a price below; darkens
// on press and when disabled. Takes touches on its own swallowing listener.
#pragma once

#include <string>

#include "catalogue/GameTypes.h"
#include "ui/KvButtonItem.h"

class PriceButton : public KvButtonItem {
public:
    static PriceButton* create(const eng::Size& size, Callback cb);
    ~PriceButton() override;

    void initButton(const eng::Size& size);
    // Size 0 keeps the current font size; a title too long for the box is drawn narrower.
    void setTitleText(const std::string& text, int size);
    void setTitleTextSize(int size);
    // Also puts the icon 28 left of the price text's left edge, keeping both inside the box.
    void setPriceText(const std::string& text, int size);
    void setPriceTextSize(int size);
    // Shows the icon of the resource and the amount (shortened, 1.23B, when asked).
    void setPriceData(E_Resources kind, int index, double amount, bool shortForm);
    void setPriceData(int kind, int index, double amount, bool shortForm);

private:
    void placePrice();
    // A title wider than the box is drawn narrower, so that it stays inside.
    void fitTitle();
};
