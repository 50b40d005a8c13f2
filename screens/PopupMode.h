// The stage mode: three buttons choose how many and how strong the enemies come (a few strong ones,
// the normal stream, or a swarm of weak ones), and a preview shows the current stage's two enemy
// kinds with their attack and hit points under the chosen mode. The choice is stored in the profile;
// the battle reads it at its next spawn. One instance, registered as "PopupMode".
//
// Node names, for scripted taps: the mode buttons "ModeFew", "ModeNormal", "ModeMany".
#pragma once

#include "ui/PopupBase.h"

class EnemyNode;
class TextButton;

class PopupMode : public PopupBase {
public:
    static constexpr int kModeCount = 3;

    static PopupMode* create();
    PopupMode() = default;
    ~PopupMode() override = default;

    void initUI() override;
    void showPopup() override;

    void drawUI();
    // A mode button: its tag (clamped to 0..2) becomes the stage mode.
    void onClick_Mode(eng::Node* sender);

    TextButton* getModeButton(int mode) const { return modeButtons_[mode]; }
    eng::Node* getSelectionFrame() const { return selectionFrame_; }
    EnemyNode* getPreview(int i) const { return previews_[i]; }
    // Attack (0) and hit points (1) of preview i.
    eng::Label* getValueLabel(int i, int value) const { return valueLabels_[i][value]; }

private:
    // One preview box: title, enemy figure and its two value labels.
    void buildPreview(eng::Node* area, int i, float x);
    void drawPreview(int i, int kind);

    TextButton* modeButtons_[kModeCount] = {};
    eng::Node* selectionFrame_ = nullptr;
    EnemyNode* previews_[2] = {};
    eng::Label* valueLabels_[2][2] = {};
};
