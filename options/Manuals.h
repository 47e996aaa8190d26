#pragma once

// The manual topics, chosen in a pane's first choice popup.

class FilePane;

// Manual topic `index` 0..8 chosen in the manual set.
// FIXME: starting the text viewer for the topic is missing; choosing one does nothing.
void OpenManual(int index, FilePane& pane);
