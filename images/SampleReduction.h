#pragma once

// The reduction of a picture for its sample, in KORVA (a decoded file) and in TAVREN (the copy of
// the viewer's window): a picture that fits the picture frame keeps its size, a larger one (in
// either direction) is averaged down to the frame's size; either way it is dithered into the
// colour cube with no black edge (CDib::ReduceToCube).

#include "platform/Dc.h"

class CDib;

// The size `ReduceForSample` gives a picture of width x height for `frame`.
platform::Size SampleReductionSize(std::int32_t width, std::int32_t height, platform::Size frame);

// Reduces `picture` into the empty `reduced`; false when CDib::ReduceToCube refuses it.
bool ReduceForSample(const CDib& picture, platform::Size frame, CDib& reduced);
