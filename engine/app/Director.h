// Runs the one scene frame by frame and owns the frame's services: scheduler, actions, events, tasks.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/FrameReport.h"
#include "engine/base/Rect.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/scheduler/TaskQueue.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class Scene;
class Scheduler;
class StatsOverlay;
class View;
enum class KeyCode;
enum class TouchPhase;

class Director {
public:
    static Director* getInstance();
    // Tears the singleton's scene, services and view down; the next getInstance() starts afresh.
    static void destroyInstance();
    // Whether the singleton exists now (getInstance() would create it).
    static bool hasInstance();

    void runWithScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_.get(); }

    // One frame with the given time step: input and life-cycle events, main-thread tasks, scheduler,
    // actions, render, end-of-frame tasks, autorelease pool. While the frame loop is stopped only
    // events, tasks and end-of-frame tasks run.
    void mainLoop(float dt);
    // What a frame of the stopped frame loop runs, without input: main-thread tasks, end-of-frame
    // tasks and the autorelease pool. No frame is counted.
    void runTasks();
    // Main thread. Runs the task once at the end of the current frame, after rendering and before the
    // frame's pool drains; called outside a frame, at the end of the next one; called by such a task,
    // at the end of the following frame. Tasks still waiting when the director is destroyed run then,
    // so work promised for a frame (the profile's coalesced saves) is done before the program ends.
    void runAtFrameEnd(std::function<void()> task);
    std::uint64_t getTotalFrames() const { return totalFrames_; }

    // The view that feeds input and draws; null for bare headless stepping.
    void setView(View* view);
    View* getView() const { return view_.get(); }

    // The window's drawable size in pixels (set by the view, or directly when there is none).
    void setFrameSize(Size frameSize);
    Size getFrameSize() const { return frameSize_; }
    // Fixed-height policy: the design height is kept and the width follows the frame's aspect ratio.
    void setDesignResolutionSize(float width, float height);
    Size getDesignResolutionSize() const { return designSize_; }
    // The visible area in design units (the frame size until a design resolution is set).
    Size getVisibleSize() const;
    Size getWinSize() const { return getVisibleSize(); }
    Vec2 getVisibleOrigin() const { return {}; }
    // Design units per frame pixel is 1 / getContentScale().
    float getContentScale() const;
    // A point in frame pixels (origin top-left, y down) as design coordinates (origin bottom-left, y up).
    Vec2 convertFrameToDesign(Vec2 framePoint) const;

    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // The frame statistics overlay, drawn over the scene while shown, in the TrueType font given.
    void setDisplayStats(bool show) { displayStats_ = show; }
    bool isDisplayStats() const { return displayStats_; }
    void setStatsFont(const std::string& fontFile) { statsFont_ = fontFile; }
    // Lines the application adds below the overlay's figures, asked for each frame it is shown.
    void setStatsExtra(std::function<std::string()> extra) { statsExtra_ = std::move(extra); }
    // The figures of the last frames, as the overlay shows them.
    FrameReport getFrameReport() const;

    // Asks the application to end after the current frame.
    void end() { ended_ = true; }
    bool isEnded() const { return ended_; }

    // Input at design coordinates, as a view or a test delivers it.
    void injectTouch(TouchPhase phase, Vec2 designPoint);
    void injectKey(KeyCode key, bool pressed);
    // Text input at the focused text control: committed text, and an input method's composition.
    void injectText(const std::string& text);
    void injectTextComposition(const std::string& composition, int cursor);
    // The clipboard's text, delivered as committed text.
    void injectPaste();

    // Text input is on while a text control has focus: the view then turns typing (an input method's
    // included) into text, as a phone shows its keyboard. designRect is where the control shows its
    // text, so that an input method's candidate window can sit beside it; starting again moves it.
    void startTextInput(const Rect& designRect);
    void stopTextInput();
    bool isTextInputActive() const { return textInputActive_; }
    const Rect& getTextInputRect() const { return textInputRect_; }

    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }
    TaskQueue& getTaskQueue() { return taskQueue_; }

private:
    Director();
    ~Director();
    void runFrameEndTasks();
    // Hands the view the overlay with this frame's figures, or none while the statistics are hidden.
    void prepareStatsOverlay();

    Scheduler* scheduler_;
    ActionManager* actionManager_;
    EventDispatcher* eventDispatcher_;
    TaskQueue taskQueue_;
    std::vector<std::function<void()>> frameEndTasks_;
    RefPtr<Scene> runningScene_;
    RefPtr<View> view_;
    Size frameSize_{750, 1334};
    Size designSize_;
    double animationInterval_ = 1.0 / 60.0;
    std::uint64_t totalFrames_ = 0;
    bool animating_ = true;
    bool displayStats_ = false;
    bool ended_ = false;
    bool textInputActive_ = false;
    Rect textInputRect_;
    std::string statsFont_;
    std::function<std::string()> statsExtra_;
    RefPtr<StatsOverlay> statsOverlay_;
    bool statsFontFailed_ = false;
    // Running averages of the last frames (each frame weighs a tenth), in milliseconds.
    double averageIntervalMs_ = 0, averageUpdateMs_ = 0, averageDrawMs_ = 0;
    std::chrono::steady_clock::time_point lastFrameStart_;
};

}  // namespace eng
