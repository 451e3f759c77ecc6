/*
 * Serves profile reads and writes from one process-wide map of path to raw file bytes. Reads
 * decode a copy of the stored bytes, while writes pass the raw bytes through the text functions
 * and store the result. Entries last until erased, even from one fuzz input to the next.
 */
#include "profile_memory.h"

#include "ini/encoding.h"
#include "ini/profile_text.h"

namespace profile_memory {
namespace {

std::optional<std::string> textOf(const std::string& path) {
    const auto it = files().find(path);
    if (it == files().end()) return std::nullopt;
    return ini::decode(it->second);
}

void readKeys(const std::string& path, std::vector<profile::KeyRead>& entries) {
    const std::optional<std::string> file = textOf(path);
    // A missing file stays nullopt, distinct from an empty one; the view borrows from file, which
    // must outlive the readKeys call.
    const std::optional<std::string_view> text =
        file ? std::optional<std::string_view>(*file) : std::nullopt;
    ini::readKeys(text, entries);
}

void writeTexts(const std::string& path, const std::vector<profile::KeyText>& entries) {
    // Indexing creates an empty entry, so writing to a missing path creates the file.
    std::string& file = files()[path];
    file = ini::writeTexts(std::move(file), entries);
}

bool exists(const std::string& path) { return files().count(path) != 0; }

// Writes in memory are never cut short.
void removeLeftovers(const std::string&) {}

std::optional<std::string> ownLibraryPath(const void*) { return std::nullopt; }

}  // namespace

std::map<std::string, std::string>& files() {
    static std::map<std::string, std::string> all;
    return all;
}

const profile::Operations kOperations{&readKeys, &writeTexts, &exists, &removeLeftovers,
                                      &ownLibraryPath};

}  // namespace profile_memory
