// The site of the DLL's tests (see host_site.h), and their entry point,
// which takes the DLL's path. Run as: doorctl_host_test <path of doorctl.dll>
// CTest runs it under the ANSI code pages 1252 and 932.
#include "tests/windows/host_site.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "os/utf8_path.h"
#include "tests/saved_file.h"

std::string builtDll;

namespace {

std::vector<std::wstring> splitNulList(const std::vector<wchar_t>& buffer, DWORD length) {
    std::vector<std::wstring> items;
    for (DWORD i = 0; i < length;) {
        std::wstring item(&buffer[i]);
        i += static_cast<DWORD>(item.size()) + 1;
        if (!item.empty()) items.push_back(std::move(item));
    }
    return items;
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

}  // namespace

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
            texts.push_back(os::utf8FromWide(line));
        sections.emplace_back(os::utf8FromWide(name), texts);
    }
    return sections;
}

Sections savedFile(const std::string& closetime, const std::string& doorL) {
    return saved_file::sections({{"closetime", closetime}, {"DoorL", doorL}});
}

std::vector<std::string> tree(const fs::path& root) {
    std::vector<std::string> out;
    listInto(root.wstring() + L"\\", L"", out);
    std::sort(out.begin(), out.end());
    return out;
}

fs::path Site::copyDll(const fs::path& to) const {
    EXPECT_TRUE(CopyFileW(fs::path(builtDll).c_str(), to.c_str(), TRUE)) << to.string();
    return to;
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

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
