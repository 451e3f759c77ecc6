// The profile operations on POSIX systems, over our own INI text layer.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "ini/encoding.h"
#include "ini/profile_text.h"
#include "platform/profile.h"
#include "platform/temporary_name.h"

namespace profile {
namespace {

// Closes the descriptor when it goes; -1 holds none.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool readableFile(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_size >= 0 &&
           static_cast<std::uint64_t>(st.st_size) <= kMaxFileBytes;
}

// What a read of a settings file found.
struct FileText {
    bool refused = false;             // there, but special or too large: not read
    std::optional<std::string> text;  // the bytes; nothing for a missing or unreadable file
};

// Everything left in `fd`, expecting about `expected` bytes; nothing on an
// error or once it passes kMaxFileBytes (a file can grow while it is read).
std::optional<std::string> readRest(int fd, std::size_t expected) {
    std::string data(expected + 1, '\0');  // one byte over shows a file that grew
    std::size_t done = 0;
    for (;;) {
        if (done == data.size()) {
            if (data.size() > kMaxFileBytes) return std::nullopt;
            data.resize(static_cast<std::size_t>(
                std::min<std::uint64_t>(data.size() * std::uint64_t{2}, kMaxFileBytes + 1)));
        }
        const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    data.resize(done);
    return data;
}

// The file's bytes in one read. Its type and size are checked before it is
// opened, since opening a FIFO blocks and opening a device can act on it,
// and again on what was opened, without blocking, in case the name was
// given to something else in between.
FileText readFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    if (!readableFile(st)) return {true, std::nullopt};
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return {};
    if (::fstat(fd.get(), &st) != 0) return {};
    if (!readableFile(st)) return {true, std::nullopt};
    return {false, readRest(fd.get(), static_cast<std::size_t>(st.st_size))};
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

// A temporary file beside `path` holding `data`, on disk, with `mode`. It
// stays locked while its descriptor is open, which tells removeLeftovers
// that it is being written. Empty name: nothing was made.
struct Temporary {
    std::string name;
    int fd = -1;
};

Temporary writeTemporary(const std::string& path, const std::string& data, mode_t mode) {
    std::string name = temporary_name::pattern(path);
    const int fd = ::mkstemps(name.data(), static_cast<int>(temporary_name::kSuffix.size()));
    if (fd < 0) return {};
    ::flock(fd, LOCK_EX);
    if (writeAll(fd, data) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0) return {name, fd};
    ::unlink(name.c_str());
    ::close(fd);
    return {};
}

// Writes a temporary file beside `path` and renames it over the old one, so a
// crash at any moment leaves either the old file or the new one, never a mix.
void replaceFile(const std::string& path, const std::string& data, mode_t mode) {
    const Temporary temp = writeTemporary(path, data, mode);
    if (temp.name.empty()) return;
    const Descriptor locked(temp.fd);
    if (::rename(temp.name.c_str(), path.c_str()) != 0) ::unlink(temp.name.c_str());
}

// Puts a new file at `path` only while there is none: a file that appeared
// meanwhile (another process's) stays as it is.
void createFile(const std::string& path, const std::string& data) {
    const Temporary temp = writeTemporary(path, data, newFileMode());
    if (temp.name.empty()) return;
    const Descriptor locked(temp.fd);
    // A hard link is made only where no name is: the test and the making are one step.
    if (::link(temp.name.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        // A file system without hard links: rename, unless a file is there by now.
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT &&
            ::rename(temp.name.c_str(), path.c_str()) == 0) {
            return;
        }
    }
    ::unlink(temp.name.c_str());
}

// The folder part of a path ("." for none) and its file name.
std::pair<std::string, std::string> splitPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The operations of the table, each named as its column.
namespace posix {

void readKeys(const std::string& path, std::vector<KeyRead>& entries) {
    FileText file = readFile(path);
    if (file.refused) return;
    if (file.text) file.text = ini::decode(*file.text);
    const std::optional<std::string_view> text =
        file.text ? std::optional<std::string_view>(*file.text) : std::nullopt;
    ini::readKeys(text, entries);
}

void writeTexts(const std::string& path, const std::vector<KeyText>& entries) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) createFile(path, ini::writeTexts(std::string(), entries));
        return;
    }
    // Through a symbolic link its target is changed; a dangling one is left alone.
    std::string target = path;
    if (S_ISLNK(st.st_mode)) {
        char* const real = ::realpath(path.c_str(), nullptr);
        if (real == nullptr) return;
        target = real;
        std::free(real);
        if (::stat(target.c_str(), &st) != 0) return;
    }
    if (!S_ISREG(st.st_mode)) return;
    FileText file = readFile(target);
    if (!file.text) return;  // never replace a file we could not read whole
    replaceFile(target, ini::writeTexts(*file.text, entries), st.st_mode & 07777);
}

bool exists(const std::string& path) {
    // The name itself, not what it leads to: a dangling link exists.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void removeLeftovers(const std::string& path) {
    const auto [folder, name] = splitPath(path);
    DIR* const dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!temporary_name::isTemporaryOf(name, entry->d_name, false)) continue;
        const std::string leftover = folder + "/" + entry->d_name;
        const Descriptor fd(
            ::open(leftover.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        struct stat named {};
        // Its writer holds the lock until the file is in place or gone.
        if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
            ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        // Still the file that was locked, not one made under its name since.
        if (::lstat(leftover.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
            ::unlink(leftover.c_str());
        }
    }
    ::closedir(dir);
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

}  // namespace posix
}  // namespace

const Operations kPlatform{&posix::readKeys, &posix::writeTexts, &posix::exists,
                           &posix::removeLeftovers, &posix::ownLibraryPath};

}  // namespace profile
