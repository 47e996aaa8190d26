#pragma once

// The platform's standard font dialog, as the old platform's common dialog offered it for screen
// fonts without the effects (colour, underline, strike-out): a modal dialog owned by a window,
// opened on the font of a logical-font record, that gives the record of the chosen font on OK and
// nothing on Cancel. The fixed-pitch families come first in its list, since the program's lists
// are laid out in fixed columns.
//
// The record maps to the dialog and back as closely as the two allow: a face that the drawing
// layer substitutes ("ＭＳ ゴシック" is drawn with IPAGothic) opens on its substitute, and keeps
// its own name when the user keeps that family; any other family chosen is written under its own
// name. The height stays as the record had it while the size is not changed, and becomes the
// negative pixel size (the character height) when it is; the fields the dialog has no control for
// (escapement, orientation, underline, strike-out, character set, precisions, quality) are kept.
//
// It goes through the modal answerer (platform/ModalAnswerer.h) like every modal question: while
// one is installed, the dialog is built and set up but not shown, the answerer sees it as the
// question's `standard` dialog, may pick a font there with SetDialogFont, and answers IDOK or
// IDCANCEL.

#include "platform/Font.h"
#include "platform/ModalAnswerer.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace platform {

// Shows the font dialog, owned by `owner` (nullptr for none), on the font of `record`. The
// record of the font chosen on OK; nothing on Cancel.
std::optional<LogFont> ChooseFontDialog(QWidget* owner, const LogFont& record);

// For an answerer: makes the font dialog of `question` give `family` at `pointSize` points (0
// keeps the size it shows), bold or regular, on OK. False when the question is no font dialog.
bool SetDialogFont(
    const ModalQuestion& question, const QString& family, int pointSize, bool bold = false);

// For an answerer: the families the font dialog of `question` lists, in order, and the one it
// has chosen (empty for a question that is no font dialog).
QStringList DialogFontFamilies(const ModalQuestion& question);
QString DialogFontFamily(const ModalQuestion& question);

// Whether a family has one advance for every character of the basic Latin range, as fixed-pitch
// and dual-width (Japanese gothic) faces have.
bool IsFixedPitchFamily(const QString& family);

} // namespace platform
