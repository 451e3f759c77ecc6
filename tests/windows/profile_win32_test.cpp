// The Windows seam's own parts beyond the profile texts: the library's path
// at any length and in any letters, what counts as existing, and texts that
// come out as the ANSI profile functions give them.
// Run as: doorctl_profile_win32_test <path of any DLL to copy>
// CTest runs it under the ANSI code pages 1252 and 932.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "os/utf8_path.h"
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

// Japanese and accented Latin letters: no ANSI code page holds both.
const fs::path kMixedName = u8"車両 Zürich";

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void putBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::wstring> namesIn(const fs::path& dir) {
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ProfileWin32, LibraryPathOutsideTheAnsiCodePageComesInUtf8) {
    const TempDir dir;
    const fs::path folder = dir.path() / kMixedName;
    fs::create_directory(folder);
    const fs::path dll = folder / "copy.dll";
    ASSERT_TRUE(CopyFileW(fs::path(someDll).c_str(), dll.c_str(), TRUE));
    const HMODULE module = LoadLibraryW(dll.c_str());
    ASSERT_NE(module, nullptr) << GetLastError();
    const auto path = profile::ownLibraryPath(module);
    FreeLibrary(module);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, os::utf8Of(dll));
}

TEST(ProfileWin32, PathOutsideTheAnsiCodePageNamesItsOwnFile) {
    const TempDir dir;
    fs::create_directory(dir.path() / kMixedName);
    const fs::path file = dir.path() / kMixedName / (kMixedName.wstring() + L".ini");
    const std::string path = os::utf8Of(file);
    EXPECT_FALSE(profile::exists(path));
    profile::writeText(path, "Key", "DoorL", "A1");
    EXPECT_TRUE(profile::exists(path));
    EXPECT_EQ(profile::readText(path, "Key", "DoorL", "D"), "A1");
    EXPECT_EQ(profile::readInt(path, "Key", "DoorL", 7), 0);
    EXPECT_EQ(bytesOf(file), "[Key]\r\nDoorL=A1\r\n");
    // Nothing under a name the code page would have made of it.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::wstring>{kMixedName.wstring()});
    EXPECT_EQ(namesIn(dir.path() / kMixedName), std::vector<std::wstring>{file.filename()});
    // Bytes that are not UTF-8 name no file at all.
    const std::string notUtf8 = os::utf8Of(dir.path()) + "\\\xFF.ini";
    EXPECT_FALSE(profile::exists(notUtf8));
    profile::writeText(notUtf8, "Key", "DoorL", "A1");
    EXPECT_EQ(profile::readText(notUtf8, "Key", "DoorL", "D"), "D");
    EXPECT_EQ(namesIn(dir.path()).size(), 1u);
}

// Settings files whose texts hold bytes beyond ASCII, in each form the
// profile functions read: ANSI bytes, UTF-8 with a byte-order mark, UTF-16.
const std::vector<std::string>& oddFiles() {
    static const std::vector<std::string> files = {
        "[Key]\r\nDoorL=caf\xE9\r\n",
        "[Key]\r\nDoorL=\x83h\x83\x41\r\n",             // a Shift JIS word: two double-byte letters
        "[Key]\r\nDoorL=\xE3\x83\x89\xE3\x82\xA2\r\n",  // UTF-8 without a mark
        "[Key]\r\nDoorL=A\x83\r\n",                     // a lead byte with nothing to follow
        "[Key]\r\nDoorL=\x80\x81\x8D\x8F\x90\x9D\x9F\r\n",
        "\xEF\xBB\xBF[Key]\r\nDoorL=Z\xC3\xBCrich \xE3\x83\x89\xE3\x82\xA2\r\n",
        std::string("\xFF\xFE[\0K\0e\0y\0]\0\r\0\n\0D\0o\0o\0r\0L\0=\0\xFC\0\x89\x30\r\0\n\0", 38),
    };
    return files;
}

TEST(ProfileWin32, TextsComeAsTheAnsiFunctionsGiveThem) {
    const TempDir dir;
    const std::string path = dir.file("odd.ini");
    for (const std::string& file : oddFiles()) {
        putBytes(path, file);
        char buffer[256] = {};
        const DWORD n =
            GetPrivateProfileStringA("Key", "DoorL", "\xFC ", buffer, 256, path.c_str());
        EXPECT_EQ(profile::readText(path, "Key", "DoorL", "\xFC "), std::string(buffer, n)) << file;
        const DWORD fallback =
            GetPrivateProfileStringA("Key", "DoorR", "\xFC\x83\x41 ", buffer, 256, path.c_str());
        EXPECT_EQ(profile::readText(path, "Key", "DoorR", "\xFC\x83\x41 "),
                  std::string(buffer, fallback))
            << file;
    }
    // A write leaves the very bytes the ANSI function leaves, in each form.
    const std::string ansi = dir.file("ansi.ini");
    for (const std::string& file : oddFiles()) {
        for (const std::string text : {"Z\xFCrich", "\x83h\x83\x41", "\xE3\x83\x89"}) {
            putBytes(path, file);
            putBytes(ansi, file);
            profile::writeText(path, "Key", "DoorL", text);
            WritePrivateProfileStringA("Key", "DoorL", text.c_str(), ansi.c_str());
            EXPECT_EQ(bytesOf(path), bytesOf(ansi)) << file << " / " << text;
        }
    }
}

