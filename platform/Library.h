#pragma once

// Library: dynamic libraries as the old platform loaded them (load, find an exported function,
// free), over the system's dynamic loader. A library is loaded by its native path with every
// symbol bound at once, so that a library that needs a function nobody exports is refused at
// load rather than failing in the middle of a call.

#include <memory>
#include <string>

namespace platform {

class Library {
public:
    // Loads the library at the native path. Returns nullptr when it is missing, is not a library
    // of this machine, or needs a symbol that neither the program nor its libraries export.
    static std::unique_ptr<Library> Load(const std::string& nativePath);
    // Loads a library of the system by its file name ("libgio-2.0.so.0"), found where the
    // system's loader finds the libraries programs link; nullptr as Load.
    static std::unique_ptr<Library> LoadSystem(const std::string& fileName);

    // Releases the library; nothing it exported may be called afterwards.
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // The address of the exported symbol `name`, or nullptr when the library exports none.
    void* Find(const char* name) const;

    // The function `name` as the caller's function-pointer type, or nullptr.
    template <typename Function> Function FindFunction(const char* name) const
    {
        return reinterpret_cast<Function>(Find(name));
    }

private:
    explicit Library(void* handle)
        : handle_(handle)
    {
    }

    void* handle_ = nullptr;
};

} // namespace platform
