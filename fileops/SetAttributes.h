#pragma once

// SetAttributes: shows the attributes and the modification time of one entry in the
// AttributeDialog and applies what OK changed. The read-only, hidden and system boxes set their
// bits; the folder and archive bits keep their values (the archive box only shows the state). The
// time is set only when its date text was edited, so a time that the two-digit year cannot hold
// (before 1970 or after 2069) and the seconds' fractions stay as they were. A failure to set the
// attributes or the time is reported in a message box naming the entry.

#include "model/KorvaEnvironment.h"

#include <string_view>

class QWidget;

// `path` is a DOS path; nothing happens when it does not exist. The dialog-open flag is set while
// the dialog is open.
void SetAttributes(KorvaEnvironment& environment, QWidget* owner, std::string_view path);
