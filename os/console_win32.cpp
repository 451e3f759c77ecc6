// A console behind std::cout or std::cerr gets its text through
// WriteConsoleW, as UTF-16: bytes written to it would be read in the
// console's code page.
#include <windows.h>

#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>

#include "os/console.h"

namespace os {
namespace {

class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) { setp(bytes_, bytes_ + kSize); }

protected:
    int_type overflow(int_type c) override {
        if (!writeWhole()) return traits_type::eof();
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }
    int sync() override { return writeWhole() ? 0 : -1; }

private:
    static constexpr std::size_t kSize = 4096;

    // Writes what is held but a UTF-8 sequence cut at its end, whose other
    // bytes come with the next write; leaves room for more.
    bool writeWhole() {
        const std::size_t held = static_cast<std::size_t>(pptr() - pbase());
        std::size_t whole = held;
        std::size_t lead = held;
        while (lead > 0 && held - lead < 3 &&
               (static_cast<unsigned char>(bytes_[lead - 1]) & 0xC0) == 0x80)
            --lead;
        if (lead > 0) {
            const auto b = static_cast<unsigned char>(bytes_[lead - 1]);
            const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (length > 1 && held - (lead - 1) < length) whole = lead - 1;
        }
        const bool written = write(whole);
        std::memmove(bytes_, bytes_ + whole, held - whole);
        setp(bytes_, bytes_ + kSize);
        pbump(static_cast<int>(held - whole));
        return written;
    }

    // The first `n` bytes as UTF-16; a byte that is not UTF-8 shows as
    // U+FFFD (atshost prints none: an author's stray bytes come as "\xNN").
    bool write(std::size_t n) {
        if (n == 0) return true;
        const int count = static_cast<int>(n);
        const int units = MultiByteToWideChar(CP_UTF8, 0, bytes_, count, nullptr, 0);
        if (units <= 0) return false;
        std::wstring text(static_cast<std::size_t>(units), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, bytes_, count, text.data(), units);
        for (std::size_t at = 0; at < text.size();) {
            DWORD done = 0;
            const auto part = static_cast<DWORD>(text.size() - at);
            if (!WriteConsoleW(console_, text.data() + at, part, &done, nullptr) || done == 0)
                return false;
            at += done;
        }
        return true;
    }

    HANDLE console_;
    char bytes_[kSize];
};

// The stream's new buffer when `which` is a console. Never freed: the
// streams are flushed at exit, after every destructor of this program ran.
void toConsole(std::ostream& stream, DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return;
    stream.flush();
    stream.rdbuf(new ConsoleBuffer(handle));
}

}  // namespace

void useWideConsole() {
    toConsole(std::cout, STD_OUTPUT_HANDLE);
    toConsole(std::cerr, STD_ERROR_HANDLE);
}

}  // namespace os
