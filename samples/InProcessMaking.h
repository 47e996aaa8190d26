#pragma once

// The in-process step of making samples: every selected file of kinds 1 (".BMP", read here) and
// 2 (a plug-in format) of the pane gets its sample file, drawn one after the other in the plug-in
// host window's picture frame with a bevel and a progress line, captured from there, snapped to
// the colour cube and saved. Messages pass between the files, so the window's "ｷｬﾝｾﾙ" ends the
// run after the file being made; the files made until then keep their sample files.

struct SampleWork;
class PreviousStore;

// Runs the step over the pane's current selection. `previous`, when given, is the store being
// remade: unchanged pictures take their band from it instead of being decoded again.
void MakeInProcess(SampleWork& work, const PreviousStore* previous);
