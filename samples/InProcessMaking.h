#pragma once

// The in-process step of making samples: every selected file of kinds 1 (".BMP", read here) and
// 2 (a plug-in format) of the pane gets its sample file, drawn one after the other in the plug-in
// host window's picture frame with a bevel and a progress line, captured from there, snapped to
// the colour cube and saved. Messages pass between the files, so the window's "ｷｬﾝｾﾙ" ends the
// run after the file being made; the files made until then keep their sample files.

#include <string>

struct SampleWork;
class CDib;
class KorvaEnvironment;
class PreviousStore;
class SampleHostWindow;

// Runs the step over the pane's current selection. `previous`, when given, is the store being
// remade: unchanged pictures take their band from it instead of being decoded again.
void MakeInProcess(SampleWork& work, const PreviousStore* previous);

// Makes the sample of the picture file at the DOS path `source` into the empty `sample`, drawn
// and captured in the host window exactly as in a run (as file 1 of 1). False when the file is no
// picture of kind 1 or 2 or no sample could be made of it.
bool MakeOneSample(SampleHostWindow& host, const KorvaEnvironment& environment,
    const std::string& source, CDib& sample);
