#include "images/PluginHost.h"

#include "images/ClientFrame.h"
#include "platform/Text.h"

PluginHost::PluginHost(QWidget* owner, std::vector<std::string> folders)
    : platform::Dialog(owner, platform::Cp932FromUtf8("サンプル表示ダイアログ"), 185, 96)
    , folders_(std::move(folders))
{
    AddButton(platform::IDCANCEL, platform::Cp932FromUtf8("ｷｬﾝｾﾙ"), { 130, 76, 50, 14 });
}

const PluginSlots& PluginHost::Plugins() const
{
    if (!loaded_) {
        plugins_.Load(folders_);
        loaded_ = true;
    }
    return plugins_;
}

PluginHost::~PluginHost()
{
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
