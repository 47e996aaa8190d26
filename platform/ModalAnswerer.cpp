#include "platform/ModalAnswerer.h"

#include "platform/Dialog.h"

#include <cstddef>
#include <memory>
#include <utility>

namespace platform {
namespace {

ModalAnswerer& Answerer()
{
    static ModalAnswerer answerer;
    return answerer;
}

ModalAnswerer& UnexpectedAnswerer()
{
    static ModalAnswerer answerer;
    return answerer;
}

} // namespace

ModalAnswerer SetModalAnswerer(ModalAnswerer answerer)
{
    return std::exchange(Answerer(), std::move(answerer));
}

bool ModalAnswererInstalled()
{
    return static_cast<bool>(Answerer());
}

ModalAnswerer SetUnexpectedModalAnswerer(ModalAnswerer answerer)
{
    return std::exchange(UnexpectedAnswerer(), std::move(answerer));
}

bool ModalQuestionsAnswered()
{
    return Answerer() || UnexpectedAnswerer();
}

int AskModalAnswerer(const ModalQuestion& question)
{
    // A copy: the answerer may replace itself while it answers.
    ModalAnswerer answerer = Answerer() ? Answerer() : UnexpectedAnswerer();
    return answerer ? answerer(question) : IDCANCEL;
}

ScopedModalAnswerer::ScopedModalAnswerer(std::initializer_list<ModalAnswer> answers)
    : ScopedModalAnswerer(
        ModalAnswerer([script = std::vector<ModalAnswer>(answers),
                          next = std::make_shared<std::size_t>(0)](const ModalQuestion& question) {
            const ModalAnswer answer = *next < script.size() ? script[(*next)++] : ModalAnswer {};
            if (question.dialog) {
                for (const auto& [id, text] : answer.typed)
                    question.dialog->SetItemText(id, text);
            }
            return answer.button;
        }))
{
}

ScopedModalAnswerer::ScopedModalAnswerer(ModalAnswerer answerer)
{
    previous_
        = SetModalAnswerer([this, answerer = std::move(answerer)](const ModalQuestion& question) {
              ModalQuestion kept = question;
              // The dialogs are gone once the question is answered.
              kept.dialog = nullptr;
              kept.standard = nullptr;
              questions_.push_back(std::move(kept));
              return answerer(question);
          });
}

ScopedModalAnswerer::~ScopedModalAnswerer()
{
    SetModalAnswerer(std::move(previous_));
}

std::vector<std::string> ScopedModalAnswerer::Texts() const
{
    std::vector<std::string> texts;
    for (const ModalQuestion& question : questions_)
        texts.push_back(question.text);
    return texts;
}

} // namespace platform
