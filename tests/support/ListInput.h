#pragma once

// Input for list tests: a window that records the messages and drops that reach it, and mouse
// presses and releases delivered to a real widget as the window system would deliver them.

#include "panes/OwnerDrawList.h"
#include "platform/DropFiles.h"
#include "platform/MemoryBlock.h"

#include <QApplication>
#include <QMouseEvent>
#include <cstdint>
#include <ostream>
#include <vector>

struct Received {
    std::uint32_t message;
    platform::WParam first;
    platform::LParam second;
    bool operator==(const Received&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Received& r)
{
    return out << std::hex << "{0x" << r.message << ", " << std::dec << r.first << ", 0x"
               << std::hex << r.second << "}" << std::dec;
}

// A window that records the messages and drops that reach it. A drop keeps the block's bytes.
class RecordingWindow : public platform::Window {
public:
    using Window::Window;

    std::vector<Received> messages;
    std::vector<std::vector<std::uint8_t>> drops;

    std::vector<Received> UserMessages() const
    {
        std::vector<Received> user;
        for (const Received& r : messages)
            if (r.message != kListNotifyMessage)
                user.push_back(r);
        return user;
    }
    std::vector<int> Notifications() const
    {
        std::vector<int> codes;
        for (const Received& r : messages)
            if (r.message == kListNotifyMessage)
                codes.push_back(static_cast<int>(r.second >> 16));
        return codes;
    }

protected:
    platform::MessageResult OnMessage(
        std::uint32_t message, platform::WParam first, platform::LParam second) override
    {
        messages.push_back({ message, first, second });
        return 0;
    }
    void OnDropFiles(platform::MemoryHandle drop) override
    {
        const std::uint8_t* bytes = platform::LockBlock(drop);
        drops.emplace_back(bytes, bytes + platform::BlockSize(drop));
        platform::UnlockBlock(drop);
        platform::ReleaseDrop(drop);
    }
};

inline void SendMouse(
    QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(
        type, QPointF(local), QPointF(widget->mapToGlobal(local)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void Press(QWidget* widget, QPoint local, Qt::MouseButton button = Qt::LeftButton)
{
    SendMouse(widget, QEvent::MouseButtonPress, local, button);
}

inline void Release(QWidget* widget, QPoint local, Qt::MouseButton button = Qt::LeftButton)
{
    SendMouse(widget, QEvent::MouseButtonRelease, local, button);
}

inline void Click(QWidget* widget, QPoint local)
{
    Press(widget, local);
    Release(widget, local);
}
