#include "platform/DesktopEntry.h"

#include "platform/Library.h"

#include <gio/gdesktopappinfo.h>
#include <memory>
#include <sys/stat.h>

namespace platform {
namespace {

constexpr off_t kMaxDesktopFile = 1 << 20;

// GIO, which reads desktop files, is loaded the first time one is read rather than linked: it and
// the six libraries it needs would cost every start of every program about 2 ms, and only a
// program started through a desktop file needs it. GLib itself comes with Qt.
struct Gio {
    std::unique_ptr<Library> library;
    decltype(&g_desktop_app_info_new_from_filename) newFromFilename = nullptr;
    decltype(&g_app_info_get_commandline) commandLine = nullptr;
    decltype(&g_desktop_app_info_get_string) getString = nullptr;
    decltype(&g_desktop_app_info_get_boolean) getBoolean = nullptr;
    decltype(&g_object_unref) unref = nullptr;

    bool Loaded() const
    {
        return newFromFilename && commandLine && getString && getBoolean && unref;
    }
};

// Loaded once and kept for the rest of the program's life: GLib's type system is never unloaded.
const Gio& LoadedGio()
{
    static const Gio* const gio = [] {
        auto loaded = new Gio;
        loaded->library = Library::LoadSystem("libgio-2.0.so.0");
        if (const Library* library = loaded->library.get()) {
            loaded->newFromFilename = library->FindFunction<decltype(loaded->newFromFilename)>(
                "g_desktop_app_info_new_from_filename");
            loaded->commandLine = library->FindFunction<decltype(loaded->commandLine)>(
                "g_app_info_get_commandline");
            loaded->getString = library->FindFunction<decltype(loaded->getString)>(
                "g_desktop_app_info_get_string");
            loaded->getBoolean = library->FindFunction<decltype(loaded->getBoolean)>(
                "g_desktop_app_info_get_boolean");
            loaded->unref = library->FindFunction<decltype(loaded->unref)>("g_object_unref");
        }
        return loaded;
    }();
    return *gio;
}

// A GLib object or string, freed with the object.
struct GlibFree {
    void operator()(char* text) const { g_free(text); }
};
using GlibText = std::unique_ptr<char, GlibFree>;
struct GUnref {
    void operator()(gpointer object) const { LoadedGio().unref(object); }
};
using DesktopAppInfo = std::unique_ptr<GDesktopAppInfo, GUnref>;

std::string TextOf(const GlibText& text)
{
    return text ? std::string(text.get()) : std::string();
}

// The Exec value's words, split and unquoted as GLib does before it launches the entry.
std::vector<std::string> SplitExec(const char* value)
{
    std::vector<std::string> words;
    gchar** argv = nullptr;
    if (!value || !g_shell_parse_argv(value, nullptr, &argv, nullptr))
        return words;
    for (gchar** word = argv; *word; ++word)
        words.emplace_back(*word);
    g_strfreev(argv);
    return words;
}

bool IsFileCode(char code)
{
    return code == 'f' || code == 'F' || code == 'u' || code == 'U';
}

} // namespace

bool IsDesktopFileName(std::string_view nativePath)
{
    constexpr std::string_view suffix = ".desktop";
    if (nativePath.size() <= suffix.size())
        return false;
    std::string_view tail = nativePath.substr(nativePath.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

std::optional<DesktopEntry> ReadDesktopEntry(const std::string& nativePath)
{
    struct stat st;
    if (::stat(nativePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)
        || st.st_size > kMaxDesktopFile)
        return std::nullopt;
    const Gio& gio = LoadedGio();
    if (!gio.Loaded())
        return std::nullopt;
    // GLib reads the file as the desktops do: the [Desktop Entry] group, its escapes, Type, a
    // TryExec program that must exist, and the keys below.
    const DesktopAppInfo info(gio.newFromFilename(nativePath.c_str()));
    if (!info)
        return std::nullopt;
    DesktopEntry entry;
    // The object is a GAppInfo (an interface it implements); the checked cast would need GIO
    // linked.
    entry.exec = SplitExec(gio.commandLine(reinterpret_cast<GAppInfo*>(info.get())));
    entry.icon = TextOf(GlibText(gio.getString(info.get(), "Icon")));
    entry.folder = TextOf(GlibText(gio.getString(info.get(), "Path")));
    entry.terminal = gio.getBoolean(info.get(), "Terminal");
    // The program of the Exec line is a name or path of its own; a field code there would make
    // a file the program.
    if (entry.exec.empty() || entry.exec.front().empty()
        || entry.exec.front().find('%') != std::string::npos)
        return std::nullopt;
    return entry;
}

std::vector<std::string> ExpandExec(
    const std::vector<std::string>& exec, const std::vector<std::string>& files)
{
    std::vector<std::string> words;
    bool filesPlaced = false;
    for (const std::string& word : exec) {
        // A file code standing alone becomes one word per file.
        if (word.size() == 2 && word[0] == '%' && IsFileCode(word[1])) {
            if (!filesPlaced)
                words.insert(words.end(), files.begin(), files.end());
            filesPlaced = true;
            continue;
        }
        std::string expanded;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (word[i] != '%' || i + 1 == word.size()) {
                expanded += word[i];
                continue;
            }
            char code = word[++i];
            if (code == '%')
                expanded += '%';
            else if (IsFileCode(code) && !filesPlaced && !files.empty()) {
                expanded += files.front();
                filesPlaced = true;
            }
        }
        if (!expanded.empty())
            words.push_back(std::move(expanded));
    }
    if (!filesPlaced)
        words.insert(words.end(), files.begin(), files.end());
    return words;
}

} // namespace platform
