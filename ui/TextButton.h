// A nine-slice box ("icon_box.png") with one centred text: shrinks on press and darkens when disabled,
// or, made with a box, darkens on press and when disabled. Takes touches on its own swallowing listener.
#pragma once

#include <string>

#include "ui/KvButtonItem.h"

class TextButton : public KvButtonItem {
public:
    static TextButton* create(const eng::Size& size, Callback cb);
    static TextButton* createWithBox(const eng::Size& size, Callback cb);
    ~TextButton() override;

    void initButton(const eng::Size& size);
    // Size 0 keeps the current font size.
    void setText(const std::string& text, int size);
    void setTextSize(int size);
    bool getWithBox() const { return withBox; }

private:
    static TextButton* make(const eng::Size& size, bool box, Callback cb);

    bool withBox = false;
};
