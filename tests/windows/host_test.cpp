// The built DLL as the host meets it: copied into a fresh folder, loaded by
// the Windows loader from another current directory, its settings file
// written and read by the real KERNEL32 profile functions, then driven
// through a stop. Run as: doorctl_host_test <path of doorctl.dll>
// CTest runs it under the ANSI code pages 1252 and 932.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "host/load/utf8_path.h"
#include "tests/temp_dir.h"
#include "tests/windows/plugin_host.h"

namespace fs = std::filesystem;

namespace {

std::string builtDll;  // from the command line

// Key codes of the host's plugin keys by name.
constexpr std::int32_t kKeyA1 = 1, kKeyB2 = 4, kKeyD = 7, kKeyE = 8;

constexpr std::int32_t kPlayOnce = 1, kStop = -10000, kLoop = 0, kLeave = 2;

// A settings file as the profile functions see it: its sections in order,
// each with its key=value lines in order.
using Sections = std::vector<std::pair<std::string, std::vector<std::string>>>;

std::vector<std::wstring> splitNulList(const std::vector<wchar_t>& buffer, DWORD length) {
    std::vector<std::wstring> items;
    for (DWORD i = 0; i < length;) {
        std::wstring item(&buffer[i]);
        i += static_cast<DWORD>(item.size()) + 1;
        if (!item.empty()) items.push_back(std::move(item));
    }
    return items;
}

// Through the wide functions, which reach a file of any name.
Sections readSettings(const fs::path& path) {
    std::vector<wchar_t> buffer(32768);
    const auto size = static_cast<DWORD>(buffer.size());
    Sections sections;
    for (const std::wstring& name :
         splitNulList(buffer, GetPrivateProfileSectionNamesW(buffer.data(), size, path.c_str()))) {
        std::vector<wchar_t> lines(32768);
        const DWORD length =
            GetPrivateProfileSectionW(name.c_str(), lines.data(), size, path.c_str());
        std::vector<std::string> texts;
        for (const std::wstring& line : splitNulList(lines, length))
            texts.push_back(host::utf8FromWide(line));
        sections.emplace_back(host::utf8FromWide(name), texts);
    }
    return sections;
}

Sections savedFile(const std::string& closetime, const std::string& doorL) {
    return {{"DATA", {"closetime=" + closetime, "DoorNum=3", "DIR=1"}},
            {"Key", {"DoorL=" + doorL, "DoorR=F", "DoorC=E", "DoorCar=G"}}};
}

// Every file and folder under `root`, relative, folders ending in '\'. Wide
// calls with the \\?\ prefix, so paths beyond MAX_PATH are listed too.
void listInto(const std::wstring& root, const std::wstring& relative,
              std::vector<std::string>& out) {
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((L"\\\\?\\" + root + relative + L"*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = relative + name;
        const bool folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        out.push_back(fs::path(path).string() + (folder ? "\\" : ""));
        if (folder) listInto(root, path + L"\\", out);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}

std::vector<std::string> tree(const fs::path& root) {
    std::vector<std::string> out;
    listInto(root.wstring() + L"\\", L"", out);
    std::sort(out.begin(), out.end());
    return out;
}

// A fresh folder with the host's current directory "host" in it.
struct Site {
    TempDir root;
    fs::path host = root.path() / "host";
    fs::path folder(const std::string& name) const {
        fs::create_directories(root.path() / name);
        return root.path() / name;
    }
    fs::path copyDll(const fs::path& to) const {
        EXPECT_TRUE(CopyFileW(fs::path(builtDll).c_str(), to.c_str(), TRUE)) << to.string();
        return to;
    }
    Site() { fs::create_directory(host); }
};

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Host, FreshFolderGetsTheSevenSavedKeysBesideTheDll) {
    const Site site;
    const fs::path dll = site.copyDll(site.folder("plugin") / "doorctl.dll");
    const CurrentDir cwd(site.host);
    PluginHost plugin(dll);
    ASSERT_TRUE(plugin.loaded()) << plugin.error();
    EXPECT_TRUE(plugin.missing().empty()) << plugin.missing().front();
    EXPECT_EQ(plugin.GetPluginVersion(), 131072);

    EXPECT_EQ(readSettings(site.root.path() / "plugin" / "doorctl.ini"), savedFile("5000", "D"));
    // Nothing else anywhere: no ATS.ini made in the current directory.
    EXPECT_EQ(tree(site.root.path()),
              (std::vector<std::string>{"host\\", "plugin\\", "plugin\\doorctl.dll",
                                        "plugin\\doorctl.ini"}));
}

TEST(Host, AtsIniInTheCurrentDirectoryTakesEffectAndIsSaved) {
    const Site site;
    const std::string ats =
        "[DATA]\r\nclosetime=700\r\ndoorlock=0\r\n[Key]\r\nDoorL=A1\r\nReOpen=B2\r\n";
    writeFile((site.host / "ATS.ini").string(), ats);
    const fs::path dll = site.copyDll(site.folder("plugin") / "doorctl.dll");
    const CurrentDir cwd(site.host);
    PluginHost plugin(dll);
    ASSERT_TRUE(plugin.loaded());

    // doorlock and ReOpen are read but never written.
    EXPECT_EQ(readSettings(site.root.path() / "plugin" / "doorctl.ini"), savedFile("700", "A1"));
    EXPECT_EQ(readBytes(site.host / "ATS.ini"), ats);

    plugin.startRun();
    plugin.elapse(0.0f, 1000);
    plugin.KeyDown(kKeyD);  // no longer bound
    EXPECT_EQ(plugin.elapse(0.0f, 2000).panel[201], 0);
    plugin.KeyDown(kKeyA1);
    EXPECT_EQ(plugin.elapse(0.0f, 3000).panel[201], 1);
    // doorlock=0: the close key needs no door report from the host.
    plugin.KeyDown(kKeyE);
    EXPECT_EQ(plugin.elapse(0.0f, 4000).sound[152], kPlayOnce);
    plugin.KeyDown(kKeyB2);  // ReOpen=B2 interrupts the closing
    const auto reopened = plugin.elapse(0.0f, 4500);
    EXPECT_EQ(reopened.sound[150], kPlayOnce);
    EXPECT_EQ(reopened.sound[152], kStop);
    plugin.KeyUp(kKeyB2);
    EXPECT_EQ(plugin.elapse(0.0f, 5000).sound[152], kPlayOnce);
    EXPECT_EQ(plugin.elapse(0.0f, 5699).panel[20], 0);  // closetime=700
    EXPECT_EQ(plugin.elapse(0.0f, 5700).panel[20], 1);
}

TEST(Host, ExistingSettingsFileIsReadButNotRewritten) {
    const Site site;
    writeFile((site.host / "ATS.ini").string(), "[DATA]\nclosetime=700\n[Key]\nDoorL=A1\n");
    const fs::path ini = site.folder("plugin") / "doorctl.ini";
    const std::string text = "; tuned by hand\r\n[DATA]\r\nclosetime = 600\r\n";
    writeFile(ini.string(), text);
    const auto stamp = fs::last_write_time(ini) - std::chrono::hours(24 * 365);
    fs::last_write_time(ini, stamp);
    const fs::path dll = site.copyDll(site.folder("plugin") / "doorctl.dll");
    const CurrentDir cwd(site.host);
    PluginHost plugin(dll);
    ASSERT_TRUE(plugin.loaded());

    EXPECT_EQ(readBytes(ini), text);
    EXPECT_EQ(fs::last_write_time(ini), stamp);

    // closetime from the library's file over ./ATS.ini; DoorL from ./ATS.ini.
    plugin.startRun();
    plugin.elapse(0.0f, 500);  // the first frame finds the doors shut
    plugin.DoorClose();
    plugin.KeyDown(kKeyA1);
    EXPECT_EQ(plugin.elapse(0.0f, 1000).panel[201], 1);
    plugin.KeyDown(kKeyE);
    EXPECT_EQ(plugin.elapse(0.0f, 2000).sound[152], kPlayOnce);
    EXPECT_EQ(plugin.elapse(0.0f, 2599).panel[20], 0);
    EXPECT_EQ(plugin.elapse(0.0f, 2600).panel[20], 1);
}

TEST(Host, DirectoryNamedLikeTheSettingsFileCountsAsFound) {
    const Site site;
    site.folder("plugin/doorctl.ini");
    const fs::path dll = site.copyDll(site.root.path() / "plugin" / "doorctl.dll");
    const CurrentDir cwd(site.host);
    PluginHost plugin(dll);
    ASSERT_TRUE(plugin.loaded());

    EXPECT_EQ(tree(site.root.path()),
              (std::vector<std::string>{"host\\", "plugin\\", "plugin\\doorctl.dll",
                                        "plugin\\doorctl.ini\\"}));
    plugin.startRun();
    plugin.KeyDown(kKeyD);
    EXPECT_EQ(plugin.elapse(0.0f, 1000).panel[201], 1);
}

TEST(Host, SettingsFileIsNamedAfterTheLibraryFile) {
    struct Case {
        const char* dll;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // The extension is found whatever its case, and replaced.
        {"plugin/DOORCTL.DLL",
         {"host\\", "plugin\\", "plugin\\DOORCTL.DLL", "plugin\\DOORCTL.ini"}},
        {"plugin/unit.dll", {"host\\", "plugin\\", "plugin\\unit.dll", "plugin\\unit.ini"}},
        // ".dll" inside a folder name is not the file's extension.
        {"x.dlls/doorctl.dll",
         {"host\\", "x.dlls\\", "x.dlls\\doorctl.dll", "x.dlls\\doorctl.ini"}},
    };
    for (const Case& c : cases) {
        const Site site;
        const fs::path dllPath = site.root.path() / fs::path(c.dll).make_preferred();
        fs::create_directories(dllPath.parent_path());
        const fs::path dll = site.copyDll(dllPath);
        const CurrentDir cwd(site.host);
        PluginHost plugin(dll);
        ASSERT_TRUE(plugin.loaded()) << c.dll;
        EXPECT_EQ(tree(site.root.path()), c.expected) << c.dll;
        fs::path ini = dllPath;
        ini.replace_extension(".ini");
        EXPECT_EQ(readSettings(ini), savedFile("5000", "D")) << c.dll;
    }
}

TEST(Host, PathLongerThanMaxPathIsNeverTruncated) {
    const Site site;
    // The path is laid out so that its first MAX_PATH - 1 characters end
    // inside the extension of the folder "trap.xxx...": a plugin that used
    // the truncated path would read or write "trap.x...x" or "trap.ini"
    // there, both short enough to be created.
    const std::wstring root = site.root.path().wstring() + L"\\";
    const std::size_t trapStart = MAX_PATH - 1 - 10 - std::wstring(L"trap.").size();
    ASSERT_GT(trapStart, root.size() + 1);
    const std::wstring filler(trapStart - root.size() - 1, L'f');
    const std::wstring folder = root + filler + L"\\trap." + std::wstring(60, L'x');
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + root + filler).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));
    const std::wstring dll = folder + L"\\doorctl.dll";
    ASSERT_GT(dll.size(), std::size_t{MAX_PATH});
    ASSERT_TRUE(CopyFileW(fs::path(builtDll).wstring().c_str(), (L"\\\\?\\" + dll).c_str(), TRUE));

    const std::string ats = "[Key]\nDoorL=A1\n";
    writeFile((site.host / "ATS.ini").string(), ats);
    const CurrentDir cwd(site.host);
    {
        PluginHost plugin(dll);
        ASSERT_TRUE(plugin.loaded()) << plugin.error();
        EXPECT_EQ(plugin.GetPluginVersion(), 131072);
        // The values in effect still come from ./ATS.ini.
        plugin.startRun();
        plugin.elapse(0.0f, 500);
        plugin.KeyDown(kKeyA1);
        EXPECT_EQ(plugin.elapse(0.0f, 1000).panel[201], 1);
    }

    // The ANSI profile functions cannot reach a settings file this deep, so
    // nothing is written anywhere, and ./ATS.ini is as it was.
    const std::string fillerName = fs::path(filler).string();
    const std::string folderName = fillerName + "\\" + fs::path(folder).filename().string();
    EXPECT_EQ(tree(site.root.path()),
              (std::vector<std::string>{fillerName + "\\", folderName + "\\",
                                        folderName + "\\doorctl.dll", "host\\", "host\\ATS.ini"}));
    EXPECT_EQ(readBytes(site.host / "ATS.ini"), ats);
    DeleteFileW((L"\\\\?\\" + dll).c_str());
    RemoveDirectoryW((L"\\\\?\\" + folder).c_str());
}

