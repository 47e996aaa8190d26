#include "options/Manuals.h"

void OpenManual(int, FilePane&) { }
