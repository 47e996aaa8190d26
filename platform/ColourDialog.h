#pragma once

// The platform's standard colour dialog, as the old platform's common dialog offered it: a modal
// dialog owned by a window, with the basic and custom colours, that gives the chosen colour on OK
// and nothing on Cancel. The custom colours are what Qt keeps between calls.
//
// It goes through the modal answerer (platform/ModalAnswerer.h) like every modal question: while
// one is installed, the dialog is built and set up but not shown, the answerer sees it as the
// question's `standard` dialog, may pick a colour there with SetDialogColour, and answers IDOK or
// IDCANCEL.

#include "platform/Dc.h"
#include "platform/ModalAnswerer.h"

#include <optional>

class QWidget;

namespace platform {

// Shows the colour dialog, owned by `owner` (nullptr for none), starting at `initial`
// (0x00BBGGRR). The colour chosen on OK; nothing on Cancel.
std::optional<ColorRef> ChooseColourDialog(QWidget* owner, ColorRef initial = 0);

// For an answerer: makes the colour dialog of `question` give `colour` on OK. False when the
// question is no colour dialog.
bool SetDialogColour(const ModalQuestion& question, ColorRef colour);

} // namespace platform
