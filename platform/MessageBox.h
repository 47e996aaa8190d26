#pragma once

// Message boxes: the old platform's modal box with a text, a caption and a set of buttons. Every
// box the system shows goes through MessageBox(), so that tests and the command-line tool can
// answer in place of a user: an installed answerer sees the text and gives the button.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// The button that closed the box.
enum MessageBoxAnswer : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};

// Texts are cp932, as everywhere in the system.
struct MessageBoxRequest {
    std::string text;
    std::string caption;
    std::uint32_t style = MB_OK;
};

using MessageBoxAnswerer = std::function<int(const MessageBoxRequest& request)>;

// Shows a modal box and returns the button chosen. With an answerer installed, the answerer is
// asked instead and its answer returned; no window opens. An empty caption shows the program's
// name, as the framework's boxes did.
int MessageBox(std::string_view text, std::string_view caption = {}, std::uint32_t style = MB_OK);

// Installs `answerer` (an empty one restores the real box) and returns the one it replaces.
MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

// Installs an answerer for the life of the object and puts the previous one back afterwards.
// Every request is recorded; the answer is `answer` unless `answerer` is given.
class ScopedMessageBoxAnswerer {
public:
    explicit ScopedMessageBoxAnswerer(int answer = IDOK);
    explicit ScopedMessageBoxAnswerer(MessageBoxAnswerer answerer);
    ~ScopedMessageBoxAnswerer();
    ScopedMessageBoxAnswerer(const ScopedMessageBoxAnswerer&) = delete;
    ScopedMessageBoxAnswerer& operator=(const ScopedMessageBoxAnswerer&) = delete;

    // Texts of the boxes shown so far, in order.
    std::vector<std::string> Texts() const;
    const std::vector<MessageBoxRequest>& Requests() const { return requests_; }
    void Clear() { requests_.clear(); }

private:
    std::vector<MessageBoxRequest> requests_;
    MessageBoxAnswerer previous_;
};

} // namespace platform
