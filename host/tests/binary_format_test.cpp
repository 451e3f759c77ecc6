/*
 * Checks how a library file's format is recognised and how a mismatch is explained, using small
 * made-up files. elf and pe build just enough header bytes, fileWith puts them in a temporary
 * file, and the tests pass its path to sniffBinary or formatMismatch. Each file lasts for the one
 * expression that uses it.
 */
#include "host/load/binary_format.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "os/library.h"

namespace host {
namespace {

// A file holding `bytes`, removed when the test ends.
class TempFile {
public:
    TempFile(const std::string& name, const std::vector<unsigned char>& bytes)
        : path_(std::filesystem::temp_directory_path() / name) {
        // The stream is local, so it is flushed and closed before the constructor returns and the
        // test reads the file.
        std::ofstream out(path_, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    ~TempFile() {
        // The error_code form reports a failed removal without throwing, which a destructor must
        // not do.
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    operator const std::filesystem::path&() const { return path_; }

private:
    std::filesystem::path path_;
};

TempFile fileWith(const std::string& name, const std::vector<unsigned char>& bytes) {
    // The object is built directly in the caller's place, with no copy whose destructor would
    // remove the file early.
    return TempFile(name, bytes);
}

// Byte 4 is the ELF class, 1 for 32-bit and 2 for 64-bit. Byte 18 is the low byte of the machine
// number: 3 is x86, 62 x86-64 and 183 AArch64.
std::vector<unsigned char> elf(unsigned char cls, unsigned char machine) {
    std::vector<unsigned char> b(64, 0);
    b[0] = 0x7f;
    b[1] = 'E';
    b[2] = 'L';
    b[3] = 'F';
    b[4] = cls;
    b[18] = machine;
    return b;
}

std::vector<unsigned char> pe(unsigned lo, unsigned hi) {
    std::vector<unsigned char> b(256, 0);
    b[0] = 'M';
    b[1] = 'Z';
    // The four bytes at 0x3c give the offset of the PE signature, here 0x80. The machine number
    // follows the signature, low byte first, so 0x64 and 0x86 mean 0x8664, x86-64.
    b[0x3c] = 0x80;
    b[0x80] = 'P';
    b[0x81] = 'E';
    b[0x84] = static_cast<unsigned char>(lo);
    b[0x85] = static_cast<unsigned char>(hi);
    return b;
}

TEST(BinaryFormat, NamesWhatAFileIs) {
    EXPECT_EQ(sniffBinary(fileWith("atshost-elf32.so", elf(1, 3))).machine, "x86");
    EXPECT_EQ(sniffBinary(fileWith("atshost-elf64.so", elf(2, 62))).machine, "x86-64");
    const BinaryFormat dll = sniffBinary(fileWith("atshost-pe.dll", pe(0x4c, 0x01)));
    EXPECT_EQ(dll.container, "PE");
    EXPECT_EQ(dll.machine, "x86");
    EXPECT_EQ(sniffBinary(fileWith("atshost-text.so", {'h', 'e', 'l', 'l', 'o'})).container, "");
}

TEST(BinaryFormat, ExplainsWhyThisBuildCannotLoadIt) {
    // The running test program is itself in the format this build loads.
    EXPECT_EQ(formatMismatch(os::ownProgram()), "");
    EXPECT_NE(formatMismatch(fileWith("atshost-text.so", {'#', '!'})).find("not a library"),
              std::string::npos);
    const std::string arm = formatMismatch(fileWith("atshost-arm.so", elf(2, 183)));
    EXPECT_NE(arm.find("AArch64 ELF file (.so) of the wrong architecture"), std::string::npos)
        << arm;
    const std::string dll = formatMismatch(fileWith("atshost-pe64.dll", pe(0x64, 0x86)));
    EXPECT_NE(dll.find("an x86-64 PE file (.dll), but this atshost loads"), std::string::npos)
        << dll;
}

}  // namespace
}  // namespace host
