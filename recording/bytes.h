// Little-endian integers, LEB128 varints and zigzag signs: the few ways the
// recording format puts numbers into bytes, for the writer and the reader.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace rec {

// Small magnitudes of either sign become small numbers: 0, -1, 1, -2 map to 0, 1, 2, 3. The signed
// right shift spreads the sign bit, so a negative value is XORed with all ones.
constexpr std::uint32_t zigzag(std::int32_t v) {
    return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}
// For an odd v, 0 - 1 wraps to all ones and flips the halved value: 3 halves to 1 and gives -2.
constexpr std::int32_t unzigzag(std::uint32_t v) {
    return static_cast<std::int32_t>((v >> 1) ^ (0u - (v & 1)));
}
// a - b and a + b in wrapping 32-bit arithmetic.
constexpr std::int32_t wrapSub(std::int32_t a, std::int32_t b) {
    // Unsigned arithmetic wraps where signed overflow would be undefined, so wrapAdd(wrapSub(a,
    // b), b) gives back a for every pair.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Appends to a vector that the caller owns and that must outlive this object; bytes already in it
// stay.
class ByteOut {
public:
    explicit ByteOut(std::vector<std::uint8_t>& bytes) : b_(bytes) {}
    void u8(std::uint8_t v) { b_.push_back(v); }
    void u16(std::uint16_t v) { fixed(v, 2); }
    void u32(std::uint32_t v) { fixed(v, 4); }
    void u64(std::uint64_t v) { fixed(v, 8); }
    // Seven bits a byte, lowest first, with the top bit set on each byte but the last: 300 becomes
    // 0xac 0x02. Zero still takes one byte.
    void varint(std::uint64_t v) {
        while (v >= 0x80) {
            b_.push_back(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        b_.push_back(static_cast<std::uint8_t>(v));
    }
    void signedVarint(std::int32_t v) { varint(zigzag(v)); }
    void text(std::string_view s) {
        varint(s.size());
        b_.insert(b_.end(), s.begin(), s.end());
    }
    void raw(const void* p, std::size_t n) {
        const auto* c = static_cast<const std::uint8_t*>(p);
        b_.insert(b_.end(), c, c + n);
    }

private:
    // Shifting instead of copying memory keeps the order little-endian on any host.
    void fixed(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) b_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    std::vector<std::uint8_t>& b_;
};

// Reads from a span of bytes; any read past the end sets failed() and
// returns 0, so a decoder checks once per record instead of per field.
class ByteIn {
public:
    // The bytes are borrowed: they must stay in place while this object reads.
    ByteIn(const std::uint8_t* data, std::size_t size) : p_(data), n_(size) {}
    bool failed() const { return failed_; }
    bool atEnd() const { return i_ >= n_; }
    std::size_t position() const { return i_; }
    std::uint8_t u8() { return static_cast<std::uint8_t>(fixed(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(fixed(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(fixed(4)); }
    std::uint64_t u64() { return fixed(8); }
    std::uint64_t varint() {
        std::uint64_t v = 0;
        // Ten bytes at most, with shifts 0 to 63; a tenth byte that still announces another fails.
        for (int shift = 0; shift < 64; shift += 7) {
            if (i_ >= n_) return fail();
            const std::uint8_t c = p_[i_++];
            v |= static_cast<std::uint64_t>(c & 0x7f) << shift;
            if (!(c & 0x80)) return v;
        }
        return fail();
    }
    // A varint that must fit 32 bits.
    std::uint32_t varint32() {
        const std::uint64_t v = varint();
        if (v > 0xffffffffull) return static_cast<std::uint32_t>(fail());
        return static_cast<std::uint32_t>(v);
    }
    std::int32_t signedVarint() { return unzigzag(varint32()); }
    std::string text(std::size_t limit) {
        const std::uint64_t len = varint();
        // The length is checked before the string is made, so a damaged one allocates nothing.
        if (failed_ || len > limit || len > n_ - i_) {
            fail();
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p_ + i_), static_cast<std::size_t>(len));
        i_ += static_cast<std::size_t>(len);
        return s;
    }
    // On failure `out` is zeroed, so the caller never holds uninitialised bytes.
    void raw(void* out, std::size_t n) {
        if (n > n_ - i_ || i_ > n_) {
            fail();
            std::memset(out, 0, n);
            return;
        }
        std::memcpy(out, p_ + i_, n);
        i_ += n;
    }

private:
    // Jumping to the end makes atEnd() true and later integer reads fail too, so a loop that runs
    // until atEnd() stops.
    std::uint64_t fail() {
        failed_ = true;
        i_ = n_;
        return 0;
    }
    std::uint64_t fixed(int n) {
        if (static_cast<std::size_t>(n) > n_ - i_) return fail();
        std::uint64_t v = 0;
        for (int k = 0; k < n; ++k) v |= static_cast<std::uint64_t>(p_[i_ + k]) << (8 * k);
        i_ += static_cast<std::size_t>(n);
        return v;
    }
    const std::uint8_t* p_;
    std::size_t n_;
    std::size_t i_ = 0;
    bool failed_ = false;
};

}  // namespace rec
