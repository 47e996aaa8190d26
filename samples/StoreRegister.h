#pragma once

// The registers of CD mode: "CD.SRC" in the CD sample folder (one disc key per line, line n names
// the disc folder CD%04d) and "DR.SRC" in a disc folder (one folder path per line, line n names
// the store L%04d). Lines are never removed, so a number once given keeps its meaning.

#include <string_view>

// The 0-based number of the first line of the register at the DOS path that equals `key` byte for
// byte, or -1 when none does or the register is missing. Lines of any length are compared whole.
int LookUpRegister(std::string_view registerPath, std::string_view key);

// Appends `key` and CR LF to the register (made when missing) and returns the key's number as a
// look-up then finds it; -1, with nothing written, when the register can be neither opened nor
// made.
int AppendToRegister(std::string_view registerPath, std::string_view key);

// LookUpRegister, and AppendToRegister when the key is not there yet.
int RegisterNumber(std::string_view registerPath, std::string_view key);
