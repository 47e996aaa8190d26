#include "platform/ExtendedAttributes.h"

#include <cerrno>
#include <string_view>
#include <sys/xattr.h>

namespace platform {
namespace {

// One attribute list or value call, asked again with a buffer of the size it reports until it
// fits: `call(buffer, size)` answers like listxattr and getxattr.
template <typename Call> bool ReadAttributeBytes(Call call, std::string& bytes)
{
    for (int tries = 0; tries < 4; ++tries) {
        ssize_t size = call(nullptr, 0);
        if (size < 0)
            return false;
        if (size == 0) {
            bytes.clear();
            return true;
        }
        bytes.assign(static_cast<std::size_t>(size), '\0');
        ssize_t got = call(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    return false;
}

bool Travels(std::string_view name, AttributeSet set)
{
    if (name.substr(0, 5) == "user.")
        return true;
    return set == AttributeSet::UserAndAcls
        && (name == "system.posix_acl_access" || name == "system.posix_acl_default");
}

bool IsUnsupported(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP || error == ENOENT;
}

} // namespace

AttributeCopy CopyExtendedAttributes(const AttributeSource& from, int to, AttributeSet set)
{
    std::string names;
    const bool listed = ReadAttributeBytes(
        [&](char* buffer, std::size_t size) {
            return from.fd >= 0 ? ::flistxattr(from.fd, buffer, size)
                                : ::listxattr(from.path.c_str(), buffer, size);
        },
        names);
    if (!listed)
        return IsUnsupported(errno) ? AttributeCopy::Unsupported : AttributeCopy::Failed;
    AttributeCopy result = AttributeCopy::Copied;
    for (std::size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        if (!Travels(name, set))
            continue;
        std::string value;
        const bool read = ReadAttributeBytes(
            [&](char* buffer, std::size_t size) {
                return from.fd >= 0 ? ::fgetxattr(from.fd, name.c_str(), buffer, size)
                                    : ::getxattr(from.path.c_str(), name.c_str(), buffer, size);
            },
            value);
        if (!read)
            return AttributeCopy::Failed;
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) == 0)
            continue;
        if (errno == ENOSPC || errno == EDQUOT)
            return AttributeCopy::DiskFull;
        if (!IsUnsupported(errno))
            return AttributeCopy::Failed;
        result = AttributeCopy::Unsupported;
    }
    return result;
}

} // namespace platform
