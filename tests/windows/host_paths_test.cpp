// The built DLL in folders whose paths are hard: longer than MAX_PATH, or
// named in letters outside the ANSI code page.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "os/utf8_path.h"
#include "tests/windows/host_site.h"

namespace {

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

std::string utf8(const fs::path& path) { return os::utf8Of(path); }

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

}  // namespace
