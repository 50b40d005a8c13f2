// The outcome of an economy action: done, or refused with the string-table key of the toast that
// tells the player why nothing changed.
#pragma once

class Outcome {
public:
    static Outcome done() { return Outcome(nullptr); }
    static Outcome refused(const char* toastKey) { return Outcome(toastKey); }

    bool isDone() const { return refusal_ == nullptr; }
    // The toast's string-table key; null when the action went through.
    const char* refusal() const { return refusal_; }

private:
    explicit Outcome(const char* refusal) : refusal_(refusal) {}

    const char* refusal_;
};
