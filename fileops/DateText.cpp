#include "fileops/DateText.h"

#include <cstdio>

namespace {

constexpr std::size_t kDateTextLength = 17;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string DateText(const platform::DosDateTime& time)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d %02d:%02d:%02d", time.year % 100, time.month,
        time.day, time.hour, time.minute, time.second);
    return text;
}

std::optional<platform::DosDateTime> ReadDateText(std::string_view text)
{
    text = Trimmed(text);
    if (text.size() != kDateTextLength)
        return std::nullopt;
    int parts[6] = {};
    for (int i = 0; i < 6; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * 3;
        if (!IsDigit(text[at]) || !IsDigit(text[at + 1]))
            return std::nullopt;
        parts[i] = (text[at] - '0') * 10 + (text[at + 1] - '0');
        const char separator = i == 2 ? ' ' : i < 2 ? '-' : ':';
        if (i < 5 && text[at + 2] != separator)
            return std::nullopt;
    }
    platform::DosDateTime time;
    time.year = parts[0] < 70 ? 2000 + parts[0] : 1900 + parts[0];
    time.month = parts[1];
    time.day = parts[2];
    time.hour = parts[3];
    time.minute = parts[4];
    time.second = parts[5];
    if (time.month < 1 || time.month > 12 || time.day < 1
        || time.day > DaysInMonth(time.year, time.month) || time.hour > 23 || time.minute > 59
        || time.second > 59)
        return std::nullopt;
    return time;
}
