/*
 * Drives one scene frame by frame: mainLoop takes input from the view, runs queued tasks, steps
 * the scheduler and then the actions, and has the view draw the result. Frame-end tasks and the
 * drain of the autorelease pool close each frame even while animation is stopped, so autoreleased
 * objects stay usable up to that point. Frame and design sizes meet in getContentScale, on which
 * the conversion from frame pixels rests. Text input state is kept here rather than in the view,
 * so it carries over when the view is replaced.
 */
#include "engine/app/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/app/StatsOverlay.h"
#include "engine/app/View.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/services/Clipboard.h"

#include <utility>

namespace eng {

namespace {
Director* instance = nullptr;
}

Director* Director::getInstance() {
    if (!instance) instance = new Director();
    return instance;
}

bool Director::hasInstance() {
    return instance != nullptr;
}

void Director::destroyInstance() {
    delete instance;
    instance = nullptr;
}

Director::Director()
    : scheduler_(new Scheduler()),
      actionManager_(new ActionManager()),
      eventDispatcher_(new EventDispatcher()) {}

Director::~Director() {
    runFrameEndTasks();
    // The scene and pooled objects go first: their nodes unregister from the services below.
    if (runningScene_) {
        runningScene_->onExit();
        runningScene_->cleanup();
        runningScene_.reset();
    }
    // The view holds its own reference to the overlay, so both it and the director let go before
    // the drain below.
    if (view_) view_->setOverlay(nullptr);
    statsOverlay_.reset();
    AutoreleasePool::current().drain();
    view_.reset();
    // Empty every service while all of them exist: a freed callback can free a node, whose destructor calls
    // into each service. Once a service is gone its pointer is null, which nodes check.
    eventDispatcher_->removeAllEventListeners();
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    AutoreleasePool::current().drain();
    // The member turns null before the destructor runs, so a getter called during the deletion
    // already returns null.
    delete std::exchange(eventDispatcher_, nullptr);
    delete std::exchange(actionManager_, nullptr);
    delete std::exchange(scheduler_, nullptr);
}

void Director::runWithScene(Scene* scene) {
    if (runningScene_) {
        runningScene_->onExit();
        runningScene_->cleanup();
        // A handler of the old scene may be the caller: its nodes live on until the frame's pool drains.
        runningScene_->retain();
        runningScene_->autorelease();
    }
    // The new scene is in place before onEnter, so getRunningScene already returns it there; a
    // null scene leaves none running.
    runningScene_.reset(scene);
    if (scene) scene->onEnter();
}

void Director::mainLoop(float dt) {
    if (view_) view_->pollEvents();
    taskQueue_.runPending();
    if (animating_ && !ended_) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        scheduler_->update(dt);
        actionManager_->update(dt);
        const Clock::time_point updated = Clock::now();
        if (view_ && runningScene_) {
            prepareStatsOverlay();
            view_->render(runningScene_.get());
        }
        const Clock::time_point drawn = Clock::now();
        // On the first frame the sample becomes the mean; later samples move it a tenth of the
        // way, so a mean of 10 ms and a sample of 20 ms give 11 ms.
        auto average = [first = totalFrames_ == 0](double& mean, double sample) {
            mean = first ? sample : mean + (sample - mean) * 0.1;
        };
        using Ms = std::chrono::duration<double, std::milli>;
        average(averageUpdateMs_, Ms(updated - start).count());
        average(averageDrawMs_, Ms(drawn - updated).count());
        // An interval needs an earlier frame's start, which the first frame lacks. It spans start
        // to start, so waiting between frames counts too.
        if (totalFrames_ > 0) average(averageIntervalMs_, Ms(start - lastFrameStart_).count());
        lastFrameStart_ = start;
        ++totalFrames_;
    }
    runFrameEndTasks();
    AutoreleasePool::current().drain();
}

void Director::runTasks() {
    taskQueue_.runPending();
    runFrameEndTasks();
    AutoreleasePool::current().drain();
}

void Director::runAtFrameEnd(std::function<void()> task) {
    frameEndTasks_.push_back(std::move(task));
}

void Director::runFrameEndTasks() {
    // Tasks scheduled by these wait for the next frame.
    std::vector<std::function<void()>> tasks = std::exchange(frameEndTasks_, {});
    // The walk is over a local list, so a task can call runAtFrameEnd without disturbing it.
    for (std::function<void()>& task : tasks)
        task();
}

