// The game scene's list of screen popups, which the popups themselves keep in order: the most
// recently shown first, hidden ones at the end. The back key walks it front to back.
//
// The game scene implements this interface and installs itself when it is created (and uninstalls
// itself, with install(nullptr), before it goes):
//
//     class GameScene : public eng::Scene, public PopupList {
//         eng::RefVector<PopupBase>& getPopups() override { return popups; }
//         ...
//     };
//     PopupList::install(scene);
//
// The scene appends each screen popup once when it builds them; after that only PopupBase's
// showPopup, hidePopup and removePopup change the list. Without an installed list popups still show
// and hide, and no order is kept.
#pragma once

#include "engine/base/RefVector.h"

class PopupBase;

class PopupList {
public:
    virtual ~PopupList() = default;
    // The list, holding a reference to each popup.
    virtual eng::RefVector<PopupBase>& getPopups() = 0;

    // The list the popups keep; null uninstalls.
    static void install(PopupList* list);
    static PopupList* installed();
};
