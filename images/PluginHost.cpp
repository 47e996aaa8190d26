#include "images/PluginHost.h"

#include "images/ClientFrame.h"
#include "platform/Text.h"

#include <system_error>

PluginHost::PluginHost(QWidget* owner, std::vector<std::string> folders)
    : platform::Dialog(owner, platform::Cp932FromUtf8("サンプル表示ダイアログ"), 185, 96)
    , folders_(std::move(folders))
{
    AddButton(platform::IDCANCEL, platform::Cp932FromUtf8("ｷｬﾝｾﾙ"), { 130, 76, 50, 14 });
}

const PluginSlots& PluginHost::Plugins() const
{
    if (loading_.joinable())
        loading_.join();
    if (!loaded_) {
        plugins_.Load(folders_);
        loaded_ = true;
    }
    return plugins_;
}

void PluginHost::LoadAhead()
{
    if (loaded_)
        return;
    loaded_ = true;
    try {
        loading_ = std::thread([this] { plugins_.Load(folders_); });
    } catch (const std::system_error&) {
        loaded_ = false; // no thread: Plugins() loads them
    }
}

PluginHost::~PluginHost()
{
    if (loading_.joinable())
        loading_.join();
    plugins_.Release();
}

void PluginHost::SetColours(platform::ColorRef background, platform::ColorRef border)
{
    background_ = background;
    border_ = border;
    Invalidate();
}

void PluginHost::ShowForRun()
{
    cancel_ = 0;
    ShowAndPaint();
}

void PluginHost::OnCancel()
{
    cancel_ = 1;
    hide();
}

void PluginHost::OnPaint(platform::Dc& dc, const platform::Rect&)
{
    PaintClientFrame(dc, ClientRect(), background_, border_);
}
