#pragma once

// PluginSampleHost: the plug-in host window as sample making sees it (SampleHostWindow): its
// frame, show, hide and cancel flag, and its plug-ins' decoders followed by the reduction to the
// colour cube.

#include "samples/SampleHostWindow.h"

class PluginHost;

class PluginSampleHost : public SampleHostWindow {
public:
    // `host` outlives this object.
    explicit PluginSampleHost(PluginHost& host);

    platform::Window& Window() override;
    platform::Rect PictureFrame() const override;
    void ShowForRun() override;
    void HideAfterRun() override;
    bool CancelFlag() const override;
    void ClearCancelFlag() override;
    bool HasDecoder(std::string_view extension) const override;
    // Decodes at a reduced size where the plug-in offers one. A picture of more pixels than the
    // reduction takes is too large, refused here before the reduction would show its message.
    SampleDecode DecodeToCube(std::string_view extension, const std::string& nativePath,
        platform::Size atLeast, CDib& reduced) override;

private:
    PluginHost& host_;
};
