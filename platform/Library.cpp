#include "platform/Library.h"

#include <dlfcn.h>

namespace platform {

std::unique_ptr<Library> Library::Load(const std::string& nativePath)
{
    // A bare name would make the loader search its own paths; only the file named is loaded.
    if (nativePath.find('/') == std::string::npos)
        return nullptr;
    void* handle = ::dlopen(nativePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    return std::unique_ptr<Library>(new Library(handle));
}

std::unique_ptr<Library> Library::LoadSystem(const std::string& fileName)
{
    if (fileName.find('/') != std::string::npos)
        return nullptr;
    void* handle = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    return std::unique_ptr<Library>(new Library(handle));
}

Library::~Library()
{
    ::dlclose(handle_);
}

void* Library::Find(const char* name) const
{
    return ::dlsym(handle_, name);
}

} // namespace platform
