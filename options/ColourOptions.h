#pragma once

// The colour and font options, chosen in a pane's second choice popup. Each opens the platform's
// standard dialog, owned by the pane; on OK the new value takes effect at once (the background
// colour also gives a new brush, a font a new font object) and is written to the settings file
// ("Color" with all eight colours, or all fourteen keys of "Font1" to "Font3"); Cancel changes
// and writes nothing. Either way the popups are hidden and the pane's file list gets the focus.

class FilePane;

// Colour role `index` 0..7 (BackGround, Text, WFText, RFText, SFText, HFText, DirText, BORDER)
// chosen in the colour set. The dialog opens on black, as it always has; on OK the four main
// windows are repainted. An index outside the range only ends the choice.
void ChooseColour(int index, FilePane& pane);

// Font `index` 0..2 (file font, large menu font, small menu font) chosen in the font set. The
// dialog opens on the font's record; on OK every list and tree of both screens is laid out again
// for the new font (a list laid out in the old rows would cut the new letters) and the four main
// windows are repainted.
// An index outside the range only ends the choice.
void ChooseFont(int index, FilePane& pane);
