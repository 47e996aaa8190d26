#include "support/PaneFixture.h"

#include "model/FileEntry.h"
#include "platform/DosFs.h"
#include "platform/ModuleFolders.h"
#include "platform/Profile.h"
#include "resources/PictureStrip.h"

#include <QApplication>
#include <algorithm>
#include <cstdlib>

PaneFixture::PaneFixture()
{
    // TempKorvaHome puts KORVA_PROGRAM_DIR back when it goes.
    const std::string program = home.AddFolder("C:/KORVA");
    setenv("KORVA_PROGRAM_DIR", program.c_str(), 1);
    home.AddFolder("C:/KORVA/TAVREN");
    platform::ForgetProfileCache();
    environment.profilePath
        = platform::NativeFromDos(platform::WindowsFolder() + "\\KORVA.INI").value_or("");
    WriteFirstRunDefaults(environment.profilePath);
    strip = LoadPictureStrip();
    environment.strip = strip.get();
    environment.resizeState = ResizeState::Sized;
}

PaneFixture::~PaneFixture()
{
    hosts.clear();
    platform::ForgetProfileCache();
}

FilePane& PaneFixture::MakePane(int number, int width, int height)
{
    return MakePane(number, recorder, width, height);
}

FilePane& PaneFixture::MakePane(int number, PaneHost& paneHost, int width, int height)
{
    return MakePane(number, environment, paneHost, width, height);
}

FilePane& PaneFixture::MakePane(
    int number, KorvaEnvironment& paneEnvironment, PaneHost& paneHost, int width, int height)
{
    auto host = std::make_unique<QWidget>();
    host->resize(width, height);
    auto* pane = new FilePane(paneEnvironment, paneHost, host.get());
    pane->SetPaneNumber(number);
    pane->setGeometry(0, 0, width, height);
    host->show();
    QApplication::processEvents();
    pane->LayoutPane(PaneLayout::Full);
    hosts.push_back(std::move(host));
    return *pane;
}

std::vector<std::string> PaneFixture::Names(OwnerDrawList& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.push_back(ParseEntry(list.GetText(i)).FileName());
    return names;
}

std::vector<std::string> PaneFixture::Items(const OwnerDrawList& list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list.GetCount(); ++i)
        items.push_back(list.GetText(i));
    return items;
}

int PaneFixture::IndexOf(OwnerDrawList& list, const std::string& name)
{
    const std::vector<std::string> names = Names(list);
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

QPoint PaneFixture::OnName(OwnerDrawList& list, int index)
{
    const platform::Rect rect = list.Geometry().ItemRect(index, list.GetTopIndex());
    return { rect.left + 40, (rect.top + rect.bottom) / 2 };
}
