#include "samples/StoreRegister.h"

#include "platform/DosFs.h"
#include "samples/TextLines.h"

#include <fstream>
#include <optional>
#include <string>
#include <vector>

int LookUpRegister(std::string_view registerPath, std::string_view key)
{
    std::vector<std::string> lines;
    if (!ReadTextLines(registerPath, lines))
        return -1;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n] == key)
            return static_cast<int>(n);
    }
    return -1;
}

int AppendToRegister(std::string_view registerPath, std::string_view key)
{
    const std::optional<std::string> native = platform::NativeFromDos(registerPath);
    if (!native)
        return -1;
    {
        std::ofstream out(*native, std::ios::binary | std::ios::app);
        if (!out)
            return -1;
        // A register whose last line lacks its line end would join the key to that line.
        std::ifstream in(*native, std::ios::binary | std::ios::ate);
        if (in && in.tellg() > 0) {
            in.seekg(-1, std::ios::end);
            if (in.get() != '\n')
                out << "\r\n";
        }
        out << key << "\r\n";
        out.flush();
        if (!out)
            return -1;
    }
    return LookUpRegister(registerPath, key);
}

int RegisterNumber(std::string_view registerPath, std::string_view key)
{
    const int number = LookUpRegister(registerPath, key);
    return number >= 0 ? number : AppendToRegister(registerPath, key);
}
