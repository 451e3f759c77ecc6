/*
 * Tells from a file's first bytes which library format and machine it was built for, and puts into
 * words why this build cannot load it. sniffBinary reads the header; formatMismatch compares the
 * result with the native format and, for a Windows plugin, may add which atshost to use instead.
 */
#include "host/load/binary_format.h"

#include <cstdint>
#include <fstream>
#include <vector>

#include "os/library.h"
#include "po/messages.h"

namespace host {
namespace {

// Goes from the highest byte down, so the lowest ends up last: the bytes 64 86 (hex) give 0x86,
// then 0x8664. The caller must make sure that `at + bytes` lies within `b`; four bytes are the
// most the result holds.
std::uint32_t little(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

std::string elfMachine(std::uint32_t m) {
    switch (m) {
        case 3:
            return "x86";
        case 62:
            return "x86-64";
        case 40:
            return "ARM";
        case 183:
            return "AArch64";
        default:
            return "unknown";
    }
}

std::string peMachine(std::uint32_t m) {
    switch (m) {
        case 0x14c:
            return "x86";
        case 0x8664:
            return "x86-64";
        case 0xaa64:
            return "AArch64";
        default:
            return "unknown";
    }
}

// Which atshost loads a Windows plugin of `machine`: each architecture has
// its own, in the release zip's folder of the same name as its DLL.
std::string windowsHostFor(const std::string& machine) {
    if (machine == "x86")
        return messages::tr("the 32-bit atshost (x86\\atshost.exe in the release zip)");
    if (machine == "x86-64")
        return messages::tr("the 64-bit atshost (x64\\atshost.exe in the release zip)");
    // No host is named for other machines, and formatMismatch then leaves the advice out.
    return {};
}

}  // namespace

BinaryFormat sniffBinary(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> head(4096);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    // Cut to what was really read. A file that could not be opened leaves no bytes, fails both
    // size checks below and comes out with an empty container.
    head.resize(static_cast<std::size_t>(in.gcount()));
    // The machine field takes up bytes 18 and 19, hence at least 20.
    if (head.size() >= 20 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' &&
        head[3] == 'F') {
        return {"ELF", elfMachine(little(head, 18, 2))};
    }
    // 0x40 bytes are needed because the offset of the PE header is in the four bytes from 0x3c to
    // 0x3f.
    if (head.size() >= 0x40 && head[0] == 'M' && head[1] == 'Z') {
        const std::uint32_t pe = little(head, 0x3c, 4);
        if (pe + 6 <= head.size() && head[pe] == 'P' && head[pe + 1] == 'E' && head[pe + 2] == 0 &&
            head[pe + 3] == 0) {
            return {"PE", peMachine(little(head, pe + 4, 2))};
        }
        // Still called PE on the strength of "MZ" alone, for instance when the PE header lies
        // beyond the 4096 bytes read.
        return {"PE", "unknown"};
    }
    return {};
}

// Every machine name here (x86, x86-64, ARM, AArch64, unknown) is said with
// a vowel sound first.
std::string formatMismatch(const std::filesystem::path& file) {
    const BinaryFormat found = sniffBinary(file);
    const os::NativeFormat native = os::nativeFormat();
    const std::string wanted =
        messages::trf("an %s %s library (%s)", native.machine, native.container, native.extension);
    if (found.container.empty())
        return messages::trf("not a library (neither an ELF nor a PE file); expected %s", wanted);
    const std::string what = messages::trf("%s %s file (%s)", found.machine, found.container,
                                           found.container == "PE" ? ".dll" : ".so");
    const std::string host = found.container == "PE" ? windowsHostFor(found.machine) : "";
    const std::string use = host.empty() ? "" : messages::trf(": use %s", host);
    // The container is compared first: an x86-64 DLL has the right machine for an x86-64 ELF
    // build, but cannot be loaded there.
    if (found.container != native.container)
        return messages::trf("an %s, but this atshost loads %s", what, wanted) + use;
    if (found.machine != native.machine)
        return messages::trf("an %s of the wrong architecture; expected %s", what, wanted) + use;
    return {};
}

}  // namespace host
