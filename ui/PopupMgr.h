// The three system popups, created once on the current scene: the loading popup (a spinner over a
// dimmed layer), the default popup (a title, a marked-up message and one or two buttons) and ten
// toasts (short messages that rise and fade, the newest on top, the oldest box reused when all ten are
// showing). A singleton node that is never placed in the scene.
//
// Node names, for scripted taps: the default popup's buttons are "Yes" and "No" with two buttons, and
// "Ok" (the confirming button) with one.
#pragma once

#include <functional>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/scene/Node.h"
#include "ui/KvLayerColor.h"

class KvButtonItem;

class PopupMgr : public eng::Node {
public:
    enum Type {
        Ok = 0,        // one centred button
        YesNo = 1,     // two buttons
        YesNoTop = 2,  // two buttons, above everything else
    };
    using Callback = std::function<void()>;
    static constexpr int kToastCount = 10;
    static constexpr int kDefaultConfirmTag = 1;
    static constexpr int kDefaultCancelTag = 2;

    // Created at first use with no scene and no popups.
    static PopupMgr* Instance();
    // Drops the system popups and the scene (between tests).
    static void destroyInstance();

    virtual eng::Node* getCurrentScene() const { return scene_.get(); }
    virtual void setCurrentScene(eng::Node* scene) { scene_.reset(scene); }
    virtual bool getDefaultAutoClose() const { return defaultAutoClose_; }
    virtual void setDefaultAutoClose(bool autoClose) { defaultAutoClose_ = autoClose; }
    virtual bool getDefaultBackClose() const { return defaultBackClose_; }
    virtual void setDefaultBackClose(bool backClose) { defaultBackClose_ = backClose; }

    // Builds the three system popups on the scene; the game scene calls it once as it starts.
    void initPopupMgr(eng::Node* scene);

    void showLoadingPopup();
    void hideLoadingPopup();
    bool isLoadingPopup() const;

    // Either callback may be empty. Showing it again while open replaces texts and callbacks.
    void showDefaultPopup(Type type, const std::string& title, const std::string& text, Callback confirm,
                          Callback cancel);
    void hideDefaultPopup();
    // Open, and both the back key and a click may close it.
    bool isDefaultPopup() const;
    void onClick_DefaultPopup(KvButtonItem* sender);

    void showToastPopup(const std::string& text);
    bool isToastPopup() const;
    void hideToastPopup() {}

    KvLayerColor* getLoadingLayer() const { return loadingLayer_.get(); }
    KvLayerColor* getDefaultLayer() const { return defaultLayer_.get(); }
    eng::Scale9Sprite* getToast(int i) const { return toasts_[i].get(); }

private:
    PopupMgr() = default;
    void initLoadingPopup();
    void initDefaultPopup();
    void initToastPopup();

    eng::RefPtr<eng::Node> scene_;
    Callback confirm_;
    Callback cancel_;
    eng::RefPtr<KvLayerColor> loadingLayer_;
    eng::RefPtr<KvLayerColor> defaultLayer_;
    eng::RefPtr<eng::Scale9Sprite> toasts_[kToastCount];
    bool defaultAutoClose_ = true;
    bool defaultBackClose_ = true;
};
