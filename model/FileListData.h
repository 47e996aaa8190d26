#pragma once

// FileListData: what a file list holds, apart from any window: its entry lines in display order
// (owned), beside each line the kind of its file by the native name (the line shows only the 8.3
// form) and the file's exact times as the folder read found them, the caret, the folder and mask
// it last opened, its sort order and whether it shows read-only media. OpenFolder and ReadFolder
// fill it; the owner-drawn list shows it.

#include "platform/DosFs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FileListData;

// What the sample store does when a list changes folder. The list calls these at the two
// points where folder reading hands over to the store; the default does nothing, so a list
// without a store simply shows its lines.
class FileListHooks {
public:
    virtual ~FileListHooks() = default;

    // The list enters a folder on a remote-type drive (which is how CD-ROMs report): select the
    // disc folder of `drive` (its letter and colon, "E:").
    virtual void SelectDiscFolder(FileListData& list, std::string_view drive);

    // The list has been refilled from `folder`: attach the samples of its files. Returns 0, or
    // -1 when no store could be loaded.
    virtual int LoadStore(FileListData& list, std::string_view folder);
};

class FileListData {
public:
    // The lines, in display order.
    const std::vector<std::string>& Items() const { return items_; }
    int Count() const { return static_cast<int>(items_.size()); }
    // The line at `index`, or an empty text for an index that names no item.
    std::string_view Text(int index) const;

    // The kind (FileKind) of the file the line at `index` names, by its native name where the
    // line was given with one (a folder read), else by the line's 8.3 extension; 0 for an index
    // that names no item.
    std::int16_t Kind(int index) const;

    // The exact times of the regular file the line at `index` names, as the folder read that gave
    // the line found them; nothing for a line given otherwise (added, inserted or replaced one at
    // a time), for what is no regular file and for an index that names no item.
    std::optional<platform::EntryTimes> Times(int index) const;

    // Deletes every line.
    void Clear();
    // Appends a line.
    void Add(std::string line);
    // Inserts a line before `index` (0 to Count()).
    void Insert(int index, std::string line);
    // Deletes the line at `index`.
    void Erase(int index);
    // Replaces the line at `index`; its kind is then read from the new line, or is `kind`.
    void Replace(int index, std::string line, std::int16_t kind = kKindByLine);
    // Replaces every line at once; `kinds` and `times`, when given, hold the kind and the times of
    // each line's file.
    void SetItems(std::vector<std::string> items, std::vector<std::int16_t> kinds = {},
        std::vector<std::optional<platform::EntryTimes>> times = {});

    // A line's kind that is read from the line itself.
    static constexpr std::int16_t kKindByLine = -1;

    // Grows by one on every change of the lines, so that a view holding the list can tell that
    // its selection and scroll position no longer fit.
    std::uint32_t Revision() const { return revision_; }

    // The caret item; 0 also for an empty list, where it names no item.
    int caret = 0;
    // The folder last opened: a drive and path without a trailing backslash, or "C:" for a root.
    std::string folder;
    // The wildcard mask of the file pass.
    std::string mask = "*.*";
    // 0 extension, 1 name, 2 size, 3 date.
    int sortMode = 0;
    // Set by OpenFolder for a folder on a remote-type drive.
    bool readOnlyMedia = false;
    // The sample store's hand-over points; not owned. Null means the do-nothing defaults.
    FileListHooks* hooks = nullptr;

private:
    std::vector<std::string> items_;
    std::vector<std::int16_t> kinds_; // one per line; kKindByLine where none was given
    std::vector<std::optional<platform::EntryTimes>> times_; // one per line
    std::uint32_t revision_ = 0;
};
