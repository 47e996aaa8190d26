#pragma once

// A message box or dialog that a test did not prepare an answer for would wait for a user who is
// not there, and the test would hang until CTest's timeout. Every test program answers such a
// question itself: it cancels it (No on a Yes/No box, OK on a box with OK alone) and fails the
// running test with the question's caption and text.

#include "platform/ModalAnswerer.h"

// Installs the answerer of unexpected questions (the test programs' main does it first).
void FailUnexpectedModals();

// For a test that runs dialogs for real, driven by its own timers and keys: within the scope a
// dialog shows and runs its own loop instead of being failed as unexpected.
class ModalLoopsRunForReal {
public:
    ModalLoopsRunForReal();
    ~ModalLoopsRunForReal();
    ModalLoopsRunForReal(const ModalLoopsRunForReal&) = delete;
    ModalLoopsRunForReal& operator=(const ModalLoopsRunForReal&) = delete;

private:
    platform::ModalAnswerer previous_;
};
