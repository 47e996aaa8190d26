#include "core/CKorvaApp.h"

#include "core/CMainFrame.h"

#include "platform/Dib.h"
#include "platform/DosFs.h"
#include "platform/ModuleFolders.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "resources/Resources.h"

#include <cstdlib>
#include <vector>

namespace {

CKorvaApp* g_app = nullptr;

// The template's window title; the frame adds " - " and the document title.
constexpr const char* kWindowTitle = "てっさめあ(Tessmere)Ver2.02";

} // namespace

CKorvaApp* KorvaApp()
{
    return g_app;
}

CKorvaApp::CKorvaApp()
    : m_backgroundBrush(std::make_unique<platform::Brush>(platform::Rgb(0, 0, 0)))
{
    g_app = this;
}

CKorvaApp::~CKorvaApp()
{
    // Windows first, as they use everything below; then the bitmap, the brush and the fonts.
    m_mainWindow.reset();
    platform::SetForeignDropHook(nullptr);
    m_pictureStrip.reset();
    m_backgroundBrush.reset();
    for (auto& font : m_fonts)
        font.reset();
    if (g_app == this)
        g_app = nullptr;
}

bool CKorvaApp::InitInstance()
{
    m_resizeState = 0;

    m_profileDosPath = platform::WindowsFolder() + "\\KORVA.INI";
    m_profilePath = platform::NativeFromDos(m_profileDosPath).value_or(std::string());

    // Only a missing file gets the defaults; an existing one is never rewritten here, even when
    // keys are missing. A file that cannot be written leaves the program running on what it
    // reads (the defaults of each reader).
    if (!platform::ProfileExists(m_profilePath))
        WriteFirstRunDefaults(m_profilePath);

    ReadSettings();

    // The program folder is the program file's path up to its last backslash.
    std::string module = platform::ModuleFileName();
    std::size_t slash = platform::FindLastChar(module, '\\');
    m_programFolder = slash == std::string::npos ? std::string() : module.substr(0, slash);

    m_sampleFolder = GetProfileString(kFolderSection, kSampleFolderKey, "");
    if (m_sampleFolder.empty())
        m_sampleFolder = m_programFolder + "\\TAVREN";
    // It usually exists already; any failure is silent and the folder is used as configured.
    platform::MakeFolder(m_sampleFolder);

    LoadPictureStrip();
    m_backgroundBrush = std::make_unique<platform::Brush>(Colour(ColourRole::Background));

    m_dialogBackground = platform::Rgb(192, 192, 192);
    m_dialogText = platform::Rgb(0, 0, 0);

    // A drop from another program has no drag source inside this one.
    platform::SetForeignDropHook([this] { m_dragSource = kDragNone; });

    m_document.OnNewDocument();
    m_mainWindow = CreateMainFrame();
    if (m_mainWindow) {
        m_mainWindow->setWindowTitle(platform::FromCp932(MainWindowTitle()));
        m_mainWindow->show();
    }
    return true;
}

void CKorvaApp::ReadSettings()
{
    for (int n = 0; n < kFontCount; ++n) {
        auto role = static_cast<FontRole>(n);
        m_fontRecords[n] = ReadFontRecord(m_profilePath, role);
    }
    for (int n = 0; n < kFontCount; ++n)
        m_fonts[n] = std::make_unique<platform::Font>(m_fontRecords[n]);
    m_colours = ReadColours(m_profilePath);
    m_menuDispMode = GetProfileInt(kModeSection, kMenuDispModeKey, kDefaultMenuDispMode);
}

void CKorvaApp::LoadPictureStrip()
{
    m_pictureStrip.reset();
    // The resource is a complete BMP file: a 14-byte file header whose last field is the offset
    // of the pixel rows, then the information header with its colour table.
    std::vector<std::uint8_t> bmp = LoadBitmapResource(kPictureStrip);
    constexpr std::size_t kFileHeader = 14;
    constexpr std::size_t kInfoHeader = 40;
    if (bmp.size() < kFileHeader + kInfoHeader)
        return;
    const std::size_t offBits
        = bmp[10] | (bmp[11] << 8) | (bmp[12] << 16) | (static_cast<std::size_t>(bmp[13]) << 24);
    if (offBits < kFileHeader + kInfoHeader || offBits > bmp.size())
        return;
    // A bitmap in the display's format, as the old resource loader made: the context needs a
    // true-colour bitmap selected, or it would make a monochrome one.
    platform::Dc dc;
    std::unique_ptr<platform::Bitmap> format = platform::Bitmap::Create(1, 1, 1, 32);
    if (!format)
        return;
    platform::Bitmap* first = dc.SelectBitmap(format.get());
    const std::uint8_t* info = bmp.data() + kFileHeader;
    m_pictureStrip = platform::CreateDIBitmap(
        dc, info, true, bmp.data() + offBits, info, platform::DibColors::Rgb, bmp.size() - offBits);
    dc.SelectBitmap(first);
}

std::unique_ptr<platform::Window> CKorvaApp::CreateMainFrame()
{
    return std::make_unique<CMainFrame>();
}

std::string CKorvaApp::ApplicationTitle()
{
    return platform::Cp932FromUtf8("てっさめあ(Tessmere) Ver 2.02");
}

std::string CKorvaApp::IdleText()
{
    return platform::Cp932FromUtf8("ﾚﾃﾞｨ");
}

std::string CKorvaApp::MainWindowTitle() const
{
    return platform::Cp932FromUtf8(kWindowTitle) + " - " + m_document.Title();
}

std::int16_t CKorvaApp::GetProfileInt(
    std::string_view section, std::string_view key, int defaultValue) const
{
    return platform::ReadProfileNumber(m_profilePath, section, key, defaultValue);
}

std::string CKorvaApp::GetProfileString(
    std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    return platform::ReadProfileString(m_profilePath, section, key, defaultValue);
}

bool CKorvaApp::WriteProfileInt(std::string_view section, std::string_view key, int value) const
{
    return platform::WriteProfileNumber(m_profilePath, section, key, value);
}

bool CKorvaApp::WriteProfileString(
    std::string_view section, std::string_view key, std::string_view value) const
{
    return platform::WriteProfileString(m_profilePath, section, key, value);
}

bool CKorvaApp::DeleteProfileKey(std::string_view section, std::string_view key) const
{
    return platform::DeleteProfileKey(m_profilePath, section, key);
}

const platform::Font& CKorvaApp::GetFont(FontRole role) const
{
    const auto& font = m_fonts[static_cast<int>(role)];
    return font ? *font : platform::Font::Default();
}

const platform::LogFont& CKorvaApp::FontRecord(FontRole role) const
{
    return m_fontRecords[static_cast<int>(role)];
}

void CKorvaApp::SetFont(FontRole role, const platform::LogFont& record)
{
    const int n = static_cast<int>(role);
    m_fontRecords[n] = record;
    m_fonts[n] = std::make_unique<platform::Font>(record);
}

int CKorvaApp::MenuRowHeight() const
{
    return std::abs(FontRecord(FontRole::LargeMenu).height) + 10;
}

void CKorvaApp::SetColour(ColourRole role, platform::ColorRef colour)
{
    m_colours[static_cast<int>(role)] = colour;
    if (role == ColourRole::Background)
        m_backgroundBrush = std::make_unique<platform::Brush>(colour);
}
