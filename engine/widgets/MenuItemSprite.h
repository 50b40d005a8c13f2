// A menu item shown by up to three sprites: normal, selected and disabled (each falls back to normal).
#pragma once

#include "engine/widgets/MenuItem.h"

namespace eng {

class MenuItemSprite : public MenuItem {
public:
    // The sprites become children; the item takes the normal sprite's size. Null when normal is null.
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Callback callback);
    static MenuItemSprite* create(Node* normal, Node* selected, Callback callback);
    using MenuItem::init;
    bool init(Node* normal, Node* selected, Node* disabled, Callback callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    void replaceImage(Node*& slot, Node* image);
    // Shows the one image of the current state.
    void updateImages();

    Node* normal_ = nullptr;
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

}  // namespace eng
