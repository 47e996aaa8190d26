#pragma once

// PluginSlots: the decoder plug-ins of the program folders in their 30 slots. Loading searches
// each folder in turn for "*.plg" in search order and gives slot i the i-th library found (a file
// of a name an earlier folder had is passed over, so the user's own copy stands in for an
// installed one); each is asked
// for its extension patterns (info number 2: "*.jpg", or several joined by ';' as "*.jpg;*.jpeg",
// each of which it serves), and the first answer of 0 characters ends the scan, so that it and
// every later plug-in are never matched. Decoding calls a slot's GETPICTURE (or,
// for a reduced size, its GETPICTUREREDUCED where it has one) and checks what comes back before
// anything trusts it: both handles must be blocks the plug-in allocated in that call, the
// header's size and depth legal, its colour count and table inside its block, the dimensions
// positive and within kPluginMaxSide and kPluginMaxPixels, the pixel block as long as the rows.
// Anything else is refused quietly and every block of the call freed. A plug-in that does not
// declare itself thread-safe (PLUGINTHREADSAFE) is called one call at a time, whichever threads
// decode through its slot.

#include "images/PluginInterface.h"
#include "images/PluginPicture.h"
#include "platform/Library.h"

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

inline constexpr int kPluginSlots = 30;
// The buffer the host hands to GETPLUGININFO.
inline constexpr int kPluginInfoBuffer = 100;

class PluginSlots {
public:
    struct Slot {
        std::string file; // the 8.3 name the folder search gave; empty past the files found
        std::unique_ptr<platform::Library> library; // null: the file did not load as a plug-in
        // ".JPG", one for each pattern of the answer; none when the scan stopped before this slot
        std::vector<std::string> extensions;
    };

    // Empty slots; Load fills them.
    PluginSlots() = default;
    // Releases every loaded library.
    ~PluginSlots();
    PluginSlots(const PluginSlots&) = delete;
    PluginSlots& operator=(const PluginSlots&) = delete;

    // Loads the plug-ins of the DOS folder `dosFolder` (any loaded before are released first). A
    // file that is not a library of this machine, or that lacks GETPLUGININFO or GETPICTURE,
    // takes its slot but stays empty.
    void Load(const std::string& dosFolder);
    // The same for several folders, first first (the user's program folder, then the installed
    // one): a file whose 8.3 name an earlier folder had is not loaded again.
    void Load(const std::vector<std::string>& dosFolders);
    // Releases every library; all slots are empty afterwards.
    void Release();

    const Slot& At(int slot) const { return slots_[slot]; }

    // The first slot with an extension equal to `extension` exactly (".JPG"), searching from slot
    // 0 up to the last file found; none when no slot serves it (an empty extension never matches).
    std::optional<int> FindSlot(const std::string& extension) const;

    // Decodes the file at the DOS path `dosPath` with the slot's plug-in; null when the slot is
    // empty, the plug-in fails, or what it returns is not a picture we take. DecodeReduced lets
    // the plug-in decode at a reduced size no smaller than minimumWidth x minimumHeight, when it
    // exports that entry point. A DOS path is resolved through the drive table, which belongs to
    // the user-interface thread: these two are for that thread only. `status`, when given, gets
    // the plug-in's result (kPluginNoMemory: the picture needs more memory than it may have).
    std::unique_ptr<PluginPicture> Decode(
        int slot, const std::string& dosPath, std::int16_t* status = nullptr) const;
    std::unique_ptr<PluginPicture> DecodeReduced(int slot, const std::string& dosPath,
        int minimumWidth, int minimumHeight, std::int16_t* status = nullptr) const;

    // The same for a native path, safe from any thread while the slots stay loaded: a worker
    // thread decodes paths that the user-interface thread resolved.
    std::unique_ptr<PluginPicture> DecodeNative(
        int slot, const std::string& nativePath, std::int16_t* status = nullptr) const;
    std::unique_ptr<PluginPicture> DecodeReducedNative(int slot, const std::string& nativePath,
        int minimumWidth, int minimumHeight, std::int16_t* status = nullptr) const;

    // Whether the slot's plug-in has the reduced-size entry point.
    bool HasReducedDecode(int slot) const;
    // Whether the slot's plug-in declared that it may decode on several threads at once.
    bool IsThreadSafe(int slot) const;

private:
    struct Entry {
        GetPluginInfoProc info = nullptr;
        GetPictureProc picture = nullptr;
        GetPictureReducedProc reduced = nullptr;
        bool threadSafe = false;
    };

    // Calls the slot's GETPICTUREREDUCED (with `atLeast`, where it has one) or GETPICTURE, under
    // the slot's lock unless the plug-in is thread-safe.
    std::int16_t CallPlugin(int slot, const std::string& nativePath,
        std::optional<std::pair<int, int>> atLeast, platform::MemoryHandle* info,
        platform::MemoryHandle* pixels) const;
    std::unique_ptr<PluginPicture> DecodeWith(int slot, const std::string& nativePath,
        std::optional<std::pair<int, int>> atLeast, std::int16_t* status = nullptr) const;

    std::array<Slot, kPluginSlots> slots_ {};
    std::array<Entry, kPluginSlots> entries_ {};
    // Held around each call of a plug-in that is not thread-safe.
    mutable std::array<std::mutex, kPluginSlots> callLocks_;
};
