#pragma once

// Message boxes: the old platform's modal box with a text, a caption and a set of buttons. Every
// box the system shows goes through MessageBox(), so that tests and the command-line tool can
// answer in place of a user through the modal answerer (platform/ModalAnswerer.h), which sees
// the text, the caption and the style and gives the button.

#include "platform/ModalAnswerer.h"

#include <cstdint>
#include <string_view>

namespace platform {

// Button sets and icons, combined by "|" as the old platform combined them.
enum MessageBoxStyle : std::uint32_t {
    MB_OK = 0x0000,
    MB_OKCANCEL = 0x0001,
    MB_YESNOCANCEL = 0x0003,
    MB_YESNO = 0x0004,
    MB_ICONHAND = 0x0010,
    MB_ICONQUESTION = 0x0020,
    MB_ICONEXCLAMATION = 0x0030,
    MB_ICONASTERISK = 0x0040,
};

// Shows a modal box with the cp932 text and caption and returns the button chosen (IDOK,
// IDCANCEL, IDYES or IDNO, always one of the box's own buttons). While questions are answered
// without a user (platform/ModalAnswerer.h), the answerer is asked instead and no window opens; an
// answer naming a button the box does not have counts as the box's Escape: Cancel where it has one,
// else OK on a box with OK alone and No on a Yes/No box. An empty caption shows the program's name
// (the application name the program gives Qt: "KORVA", "TAVREN"), as the framework's boxes did, to
// the answerer as on the screen.
int MessageBox(std::string_view text, std::string_view caption = {}, std::uint32_t style = MB_OK);

} // namespace platform
