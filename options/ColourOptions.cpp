#include "options/ColourOptions.h"

void ChooseColour(int, FilePane&) { }

void ChooseFont(int, FilePane&) { }