void Director::setView(View* view) {
    // The overlay belongs to the director's frames, not to a view it let go of.
    if (view_ && view_.get() != view) {
        view_->setOverlay(nullptr);
        if (textInputActive_) view_->setTextInput(false, textInputRect_);
    }
    // Taken before the reset, since afterwards the two pointers match. Setting the same view again
    // then refreshes only the frame size and leaves text input alone.
    const bool newView = view_.get() != view;
    view_.reset(view);
    if (view) frameSize_ = view->getFrameSize();
    if (view && newView && textInputActive_) view->setTextInput(true, textInputRect_);
}

void Director::setFrameSize(Size frameSize) {
    frameSize_ = frameSize;
}

void Director::setDesignResolutionSize(float width, float height) {
    designSize_ = {width, height};
}

Size Director::getVisibleSize() const {
    if (designSize_.height <= 0 || frameSize_.height <= 0) return frameSize_;
    // Design height 1000 with a 1500 by 2000 frame gives a width of 1000 * 1500 / 2000 = 750, so
    // the visible area is 750 by 1000.
    return {designSize_.height * frameSize_.width / frameSize_.height, designSize_.height};
}

float Director::getContentScale() const {
    if (designSize_.height <= 0) return 1;
    return frameSize_.height / designSize_.height;
}

Vec2 Director::convertFrameToDesign(Vec2 framePoint) const {
    const float scale = getContentScale();
    // With a scale of 2 and a frame height of 2000, the frame point (300, 500) becomes (150, 750):
    // y is flipped in pixels before scaling.
    return {framePoint.x / scale, (frameSize_.height - framePoint.y) / scale};
}

void Director::injectTouch(TouchPhase phase, Vec2 designPoint) {
    eventDispatcher_->dispatchTouch(phase, designPoint);
}

void Director::injectKey(KeyCode key, bool pressed) {
    eventDispatcher_->dispatchKey(key, pressed);
}

void Director::injectText(const std::string& text) {
    eventDispatcher_->dispatchText(text);
}

void Director::injectTextComposition(const std::string& composition, int cursor) {
    eventDispatcher_->dispatchTextComposition(composition, cursor);
}

void Director::injectPaste() {
    const std::string text = Clipboard::getText();
    if (!text.empty()) injectText(text);
}

void Director::startTextInput(const Rect& designRect) {
    if (textInputActive_ && designRect == textInputRect_) return;
    textInputActive_ = true;
    textInputRect_ = designRect;
    if (view_) view_->setTextInput(true, designRect);
}

void Director::stopTextInput() {
    if (!textInputActive_) return;
    textInputActive_ = false;
    if (view_) view_->setTextInput(false, textInputRect_);
}

FrameReport Director::getFrameReport() const {
    FrameReport report;
    report.renderer = view_ ? view_->getRendererName() : "none";
    // The rate comes from the mean interval, so 20 ms reads as 50; before a second frame there is
    // no interval and the result is 0.
    report.fps = averageIntervalMs_ > 0 ? 1000.0 / averageIntervalMs_ : 0;
    report.updateMs = averageUpdateMs_;
    report.drawMs = averageDrawMs_;
    if (view_) {
        const FrameStats stats = view_->getLastFrameStats();
        report.drawCalls = stats.drawCalls;
        report.triangles = stats.triangles;
    }
    if (runningScene_) {
        std::vector<const Node*> pending{runningScene_.get()};
        while (!pending.empty()) {
            const Node* node = pending.back();
            pending.pop_back();
            ++report.nodes;
            pending.insert(pending.end(), node->getChildren().begin(), node->getChildren().end());
        }
    }
    return report;
}

void Director::prepareStatsOverlay() {
    if (displayStats_ && !statsOverlay_ && !statsFontFailed_) {
        statsOverlay_.reset(StatsOverlay::create(statsFont_));
        // A failed creation is remembered so that the font is not loaded again on every frame.
        statsFontFailed_ = !statsOverlay_;
    }
    if (!displayStats_ || !statsOverlay_) {
        view_->setOverlay(nullptr);
        return;
    }
    // This runs before the frame is drawn, so the figures describe earlier frames.
    statsOverlay_->show(getFrameReport(), statsExtra_ ? statsExtra_() : std::string(), getVisibleSize());
    view_->setOverlay(statsOverlay_.get());
}

}  // namespace eng
