// Text output for a host with no C library: lines built in a buffer and
// written to a standard handle with WriteFile.
#pragma once

#include <stdint.h>

class Log {
public:
    void open(void* handle) { handle_ = handle; }
    Log& text(const char* s);
    Log& text(const wchar_t* s);  // ASCII only; anything else as '?'
    Log& number(int32_t n);
    Log& number(uint32_t n);
    Log& hex(uint32_t n);  // 0x and eight digits
    Log& end();            // the end of a line
    void flush();

private:
    void put(char c);

    void* handle_ = nullptr;
    uint32_t used_ = 0;
    char buffer_[1 << 16] = {};
};
