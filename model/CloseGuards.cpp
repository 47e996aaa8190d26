#include "model/CloseGuards.h"

int CloseGuards::Add(Guard guard)
{
    const int number = next_++;
    guards_.emplace(number, std::move(guard));
    return number;
}

void CloseGuards::Remove(int number)
{
    guards_.erase(number);
}

bool CloseGuards::MayClose() const
{
    // A copy: a guard may add or remove guards while it asks the user.
    const std::map<int, Guard> guards = guards_;
    for (const auto& [number, guard] : guards) {
        if (guard && !guard())
            return false;
    }
    return true;
}
