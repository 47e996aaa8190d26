#pragma once

// The commands of korva-tool that run TAVREN's code, which needs FFmpeg: they are a program of
// their own, korva-tool-video beside korva-tool, so that every other command starts without
// FFmpeg's hundred-odd libraries, which cost each start of a program linking them about 25 ms
// (as much as a run over 40 photos spends outside decoding). korva-tool runs that program in its
// own place for them, with the same arguments.

inline constexpr const char* kVideoToolName = "korva-tool-video";

struct VideoCommand {
    const char* name;
    const char* usage;
};

inline constexpr VideoCommand kAvihCommand { "avih", "FILE" };
inline constexpr VideoCommand kMosaicCommand { "mosaic", "FILE OUT.SMP" };