TEST(ProfileWin32, LongTextsAreCutToWholeCharacters) {
    const TempDir dir;
    const std::string path = dir.file("long.ini");
    std::string letters;  // 300 double-byte letters in code page 932
    for (int i = 0; i < 300; ++i) letters += "\x83\x41";
    // 255 bytes of 0xFC: in code page 932 lead bytes that pair with none,
    // each read as U+30FB, which is two bytes again.
    putBytes(path, "[Key]\r\nDoorL=" + letters + "\r\nDoorR=" + std::string(254, 'x') +
                       "\x83\x41\x83\x41\r\nDoorC=" + std::string(255, '\xFC') + "\r\n");
    const std::string doorL = profile::readText(path, "Key", "DoorL", "D");
    const std::string doorR = profile::readText(path, "Key", "DoorR", "D");
    const std::string doorC = profile::readText(path, "Key", "DoorC", "D");
    if (GetACP() == 932) {
        // 255 bytes would end in half a letter: 127 letters it is.
        EXPECT_EQ(doorL, letters.substr(0, 254));
        EXPECT_EQ(doorR, std::string(254, 'x'));
        std::string dots;
        for (int i = 0; i < 127; ++i) dots += "\x81\x45";
        EXPECT_EQ(doorC, dots);
    } else {
        // One byte a character: the first 255 bytes.
        EXPECT_EQ(doorL, letters.substr(0, 255));
        EXPECT_EQ(doorR, std::string(254, 'x') + "\x83");
        EXPECT_EQ(doorC, std::string(255, '\xFC'));
    }
}

TEST(ProfileWin32, WrittenTextReadsBack) {
    const TempDir dir;
    const std::string path = dir.file("new.ini");
    profile::writeText(path, "Key", "DoorL", "A1");
    profile::writeText(path, "DATA", "closetime", "-5");
    EXPECT_EQ(profile::readText(path, "Key", "DoorL", "x"), "A1");
    EXPECT_EQ(profile::readInt(path, "DATA", "closetime", 0), -5);
}

// A folder, a device and a file above the limit: nothing is read from them
// and nothing written into them; the fallbacks hold as they are.
TEST(ProfileWin32, SpecialAndOversizedFilesAreNeitherReadNorReplaced) {
    const TempDir dir;
    const std::string folder = dir.file("folder.ini");
    fs::create_directory(folder);
    const std::string big = dir.file("big.ini");
    const std::string head = "[DATA]\r\nclosetime=600\r\n";
    writeFile(big, head);
    fs::resize_file(big, profile::kMaxFileBytes);
    EXPECT_EQ(profile::readInt(big, "DATA", "closetime", 77), 600) << "at the limit";
    fs::resize_file(big, profile::kMaxFileBytes + 1);
    for (const std::string& path : {folder, big, std::string("\\\\.\\NUL")}) {
        EXPECT_EQ(profile::readInt(path, "DATA", "closetime", 77), 77) << path;
        EXPECT_EQ(profile::readText(path, "Key", "DoorL", "A1"), "A1") << path;
        profile::writeText(path, "DATA", "closetime", "700");
    }
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(fs::file_size(big), profile::kMaxFileBytes + 1);
    EXPECT_EQ(bytesOf(big).substr(0, head.size()), head);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::wstring>{L"big.ini", L"folder.ini"}));
}

// A missing file is made through a temporary file, with the very bytes the
// profile functions write in place, and nothing else is left.
TEST(ProfileWin32, ANewFileComesWholeAndLeavesNothingBeside) {
    const TempDir dir;
    const std::string path = dir.file("doorctl.ini");
    const std::string direct = dir.file("direct.ini");
    const std::vector<profile::KeyText> keys = {
        {"DATA", "closetime", "5000"}, {"DATA", "DIR", "1"}, {"Key", "DoorL", "Z\xFCrich"}};
    profile::writeTexts(path, keys);
    for (const profile::KeyText& key : keys) {
        WritePrivateProfileStringA(key.section, key.key, key.text.c_str(), direct.c_str());
    }
    EXPECT_EQ(bytesOf(path), bytesOf(direct));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::wstring>{L"direct.ini", L"doorctl.ini"}));
}

// Within 11 characters of the limit the temporary file's path would be too
// long for the profile functions: no file is made rather than one in place.
TEST(ProfileWin32, NoTemporaryFileWithAPathTooLong) {
    const TempDir dir;
    const CurrentDir cwd(dir.path());
    const std::wstring folder = dir.path().wstring() + L"\\";
    const std::size_t room = MAX_PATH - 1 - folder.size();
    const std::string path = dir.file(std::string(room - 4 - 3, 'x') + ".ini");
    ASSERT_LT(path.size(), std::size_t{MAX_PATH});
    profile::writeText(path, "DATA", "closetime", "600");
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(ProfileWin32, LeftoversAreRemovedUnlessTheirWriterStillHoldsThem) {
    const TempDir dir;
    const std::string path = dir.file("doorctl.ini");
    putBytes(path, "[DATA]\r\nclosetime=600\r\n");
    for (const char* name : {"doorctl.ini.AbC123.tmp", "DOORCTL.INI.zzzzzz.TMP",
                             "doorctl.ini.backup", "doors64.ini.AbC123.tmp", "notes.txt"}) {
        putBytes(dir.path() / name, "x");
    }
    // A writer at work holds its file open as the write does, sharing all.
    const fs::path busy = dir.path() / "doorctl.ini.Busy00.tmp";
    putBytes(busy, "[DATA]\r\n");
    const HANDLE held = CreateFileW(busy.c_str(), FILE_READ_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    profile::removeLeftovers(path);
    EXPECT_EQ(
        namesIn(dir.path()),
        (std::vector<std::wstring>{L"doorctl.ini", L"doorctl.ini.Busy00.tmp", L"doorctl.ini.backup",
                                   L"doors64.ini.AbC123.tmp", L"notes.txt"}));
    EXPECT_EQ(bytesOf(path), "[DATA]\r\nclosetime=600\r\n");
    CloseHandle(held);
    profile::removeLeftovers(path);
    EXPECT_FALSE(fs::exists(busy)) << "its writer has gone";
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
