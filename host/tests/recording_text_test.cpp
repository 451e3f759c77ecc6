// Names and notes inside a recording come from the recorded machine: dump and
// convert show them cleaned, so a file name holding an escape sequence or a
// line end cannot drive the terminal or add a line to a written scenario.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "abi/slots.h"
#include "host/commands.h"
#include "host/load/temp_folder.h"
#include "recording/encoder.h"

namespace {

// Each control byte does its own harm: ESC [2J clears a terminal, the line feed splits the name
// over two lines and BEL sounds. All three must come out as visible hex escapes.
const char* const kDirty = "door\x1b[2J\nctl\x07.dll";

// Builds the recording block by block, in the order preamble, header, events, end, with control
// bytes in the version, the file names, the settings text and the closing note. Its events are one
// Load and one frame at 16 ms.
std::filesystem::path writeDirtyRecording(const std::filesystem::path& folder) {
    rec::Header h;
    h.proxyVersion = "1.0.0\r";
    h.architecture = "x64";
    h.pluginName = kDirty;
    h.files = {{rec::CapturedFile::Place::pluginSettings, kDirty, true, "[DATA]\r\nDIR=1\x1b\r\n"},
               {rec::CapturedFile::Place::currentDir, "ATS\n.ini", false, ""}};
    std::vector<std::uint8_t> file = rec::preamble();
    const auto header = rec::headerPayload(h);
    rec::appendBlock(file, rec::BlockType::header, header.data(), header.size());
    rec::Encoder enc(slot::kArraySize, slot::kArraySize);
    std::vector<std::uint8_t> events;
    enc.call(events, CallId::Load, nullptr);
    VehicleState state{};
    state.time = 16;
    enc.frame(events, rec::FrameInput{state, Handles{}, nullptr, 0, nullptr, 0});
    rec::appendBlock(file, rec::BlockType::events, events.data(), events.size());
    const auto end = rec::endPayload(rec::EndReason::disposed, 1, 1, "Dispose\x1b]0;x\x07");
    rec::appendBlock(file, rec::BlockType::end, end.data(), end.size());
    const std::filesystem::path path = folder / "dirty.atsrec";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a command opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    return path;
}

// What a command prints on the standard output.
std::string printed(int (*command)(const host::Args&), const host::Args& args) {
    std::ostringstream out;
    std::streambuf* was = std::cout.rdbuf(out.rdbuf());
    command(args);
    // Must come before out is destroyed, or std::cout would keep a pointer to a dead buffer.
    std::cout.rdbuf(was);
    return out.str();
}

void expectClean(const std::string& text, const char* what) {
    // The cast below matters where char is signed: a UTF-8 byte such as 0xE3 would be negative
    // there and count as a control byte.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t')
            ADD_FAILURE() << what << " prints control byte " << static_cast<int>(c) << ":\n"
                          << text;
    // The loop lets line feeds pass, since normal output has them, so a raw one inside the name
    // needs its own search.
    EXPECT_EQ(text.find("\nctl"), std::string::npos) << what << " split a name over lines";
    EXPECT_NE(text.find("door\\x1B[2J\\x0Actl\\x07.dll"), std::string::npos) << text;
}

TEST(RecordingText, DumpAndConvertShowRecordedNamesCleaned) {
    host::TempFolder folder("recording-text");
    const std::string rec = writeDirtyRecording(folder.path()).string();
    expectClean(printed(host::dumpCommand, {rec}), "dump");
    const std::string scn = (folder.path() / "dirty.scn").string();
    printed(host::convertCommand, {rec, "-o", scn});
    std::ifstream in(scn, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(written.empty());
    expectClean(written, "convert");
}

}  // namespace
