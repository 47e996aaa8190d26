#include "app/CAboutDlg.h"

#include "app/CKorvaApp.h"
#include "platform/Bitmap.h"
#include "platform/Text.h"

namespace {

// Where the type picture of an image file sits in the strip, and where the box shows it.
constexpr int kPictureSourceX = 360;
constexpr int kPictureSize = 60;
constexpr int kPictureX = 14;
constexpr int kPictureY = 14;

} // namespace

CAboutDlg::CAboutDlg(QWidget* owner)
    : platform::Dialog(owner, platform::Cp932FromUtf8("バージョン情報"), 180, 62)
{
    AddStatic(kTitleId, CKorvaApp::ApplicationTitle(), { 50, 18, 124, 10 });
    AddButton(platform::IDOK, "OK", { 130, 42, 40, 14 }, platform::ButtonRole::Default);
}

void CAboutDlg::OnInitDialog()
{
    SetTopmost(true);
}

void CAboutDlg::OnPaint(platform::Dc& dc, const platform::Rect& dirty)
{
    platform::Dialog::OnPaint(dc, dirty);
    CKorvaApp* app = KorvaApp();
    const platform::Bitmap* strip = app ? app->PictureStrip() : nullptr;
    if (!strip || strip->SelectedInto())
        return;
    platform::Dc stripDc;
    stripDc.SelectBitmap(const_cast<platform::Bitmap*>(strip));
    dc.BitBlt(kPictureX, kPictureY, kPictureSize, kPictureSize, stripDc, kPictureSourceX, 0);
    stripDc.SelectBitmap(nullptr);
}
