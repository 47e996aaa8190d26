#pragma once

// The in-process step of making samples: every selected file of kinds 1 (".BMP", read here) and
// 2 (a plug-in format) of the pane gets its sample file, drawn one after the other in the plug-in
// host window's picture frame with a bevel and a progress line, captured from there, snapped to
// the colour cube and saved. Messages pass between the files, so the window's "ｷｬﾝｾﾙ" ends the
// run after the file being made; the files made until then keep their sample files.

#include <string>
#include <vector>

struct SampleRun;
struct SampleWork;
class CDib;
class KorvaEnvironment;
class SampleHostWindow;

// Makes the sample files of the pictures that the run makes; the files that keep their band of
// the old store cost nothing here. Gives the files whose pictures were too large for a sample.
std::vector<std::string> MakeInProcess(SampleWork& work, const SampleRun& run);

// Makes the sample of the picture file at the DOS path `source` into the empty `sample`, drawn
// and captured in the host window exactly as in a run (as file 1 of 1). False when the file is no
// picture of kind 1 or 2 or no sample could be made of it; then `tooLarge`, when given, says
// whether the picture was too large for a sample.
bool MakeOneSample(SampleHostWindow& host, const KorvaEnvironment& environment,
    const std::string& source, CDib& sample, bool* tooLarge = nullptr);
