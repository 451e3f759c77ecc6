// The built DLL's file properties: the version resource says the project's
// version.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "tests/windows/host_site.h"

namespace {

TEST(Host, FilePropertiesShowTheProjectVersion) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(builtDll.c_str(), &ignored);
    // Zero is how the call reports failure, including a DLL with no version resource, so the test
    // stops before reading an empty buffer.
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(builtDll.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // Major sits in the high word and minor in the low: 2.3 gives 0x00020003.
    EXPECT_EQ(fixed->dwFileVersionMS, (DWORD{DOORCTL_VERSION_MAJOR} << 16) | DOORCTL_VERSION_MINOR);
    // The low word must be zero, so a nonzero fourth version number fails here.
    EXPECT_EQ(fixed->dwFileVersionLS, DWORD{DOORCTL_VERSION_PATCH} << 16);
    char* text = nullptr;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\StringFileInfo\\040904B0\\FileVersion",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_STREQ(text, DOORCTL_VERSION);
}

}  // namespace
