// The profile operations on POSIX systems, over our own INI text layer.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <iterator>
#include <sstream>

#include "ini/profile_text.h"
#include "platform/profile.h"

namespace profile {
namespace {

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(content).str();
}

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes a temporary file beside `path` and renames it over the old one, so a
// crash at any moment leaves either the old file or the new one, never a mix.
void replaceFile(const std::string& path, const std::string& data, mode_t mode) {
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return;
    const bool written = writeAll(fd, data) && ::fchmod(fd, mode) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.c_str(), path.c_str()) != 0) ::unlink(temp.c_str());
}

}  // namespace

std::int32_t readInt(const std::string& path, const char* section, const char* key,
                     std::int32_t fallback) {
    const std::optional<std::string> text = readFile(path);
    return ini::readInt(text ? std::optional<std::string_view>(*text) : std::nullopt, section, key,
                        fallback);
}

std::string readText(const std::string& path, const char* section, const char* key,
                     const std::string& fallback) {
    const std::optional<std::string> text = readFile(path);
    return ini::readText(text ? std::optional<std::string_view>(*text) : std::nullopt, section, key,
                         fallback);
}

void writeText(const std::string& path, const char* section, const char* key,
               const std::string& text) {
    writeTexts(path, {{section, key, text}});
}

void writeTexts(const std::string& path, const std::vector<KeyText>& entries) {
    struct stat st {};
    mode_t mode = newFileMode();
    std::string text;
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return;
        std::optional<std::string> content = readFile(path);
        if (!content) return;  // never replace a file we could not read whole
        text = std::move(*content);
        mode = st.st_mode & 07777;
    }
    replaceFile(path, ini::writeTexts(std::move(text), entries), mode);
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> ownLibraryPath(const void* module) {
    Dl_info info{};
    if (::dladdr(module, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0') {
        return std::nullopt;
    }
    std::string path = info.dli_fname;
    if (path.front() == '/') return path;
    // Loaded by a relative path: anchor it to the directory it was loaded from.
    std::string cwd(PATH_MAX, '\0');
    while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
        if (errno != ERANGE) return std::nullopt;
        cwd.resize(cwd.size() * 2);
    }
    cwd.resize(cwd.find('\0'));
    return cwd + "/" + path;
}

}  // namespace profile
