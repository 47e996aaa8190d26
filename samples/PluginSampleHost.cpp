#include "samples/PluginSampleHost.h"

#include "images/CDib.h"
#include "images/PluginHost.h"
#include "images/SampleReduction.h"

PluginSampleHost::PluginSampleHost(PluginHost& host)
    : host_(host)
{
}

platform::Window& PluginSampleHost::Window()
{
    return host_;
}

platform::Rect PluginSampleHost::PictureFrame() const
{
    return PluginHost::kPictureFrame;
}

void PluginSampleHost::ShowForRun()
{
    host_.ShowForRun();
}

void PluginSampleHost::HideAfterRun()
{
    host_.hide();
}

bool PluginSampleHost::CancelFlag() const
{
    return host_.CancelFlag() != 0;
}

void PluginSampleHost::ClearCancelFlag()
{
    host_.ClearCancel();
}

bool PluginSampleHost::HasDecoder(std::string_view extension) const
{
    return host_.Plugins().FindSlot(std::string(extension)).has_value();
}

SampleDecode PluginSampleHost::DecodeToCube(std::string_view extension,
    const std::string& nativePath, platform::Size atLeast, CDib& reduced)
{
    const PluginSlots& plugins = host_.Plugins();
    const std::optional<int> slot = plugins.FindSlot(std::string(extension));
    if (!slot)
        return SampleDecode::Failed;
    std::int16_t status = kPluginNotImplemented;
    const std::unique_ptr<PluginPicture> picture = plugins.HasReducedDecode(*slot)
        ? plugins.DecodeReducedNative(*slot, nativePath, atLeast.cx, atLeast.cy, &status)
        : plugins.DecodeNative(*slot, nativePath, &status);
    if (!picture)
        return status == kPluginNoMemory ? SampleDecode::TooLarge : SampleDecode::Failed;
    if (std::uint64_t(picture->Width()) * std::uint64_t(picture->Height()) > CDib::kMaxDitherPixels)
        return SampleDecode::TooLarge;
    return ReduceForSample(picture->Dib(), atLeast, reduced) ? SampleDecode::Made
                                                             : SampleDecode::Failed;
}
