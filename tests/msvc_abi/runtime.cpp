// What compilers expect of the C library beneath a program, for a host that
// has none: they may turn record copies and clears into calls of memcpy and
// memset, and compilers for the Microsoft convention reference _fltused from
// any code that uses floating point.
#include <stddef.h>

extern "C" {

void* memcpy(void* to, const void* from, size_t size) {
    auto* out = static_cast<unsigned char*>(to);
    const auto* in = static_cast<const unsigned char*>(from);
    for (size_t i = 0; i < size; ++i) out[i] = in[i];
    return to;
}

void* memset(void* to, int value, size_t size) {
    auto* out = static_cast<unsigned char*>(to);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<unsigned char>(value);
    return to;
}

int _fltused = 0;

}  // extern "C"
