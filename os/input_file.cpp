/*
 * Turns a path into the whole content of a regular file, or into one translated line that says why
 * not. The kind is checked first, since opening a FIFO could block; then come the size, the read,
 * and a second look at size and time of change to catch a writer at work. irregularFile and
 * unreadableInput run only the first checks and return the message, empty when nothing is wrong.
 * The test hook is the one state kept between calls, and it is used without a lock.
 */
#include "os/input_file.h"

#include <cstdio>
#include <fstream>
#include <utility>

#include "os/utf8_path.h"
#include "po/messages.h"

namespace os {
namespace {

// "64.0 MB", or "128.0 KB" below a megabyte.
std::string megabytes(std::uintmax_t bytes) {
    char text[32];
    // The unit changes at 1048576 bytes: 131072 prints as "128.0 KB", 1048576 as "1.0 MB". One
    // decimal cannot tell 67108865 from 67108864, so the messages give the byte count as well.
    const bool kilo = bytes < (1 << 20);
    std::snprintf(text, sizeof text, kilo ? "%.1f KB" : "%.1f MB",
                  static_cast<double>(bytes) / (kilo ? 1 << 10 : 1 << 20));
    return text;
}

// What a path that is not a regular file is, in the author's words.
std::string kindOf(std::filesystem::file_type type) {
    switch (type) {
        case std::filesystem::file_type::directory:
            return messages::tr("a directory");
        case std::filesystem::file_type::fifo:
            return messages::tr("a FIFO (named pipe)");
        case std::filesystem::file_type::character:
            return messages::tr("a character device");
        case std::filesystem::file_type::block:
            return messages::tr("a block device");
        case std::filesystem::file_type::socket:
            return messages::tr("a socket");
        default:
            return messages::tr("a special file");
    }
}

// The file's kind, marked where it is named with NC_("file kind", ...).
std::string noun(std::string_view what) { return messages::trc("file kind", what); }

// With `atLeast` the true size is unknown, because reading stopped just past the limit; the caller
// then passes the limit itself as `bytes`.
std::string tooBig(const std::string& name, std::string_view what, std::uintmax_t bytes,
                   bool atLeast, std::uintmax_t limit) {
    return atLeast
               ? messages::trf("%s: is more than %s (%d bytes); a %s may be at most %s (%d bytes)",
                               name, megabytes(bytes), bytes, noun(what), megabytes(limit), limit)
               : messages::trf("%s: is %s (%d bytes); a %s may be at most %s (%d bytes)", name,
                               megabytes(bytes), bytes, noun(what), megabytes(limit), limit);
}

std::string cannotRead(const std::string& name, std::string_view what) {
    return messages::trf("%s: cannot read the %s", name, noun(what));
}

// The function's own static is made on first use, so the hook can be set whatever the order in
// which globals are initialised.
std::function<void(const std::filesystem::path&)>& beforeRead() {
    static std::function<void(const std::filesystem::path&)> hook;
    return hook;
}

}  // namespace

void setBeforeReadHookForTests(std::function<void(const std::filesystem::path&)> hook) {
    beforeRead() = std::move(hook);
}

std::string irregularFile(const std::filesystem::path& path, std::string_view what) {
    const std::string name = utf8Of(path);
    std::error_code ec;
    // This follows symbolic links: a link to a regular file counts as regular, and a link to
    // nothing as not found.
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    // Tested before `ec`, which a missing file can set too; the other order would give the
    // system's wording instead.
    if (status.type() == std::filesystem::file_type::not_found)
        return messages::trf("%s: cannot read the %s (no such file)", name, noun(what));
    if (ec) return messages::trf("%s: cannot read the %s (%s)", name, noun(what), ec.message());
    if (status.type() != std::filesystem::file_type::regular)
        return messages::trf("%s: is %s, not a %s", name, kindOf(status.type()), noun(what));
    return {};
}

std::string unreadableInput(const std::filesystem::path& path, std::string_view what,
                            std::uintmax_t limit) {
    if (std::string irregular = irregularFile(path, what); !irregular.empty()) return irregular;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return cannotRead(utf8Of(path), what);
    // A file of exactly `limit` bytes still passes.
    if (size > limit) return tooBig(utf8Of(path), what, size, false, limit);
    return {};
}

InputFile readInputFile(const std::filesystem::path& path, std::string_view what,
                        std::uintmax_t limit) {
    InputFile out;
    const std::string name = utf8Of(path);
    out.error = irregularFile(path, what);
    if (!out.error.empty()) return out;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // Kept apart from `ec`, so that a file system that gives no time of change still gets the size
    // comparison.
    std::error_code timeError;
    const auto changedAt = std::filesystem::last_write_time(path, timeError);
    // Refused here, before a buffer is allocated. A failed size query is not fatal: the read then
    // goes on, bounded by the limit alone.
    if (!ec && size > limit) {
        out.error = tooBig(name, what, size, false, limit);
        return out;
    }
    if (beforeRead()) beforeRead()(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out.error = cannotRead(name, what);
        return out;
    }
    // Read no more than the limit allows even if the file grew since its size
    // was taken; one byte over the size shows that it grew.
    std::string bytes(ec ? limit + 1 : std::min(size, limit) + 1, '\0');
    // The buffer has one spare byte, so an unchanged file ends early and sets eofbit and failbit;
    // only bad() means an error. A 43-byte file gets 44 bytes of room: 43 read is normal, 44 shows
    // growth.
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (in.bad()) {
        out.error = cannotRead(name, what);
        return out;
    }
    // Only a file that grew past the limit after it was measured, or one whose size was unknown,
    // gets here.
    if (got > limit) {
        out.error = tooBig(name, what, limit, true, limit);
        return out;
    }
    // What was read must be the file as it was when its size was taken: a
    // short read is a file cut while it was read, and its lost tail may hold
    // exactly the line an author wants checked.
    if (!ec) {
        std::error_code after;
        const std::uintmax_t sizeAfter = std::filesystem::file_size(path, after);
        std::error_code timeAfterError;
        const auto changedAfter = std::filesystem::last_write_time(path, timeAfterError);
        // A time that could not be read counts as unchanged, which leaves the decision to the
        // sizes.
        const bool sameTime = timeError || timeAfterError || changedAfter == changedAt;
        if (got != size || after || sizeAfter != size || !sameTime) {
            const std::string how =
                !(got != size || after || sizeAfter != size)
                    ? messages::tr("written to while it was read")
                : after
                    ? messages::trf("%d bytes when it was opened, %d read, gone after", size, got)
                    : messages::trf("%d bytes when it was opened, %d read, %d bytes after", size,
                                    got, sizeAfter);
            out.error = messages::trf(
                "%s: changed while being read (%s); read the %s again once nothing writes it", name,
                how, noun(what));
            return out;
        }
    }
    // Cuts off the spare byte, or the unused room when the size was unknown.
    bytes.resize(got);
    out.bytes = std::move(bytes);
    return out;
}

}  // namespace os
