#pragma once

// The date text of the attribute dialog: "YY-MM-DD HH:MM:SS" (for example 96-05-17 13:45:00),
// each part two digits at character positions 0, 3, 6, 9, 12 and 15. The text holds the year
// modulo 100; it is read back as 2000-2069 for 00-69 and as 1970-1999 for 70-99, the years a
// file's time can have.

#include "platform/DosFs.h"

#include <optional>
#include <string>
#include <string_view>

std::string DateText(const platform::DosDateTime& time);

// The time a date text names, or nothing when the text is not a real date and time in that form
// (two digits in every place, a month 1-12, a day that the month has, hours 0-23, minutes and
// seconds 0-59). Blanks around the text are allowed.
std::optional<platform::DosDateTime> ReadDateText(std::string_view text);
