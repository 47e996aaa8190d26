#include <gtest/gtest.h>

#include "platform/Library.h"

using platform::Library;

// A plug-in is loaded by its path only, a system library by its soname only: neither call lets
// the other's kind of name reach the loader's search.
TEST(Library, PathsForPluginsSonamesForTheSystem)
{
    const std::unique_ptr<Library> gio = Library::LoadSystem("libgio-2.0.so.0");
    ASSERT_NE(gio, nullptr);
    EXPECT_NE(gio->Find("g_desktop_app_info_new_from_filename"), nullptr);
    EXPECT_EQ(gio->Find("no_such_function_here"), nullptr);
    EXPECT_EQ(Library::LoadSystem("libno-such-library.so.0"), nullptr);
    EXPECT_EQ(Library::LoadSystem("./libgio-2.0.so.0"), nullptr);
    EXPECT_EQ(Library::Load("libgio-2.0.so.0"), nullptr);
}
