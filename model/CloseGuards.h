#pragma once

// CloseGuards: what may keep KORVA from closing now. Work that must not be cut off (a running
// copy, a sample run) adds a guard for as long as it runs; the main window asks the guards
// before it closes, and so does the fresh start of the program before it closes the windows. A
// guard answers whether the program may close now; it may ask the user before it answers.

#include <functional>
#include <map>

class CloseGuards {
public:
    using Guard = std::function<bool()>;

    // Adds a guard and returns its number for Remove.
    int Add(Guard guard);
    void Remove(int number);

    // Asks the guards in the order they were added; false at the first that refuses (the later
    // ones are not asked). True when there is none.
    bool MayClose() const;

private:
    std::map<int, Guard> guards_;
    int next_ = 1;
};

// A guard for the life of the object: what a running piece of work holds.
class ScopedCloseGuard {
public:
    ScopedCloseGuard(CloseGuards& guards, CloseGuards::Guard guard)
        : guards_(guards)
        , number_(guards.Add(std::move(guard)))
    {
    }
    ~ScopedCloseGuard() { guards_.Remove(number_); }
    ScopedCloseGuard(const ScopedCloseGuard&) = delete;
    ScopedCloseGuard& operator=(const ScopedCloseGuard&) = delete;

private:
    CloseGuards& guards_;
    int number_;
};
