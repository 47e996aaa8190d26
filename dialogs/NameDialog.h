#pragma once

// NameDialog: the one-line text input dialog (resource 111, "名前変更ダイアログ"): an optional
// prompt painted at the top, an edit field with the value, OK and "ｷｬﾝｾﾙ". It is modal through
// platform::Dialog, so tests answer it with a modal answerer: the question's text is the prompt,
// and the answer types into the edit field (id 101). It paints with the background, border and
// text colours of the environment.

#include "model/KorvaEnvironment.h"
#include "platform/Dialog.h"

#include <string>
#include <string_view>

inline constexpr int kNameDialogResource = 111;
inline constexpr int kNameEditId = 101;

class NameDialog : public platform::Dialog {
    Q_OBJECT
public:
    // `prompt`, `value` and `caption` are cp932 (an empty caption is "名前変更ダイアログ");
    // `environment` is not owned.
    NameDialog(const KorvaEnvironment& environment, QWidget* owner, std::string value = {},
        std::string prompt = {}, std::string_view caption = {});
    ~NameDialog() override;

    // The value: put into the edit field when the dialog opens, taken back from it on OK only.
    const std::string& Value() const { return value_; }
    void SetValue(std::string value) { value_ = std::move(value); }
    const std::string& Prompt() const { return prompt_; }
    void SetPrompt(std::string prompt) { prompt_ = std::move(prompt); }

    std::string QuestionText() const override { return prompt_; }

protected:
    void OnInitDialog() override;
    void OnOk() override;
    void OnPaint(platform::Dc& dc, const platform::Rect& dirty) override;

private:
    const KorvaEnvironment& environment_;
    std::string value_;
    std::string prompt_;
};

// Runs a NameDialog with `value` as the initial text, with the environment's dialog-open flag set
// while it is open so that the lists ignore presses meanwhile. Returns platform::IDOK with the
// entered text in `value`, or platform::IDCANCEL (any other end) with `value` unchanged. An empty
// caption is the dialog's own.
int AskName(KorvaEnvironment& environment, QWidget* owner, std::string& value,
    std::string_view prompt = {}, std::string_view caption = {});
