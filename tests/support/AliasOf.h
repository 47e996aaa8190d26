#pragma once

#include "platform/ShortNames.h"

#include <string>
#include <string_view>

// The 8.3 alias (cp932) of a native name in a folder where no other name wants the same one:
// what the lists show for it, whatever else the folder holds.
inline std::string AliasOf(std::string_view nativeName)
{
    return platform::MakeShortNames({ std::string(nativeName) })[0];
}
