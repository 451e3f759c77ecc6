// The Windows seam's own parts beyond the profile texts: the library's path
// at any length, and what counts as existing.
// Run as: doorctl_profile_win32_test <path of any DLL to copy>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/profile.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string someDll;  // from the command line

TEST(ProfileWin32, LibraryPathBeyondMaxPathComesWhole) {
    const TempDir dir;
    std::wstring folder = dir.path().wstring();
    // Four folders of 150 characters: the buffer has to grow twice.
    for (wchar_t c : {L'a', L'b', L'c', L'd'}) {
        folder += L"\\" + std::wstring(150, c);
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));
    }
    const std::wstring dll = folder + L"\\copy.dll";
    ASSERT_TRUE(CopyFileW(fs::path(someDll).wstring().c_str(), (L"\\\\?\\" + dll).c_str(), TRUE));
    const HMODULE module = LoadLibraryW(dll.c_str());
    ASSERT_NE(module, nullptr) << GetLastError();
    const auto path = profile::ownLibraryPath(module);
    FreeLibrary(module);
    ASSERT_TRUE(path.has_value());
    EXPECT_GT(path->size(), std::size_t{2 * MAX_PATH});
    EXPECT_EQ(*path, fs::path(dll).string());
    DeleteFileW((L"\\\\?\\" + dll).c_str());
    for (int i = 0; i < 4; ++i) {
        RemoveDirectoryW((L"\\\\?\\" + folder).c_str());
        folder.resize(folder.rfind(L'\\'));
    }
}

TEST(ProfileWin32, LibraryPathOfAShortPath) {
    const HMODULE module = GetModuleHandleA("kernel32.dll");
    ASSERT_NE(module, nullptr);
    const auto path = profile::ownLibraryPath(module);
    ASSERT_TRUE(path.has_value());
    std::string name = fs::path(*path).filename().string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ(name, "kernel32.dll");
    EXPECT_TRUE(fs::path(*path).is_absolute()) << *path;
}

TEST(ProfileWin32, NoPathForAHandleThatIsNoModule) {
    static const char notAModule[64] = {};
    EXPECT_FALSE(profile::ownLibraryPath(notAModule).has_value());
}

TEST(ProfileWin32, FilesAndFoldersExist) {
    const TempDir dir;
    writeFile(dir.file("file.ini"), "[DATA]\n");
    fs::create_directory(dir.path() / "folder.ini");
    EXPECT_TRUE(profile::exists(dir.file("file.ini")));
    EXPECT_TRUE(profile::exists(dir.file("folder.ini")));
    EXPECT_FALSE(profile::exists(dir.file("absent.ini")));
    EXPECT_FALSE(profile::exists(dir.file("absent") + "\\file.ini"));
}

TEST(ProfileWin32, PathBeyondMaxPathIsNeverHandedToTheProfileFunctions) {
    const TempDir dir;
    const CurrentDir cwd(dir.path());
    const std::string path = dir.file(std::string(MAX_PATH, 'x') + ".ini");
    profile::writeText(path, "DATA", "closetime", "600");
    EXPECT_EQ(profile::readText(path, "Key", "DoorL", "D"), "D");
    EXPECT_EQ(profile::readInt(path, "DATA", "closetime", 5000), 5000);
    EXPECT_FALSE(profile::exists(path));
    // Nothing written anywhere, not even under some other name.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(ProfileWin32, WrittenTextReadsBack) {
    const TempDir dir;
    const std::string path = dir.file("new.ini");
    profile::writeText(path, "Key", "DoorL", "A1");
    profile::writeText(path, "DATA", "closetime", "-5");
    EXPECT_EQ(profile::readText(path, "Key", "DoorL", "x"), "A1");
    EXPECT_EQ(profile::readInt(path, "DATA", "closetime", 0), -5);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <path of a DLL>\n", argv[0]);
        return 2;
    }
    // CTest passes the build's path; under Wine the machine's root is Z:.
    someDll = argv[1];
    if (someDll.front() == '/') someDll = "Z:" + someDll;
    std::replace(someDll.begin(), someDll.end(), '/', '\\');
    return RUN_ALL_TESTS();
}
