#include "images/SampleReduction.h"

#include "images/CDib.h"

platform::Size SampleReductionSize(std::int32_t width, std::int32_t height, platform::Size frame)
{
    if (width <= frame.cx && height <= frame.cy)
        return { width, height };
    return frame;
}

bool ReduceForSample(const CDib& picture, platform::Size frame, CDib& reduced)
{
    return CDib::ReduceToCube(
        picture, SampleReductionSize(picture.Width(), picture.Height(), frame), reduced);
}