void writeBytes(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string utf8(const fs::path& path) { return host::utf8Of(path); }

TEST(Host, FolderNamesOutsideTheAnsiCodePageKeepTheirSettingsFiles) {
    // Japanese and accented Latin letters together: no ANSI code page holds
    // both, so under 1252 and under 932 alike a path taken in the code page
    // would name another folder (or none).
    const fs::path train = u8"車両 Zürich";
    const fs::path cab = u8"運転台 Écluse";
    const Site site;
    const fs::path folder = site.root.path() / train;
    const fs::path host = site.root.path() / cab;
    fs::create_directory(folder);
    fs::create_directory(host);
    const fs::path dll = site.copyDll(folder / "doorctl.dll");
    const fs::path ini = folder / "doorctl.ini";
    writeBytes(host / "ATS.ini", "[Key]\r\nDoorL=A1\r\n");
    const CurrentDir cwd(host);
    {
        // No file beside the DLL: it is written there, with ./ATS.ini's key.
        PluginHost plugin(dll);
        ASSERT_TRUE(plugin.loaded()) << plugin.error();
        EXPECT_EQ(readSettings(ini), savedFile("5000", "A1"));
        EXPECT_EQ(tree(site.root.path()),
                  (std::vector<std::string>{
                      "host\\", utf8(train) + "\\", utf8(train / "doorctl.dll"),
                      utf8(train / "doorctl.ini"), utf8(cab) + "\\", utf8(cab / "ATS.ini")}));
    }
    // The file beside the DLL is read, over ./ATS.ini, and left as it is.
    const std::string text = "[DATA]\r\nclosetime=600\r\n[Key]\r\nDoorL=B2\r\n";
    writeBytes(ini, text);
    PluginHost plugin(dll);
    ASSERT_TRUE(plugin.loaded()) << plugin.error();
    EXPECT_EQ(readBytes(ini), text);
    plugin.startRun();
    plugin.elapse(0.0f, 500);
    plugin.DoorClose();
    plugin.KeyDown(kKeyA1);
    EXPECT_EQ(plugin.elapse(0.0f, 1000).panel[201], 0);
    plugin.KeyDown(kKeyB2);
    EXPECT_EQ(plugin.elapse(0.0f, 2000).panel[201], 1);
    plugin.KeyDown(kKeyE);
    EXPECT_EQ(plugin.elapse(0.0f, 3000).sound[152], kPlayOnce);
    EXPECT_EQ(plugin.elapse(0.0f, 3599).panel[20], 0);
    EXPECT_EQ(plugin.elapse(0.0f, 3600).panel[20], 1);
}

DWORD WINAPI doNothing(void*) { return 0; }

TEST(Host, SettingsStepRunsOnlyWhenTheLibraryIsLoaded) {
    const Site site;
    const fs::path ini = site.folder("plugin") / "doorctl.ini";
    const fs::path dll = site.copyDll(site.root.path() / "plugin" / "doorctl.dll");
    const CurrentDir cwd(site.host);
    {
        PluginHost plugin(dll);
        ASSERT_TRUE(plugin.loaded());
        ASSERT_TRUE(fs::exists(ini));
        ASSERT_TRUE(fs::remove(ini));
        // A thread of the host starting and ending does not run it again...
        const HANDLE thread = CreateThread(nullptr, 0, doNothing, nullptr, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        EXPECT_FALSE(fs::exists(ini));
    }
    // ...nor does the unload.
    EXPECT_FALSE(fs::exists(ini));
}

TEST(Host, ShortStopThroughElapse) {
    const Site site;
    const fs::path dll = site.copyDll(site.folder("plugin") / "doorctl.dll");
    const CurrentDir cwd(site.host);
    PluginHost plugin(dll);
    ASSERT_TRUE(plugin.loaded());
    plugin.startRun();
    plugin.SetPower(3);
    plugin.SetBrake(0);
    plugin.SetReverser(1);

    // Arriving: the first frame finds the doors shut (power still cut for
    // it), the next one passes power.
    auto f = plugin.elapse(40.0f, 1000);
    EXPECT_EQ(f.sound[95], kPlayOnce);
    EXPECT_EQ(f.sound[154], kPlayOnce);
    EXPECT_EQ(f.panel[20], 1);
    EXPECT_EQ(f.panel[238], 1);
    EXPECT_EQ(f.handles.power, 0);
    EXPECT_EQ(f.handles.reverser, 1);
    EXPECT_EQ(plugin.elapse(40.0f, 2000).handles.power, 3);
    f = plugin.elapse(3.0f, 3000);
    EXPECT_EQ(f.sound[96], kPlayOnce);
    EXPECT_EQ(f.panel[238], 0);

    // Release left: the release cue, the first door and the released sound
    // of door-car mode 1; the next frame cuts power.
    plugin.KeyDown(kKeyD);
    f = plugin.elapse(0.0f, 4000);
    EXPECT_EQ(f.sound[156], kPlayOnce);
    EXPECT_EQ(f.sound[155], kPlayOnce);
    EXPECT_EQ(f.sound[150], kPlayOnce);
    EXPECT_EQ(f.sound[158], kStop);
    EXPECT_EQ(f.sound[159], kLoop);
    EXPECT_EQ(f.panel[20], 0);
    EXPECT_EQ(f.panel[201], 1);
    EXPECT_EQ(f.panel[203], 1);
    EXPECT_EQ(f.panel[205], 1);
    EXPECT_EQ(f.handles.power, 3);
    f = plugin.elapse(0.0f, 5000);
    EXPECT_EQ(f.handles.power, 0);
    EXPECT_EQ(f.sound[155], kLeave);

    // The close key waits for the host's report that its doors are closed.
    plugin.KeyDown(kKeyE);
    f = plugin.elapse(0.0f, 6000);
    EXPECT_EQ(f.panel[205], 1);
    EXPECT_EQ(f.sound[152], kLeave);
    plugin.DoorClose();
    plugin.KeyDown(kKeyE);
    f = plugin.elapse(0.0f, 7000);
    EXPECT_EQ(f.sound[152], kPlayOnce);
    EXPECT_EQ(f.sound[150], kStop);
    EXPECT_EQ(f.sound[151], kStop);
    EXPECT_EQ(f.panel[205], 0);
    EXPECT_EQ(f.panel[201], 1);

    // Shut closetime (5000 ms) later; power again from the next frame.
    f = plugin.elapse(0.0f, 11999);
    EXPECT_EQ(f.panel[20], 0);
    EXPECT_EQ(f.handles.power, 0);
    f = plugin.elapse(0.0f, 12000);
    EXPECT_EQ(f.sound[154], kPlayOnce);
    EXPECT_EQ(f.sound[159], kStop);
    EXPECT_EQ(f.panel[20], 1);
    EXPECT_EQ(f.panel[201], 0);
    EXPECT_EQ(f.panel[203], 0);
    EXPECT_EQ(f.handles.power, 0);
    EXPECT_EQ(plugin.elapse(0.0f, 13000).handles.power, 3);

    // The delayed cue: 13 s after a shut at a whole second.
    EXPECT_EQ(plugin.elapse(0.0f, 25000).sound[160], kLeave);
    EXPECT_EQ(plugin.elapse(0.0f, 25001).sound[160], kPlayOnce);
    EXPECT_EQ(plugin.elapse(0.0f, 26000).sound[160], kLeave);

    f = plugin.elapse(20.0f, 27000);
    EXPECT_EQ(f.sound[95], kPlayOnce);
    EXPECT_EQ(f.handles.power, 3);
    // Slots the plugin does not own stay as the host left them.
    EXPECT_EQ(f.panel[0], PluginHost::kUntouched);
    EXPECT_EQ(f.sound[0], PluginHost::kUntouched);
}

TEST(Host, FilePropertiesShowTheProjectVersion) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(builtDll.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(builtDll.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, (DWORD{DOORCTL_VERSION_MAJOR} << 16) | DOORCTL_VERSION_MINOR);
    EXPECT_EQ(fixed->dwFileVersionLS, DWORD{DOORCTL_VERSION_PATCH} << 16);
    char* text = nullptr;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\StringFileInfo\\040904B0\\FileVersion",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_STREQ(text, DOORCTL_VERSION);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        fprintf(stderr, "usage: %s <path of doorctl.dll>\n", argv[0]);
        return 2;
    }
    // CTest passes the build's path; under Wine the machine's root is Z:.
    builtDll = argv[1];
    if (builtDll.front() == '/') builtDll = "Z:" + builtDll;
    std::replace(builtDll.begin(), builtDll.end(), '/', '\\');
    return RUN_ALL_TESTS();
}
