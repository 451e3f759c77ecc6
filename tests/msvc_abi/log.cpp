/*
 * Collects text, numbers and hex in one fixed 64 KiB buffer, which reaches the handle when it
 * fills or when flush() is called. Ending a line writes nothing out, so the owner must flush
 * before the process exits.
 */
#include "tests/msvc_abi/log.h"

#include "tests/msvc_abi/kernel32.h"

void Log::put(char c) {
    if (used_ == sizeof buffer_) flush();
    buffer_[used_++] = c;
}

Log& Log::text(const char* s) {
    while (*s != '\0') put(*s++);
    return *this;
}

Log& Log::text(const wchar_t* s) {
    for (; *s != 0; ++s) put(*s < 0x80 ? static_cast<char>(*s) : '?');
    return *this;
}

Log& Log::number(int32_t n) {
    if (n < 0) put('-');
    // The magnitude as unsigned, so that INT32_MIN prints too.
    return number(n < 0 ? 0 - static_cast<uint32_t>(n) : static_cast<uint32_t>(n));
}

Log& Log::number(uint32_t n) {
    // Ten digits fit the largest value, 4294967295; they come out lowest first and are put in
    // reverse.
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0) put(digits[--count]);
    return *this;
}

Log& Log::hex(uint32_t n) {
    put('0');
    put('x');
    for (int shift = 28; shift >= 0; shift -= 4) put("0123456789abcdef"[(n >> shift) & 0xf]);
    return *this;
}

Log& Log::end() {
    put('\n');
    return *this;
}

void Log::flush() {
    uint32_t written = 0;
    if (handle_ != nullptr && used_ != 0) WriteFile(handle_, buffer_, used_, &written, nullptr);
    // Emptied even without a handle, so put() has room again.
    used_ = 0;
}
