#pragma once

// ExtendedAttributes: carrying a file's extended attributes over to its copy or its rewritten
// form. Only what the file's owner may set travels: the user attributes (user.DOSATTRIB, which
// holds the DOS attribute bits, among them) and, where asked, the POSIX ACLs, which the kernel
// keeps as the attributes system.posix_acl_access and system.posix_acl_default.

#include <string>

namespace platform {

// Which attributes travel.
enum class AttributeSet {
    User, // user.*
    UserAndAcls, // user.* and the POSIX ACLs
};

// Where the attributes are read: an open file, or a path (links followed) when `fd` is -1.
struct AttributeSource {
    int fd = -1;
    std::string path;
};

// How the carrying over ended.
enum class AttributeCopy {
    Copied, // every attribute of the set, also when there are none
    Unsupported, // the source cannot be read or the target's file system keeps no such attributes
    DiskFull, // no room left for them
    Failed, // any other failure
};

// Sets on the open file `to` every attribute of `set` that `from` has, names and values as they
// are.
AttributeCopy CopyExtendedAttributes(const AttributeSource& from, int to, AttributeSet set);

} // namespace platform
