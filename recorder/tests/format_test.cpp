// The recording format on its own: what is written reads back the same, and
// a file cut or damaged anywhere keeps every whole block before the damage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "abi/slots.h"
#include "host/load/temp_folder.h"
#include "recorder/tests/document_reader.h"
#include "recording/encoder.h"
#include "recording/reader.h"

namespace {

// Checks the recording format by writing one small drive with the encoder and reading it back
// whole, cut, altered and from disk. makeDrive() builds the bytes and keeps the states and handles
// that went in, along with the offset where each block ends, so that tests can work out what must
// survive a given cut. One test compares reading block by block with reading at once, through the
// text that stepsOf() makes of each event. The last compares the format's own reader with
// doc::read, field by field, over the same kinds of files and a field recording.
struct Drive {
    std::vector<std::uint8_t> file;
    std::vector<VehicleState> states;
    std::vector<Handles> handles;
    std::size_t headerEnd = 0;
    std::size_t blockEnds[4] = {};  // the three events blocks and the end block
};

// host0 goes into one host word and, negated, into another, so a nonzero value changes words in
// both host groups; the default leaves them all zero.
VehicleState state(std::int32_t time, float speed, std::int32_t host0 = 0) {
    VehicleState s{};
    s.time = time;
    s.speed = speed;
    s.hostOnly0[0] = host0;
    s.hostOnly1[5] = -host0;
    return s;
}

// A header, three events blocks and an end block.
Drive makeDrive() {
    Drive d;
    rec::Header h;
    h.proxyVersion = "1.0.0";
    h.architecture = "x64";
    h.pluginName = "doorctl.dll";
    h.pluginSize = 123456;
    h.pluginHash = 0x0123456789abcdefull;
    h.startUnixMs = 1766000000000;
    // One file with bytes and one noted as absent, so that both forms of a file entry are written.
    h.files = {
        {rec::CapturedFile::Place::pluginSettings, "doorctl.ini", true, "[DATA]\r\nDIR=1\r\n"},
        {rec::CapturedFile::Place::currentDir, "ATS.ini", false, ""}};
    d.file = rec::preamble();
    const auto header = rec::headerPayload(h);
    rec::appendBlock(d.file, rec::BlockType::header, header.data(), header.size());
    d.headerEnd = d.file.size();
    // One encoder serves all three blocks, because the values that deltas refer to carry on across
    // block ends. A fresh one per block would start again from zero while the readers would not.
    rec::Encoder enc(slot::kArraySize, slot::kArraySize);
    const std::int32_t spec[5] = {1, -2, 3, 4, 5};
    const std::int32_t beacon[4] = {87, 9, 10, -250};
    const std::int32_t key = 7, version = 0x20000;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The times first keep a step of 16, then jump to the largest value and wrap by 1 to the
    // smallest. The speeds include a NaN, a negative and a very large value, and the host words
    // change at frames 2, 3, 5 and 6.
    const std::vector<VehicleState> frames = {state(16, 0),
                                              state(32, 0),
                                              state(48, 0.5f, 3),
                                              state(64, -6.f),
                                              state(2147483647, nan),
                                              state(-2147483647 - 1, 1e30f, 77),
                                              state(0, 0),
                                              state(16, 0)};
    const rec::SlotValue host[] = {{20, 0, 5}};
    // Entries are slot, array, value, in the order a slot list needs: panel before sound, slots
    // rising within each.
    const rec::SlotValue changes[] = {{20, 0, 1}, {238, 0, -1}, {0, 1, 7}, {155, 1, -10000}};
    for (int block = 0; block < 3; ++block) {
        // Starts empty for each block, while the encoder keeps its state.
        std::vector<std::uint8_t> events;
        if (block == 0) {
            enc.call(events, CallId::Load, nullptr);
            enc.call(events, CallId::GetPluginVersion, &version);
            enc.call(events, CallId::SetVehicleSpec, spec);
        }
        if (block == 1) {
            enc.call(events, CallId::SetBeaconData, beacon);
            enc.call(events, CallId::KeyDown, &key);
            // Written after the first block's three frames, so it must read back as lying before
            // frame 3.
            enc.gap(events, 12, 3);
        }
        // Eight frames at three a block make blocks of 3, 3 and 2.
        for (std::size_t i = 0; i < 3 && d.states.size() < frames.size(); ++i) {
            const std::size_t n = d.states.size();
            // The handles move in both directions: n % 3 falls back from 2 to 0 and -n drops with
            // each frame, so negative differences are written too.
            const Handles hd{static_cast<std::int32_t>(n % 3), -static_cast<std::int32_t>(n), 1, 0};
            // Frame n takes n % 4 changes starting at entry n % 2. The furthest reach is n = 3,
            // which takes entries 1 to 3, so the window stays inside the array. Only frame 2 has a
            // host write: slot 20 goes to 5, and the same frame then changes it to 1.
            rec::FrameInput f{frames[n], hd, host, n == 2 ? 1u : 0u, changes + (n % 2), n % 4};
            enc.frame(events, f);
            d.states.push_back(frames[n]);
            d.handles.push_back(hd);
        }
        rec::appendBlock(d.file, rec::BlockType::events, events.data(), events.size());
        d.blockEnds[block] = d.file.size();
    }
    // The five calls are the three of the first block and the two of the second; the gap is not a
    // call.
    const auto end = rec::endPayload(rec::EndReason::disposed, frames.size(), 5, "Dispose");
    rec::appendBlock(d.file, rec::BlockType::end, end.data(), end.size());
    d.blockEnds[3] = d.file.size();
    return d;
}

TEST(RecordingFormat, ReadsBackWhatWasWritten) {
    const Drive d = makeDrive();
    const rec::ReadResult r = rec::readRecording(d.file.data(), d.file.size());
    ASSERT_TRUE(r.recording) << r.error.text();
    const rec::Recording& g = *r.recording;
    EXPECT_FALSE(g.tail);
    ASSERT_TRUE(g.end);
    EXPECT_EQ(g.end->note, "Dispose");
    EXPECT_EQ(g.header.pluginName, "doorctl.dll");
    EXPECT_EQ(g.header.pluginHash, 0x0123456789abcdefull);
    ASSERT_EQ(g.header.files.size(), 2u);
    EXPECT_EQ(g.header.files[0].bytes, "[DATA]\r\nDIR=1\r\n");
    EXPECT_FALSE(g.header.files[1].present);
    ASSERT_EQ(g.frames.size(), d.states.size());
    for (std::size_t i = 0; i < d.states.size(); ++i) {
        // Compared as bytes, because frame 4's NaN speed is not equal to itself as a float.
        EXPECT_EQ(std::memcmp(&g.frames[i].state, &d.states[i], sizeof(VehicleState)), 0)
            << "frame " << i;
        EXPECT_EQ(g.frames[i].handles.power, d.handles[i].power);
        EXPECT_EQ(g.frames[i].changeCount, i % 4);
    }
    // Frame 3 changes 238, sound 0 and sound 155 (the list from its second entry).
    const rec::Frame& f3 = g.frames[3];
    // Entries of frame 3 lie together in the shared list from changeFirst on, so + 2 is its third
    // and last.
    EXPECT_EQ(g.changes[f3.changeFirst].key, rec::slotKey(false, 238));
    EXPECT_EQ(g.changes[f3.changeFirst + 2].value, -10000);
    EXPECT_EQ(g.frames[2].hostCount, 1u);
    ASSERT_EQ(g.gaps.size(), 1u);
    EXPECT_EQ(g.gaps[0].frames, 12u);
    EXPECT_EQ(g.gaps[0].beforeFrame, 3u);
    // Events 0 to 2 are Load, GetPluginVersion and SetVehicleSpec; the version is kept as the
    // call's only argument.
    EXPECT_EQ(g.events[1].args[0], 0x20000);
    EXPECT_EQ(g.events[2].args[1], -2);
    // Three calls, three frames, then the beacon.
    EXPECT_EQ(g.events[6].tag, static_cast<std::uint8_t>(CallId::SetBeaconData));
    EXPECT_EQ(g.events[6].args[3], -250);
}

TEST(RecordingFormat, CutAnywhereKeepsTheWholeBlocksBeforeTheCut) {
    const Drive d = makeDrive();
    // Every length from an empty file to one byte short of the whole is tried.
    for (std::size_t cut = 0; cut < d.file.size(); ++cut) {
        const rec::ReadResult r = rec::readRecording(d.file.data(), cut);
        std::size_t wholeFrames = 0;
        // Counts the frames of the events blocks that end at or before the cut. A cut just past
        // the second block gives 6, and one past the third gives 8, not 9, as the last block holds
        // two.
        for (int b = 0; b < 3; ++b)
            if (d.blockEnds[b] <= cut)
                wholeFrames = std::min<std::size_t>(3 * (b + 1), d.states.size());
        // A cut inside the preamble or the header leaves no recording at all, and then the error
        // must say what was expected.
        if (!r.recording) {
            EXPECT_FALSE(r.error.expected.empty()) << "cut at " << cut;
            continue;
        }
        EXPECT_EQ(r.recording->frames.size(), wholeFrames) << "cut at " << cut;
        // A cut inside a block must be reported as a tail. A cut exactly on a block's end leaves
        // only whole blocks, so nothing looks damaged and the recording merely lacks its end.
        EXPECT_TRUE(r.recording->tail || r.recording->end || cut == d.headerEnd ||
                    cut == d.blockEnds[0] || cut == d.blockEnds[1] || cut == d.blockEnds[2])
            << "cut at " << cut;
    }
}

TEST(RecordingFormat, AFlippedByteStopsReadingAtItsBlock) {
    const Drive d = makeDrive();
    for (int b = 0; b < 3; ++b) {
        std::vector<std::uint8_t> bad = d.file;
        const std::size_t start = b == 0 ? d.headerEnd : d.blockEnds[b - 1];
        // The middle of the block is clear of its length field, so the block is still found at its
        // full size and it is the checksum that fails.
        const std::size_t at = (start + d.blockEnds[b]) / 2;
        bad[at] ^= 0x20;
        const rec::ReadResult r = rec::readRecording(bad.data(), bad.size());
        ASSERT_TRUE(r.recording);
        ASSERT_TRUE(r.recording->tail) << "block " << b;
        // The tail points at the start of the damaged block, not at the changed byte.
        EXPECT_EQ(r.recording->tail->offset, start);
        EXPECT_NE(r.recording->tail->expected.find("checksum"), std::string::npos);
        // Three frames for each block before the damaged one: 0, 3 and 6. The sound blocks after
        // it are not read.
        EXPECT_EQ(r.recording->frames.size(), static_cast<std::size_t>(3 * b));
    }
}

// Every event as a reader hands it on, in words that compare.
std::vector<std::string> stepsOf(const rec::Source& source) {
    std::vector<std::string> out;
    source.forEach([&](const rec::Step& s) {
        // The offset is part of the text, so two readers must also agree on where in the file an
        // event lies.
        std::string t = std::to_string(s.event.tag) + " " + std::to_string(s.event.frame) + " @" +
                        std::to_string(s.event.offset);
        for (std::int32_t a : s.event.args) t += " " + std::to_string(a);
        if (s.frame) {
            // The state is written out byte by byte, which keeps a NaN and the sign of a zero
            // comparable as text.
            const std::uint8_t* b = reinterpret_cast<const std::uint8_t*>(&s.frame->state);
            for (std::size_t i = 0; i < sizeof(VehicleState); ++i) t += " " + std::to_string(b[i]);
            t += " h" + std::to_string(s.frame->handles.power) + "," +
                 std::to_string(s.frame->handles.brake);
            // Host writes and changes lie in the same list, each found by its own first index and
            // count.
            for (std::uint32_t k = 0; k < s.frame->hostCount; ++k)
                t += " w" + std::to_string(s.changes[s.frame->hostFirst + k].key) + "=" +
                     std::to_string(s.changes[s.frame->hostFirst + k].value);
            for (std::uint32_t k = 0; k < s.frame->changeCount; ++k)
                t += " c" + std::to_string(s.changes[s.frame->changeFirst + k].key) + "=" +
                     std::to_string(s.changes[s.frame->changeFirst + k].value);
        }
        if (s.gap)
            t += " gap " + std::to_string(s.gap->frames) + "/" + std::to_string(s.gap->calls);
        out.push_back(t);
        return true;
    });
    return out;
}

// The file read a block at a time says what the whole file read at once
// says, cut anywhere, damaged in each block, or refused.
TEST(RecordingFormat, AFileReadABlockAtATimeReadsAsTheWholeFile) {
    const Drive d = makeDrive();
    std::vector<std::vector<std::uint8_t>> files;
    // Runs up to and including the full size, so the undamaged file is among the cases.
    for (std::size_t cut = 0; cut <= d.file.size(); ++cut)
        files.emplace_back(d.file.begin(), d.file.begin() + static_cast<std::ptrdiff_t>(cut));
    // Starts at byte 0, so the preamble and the header are damaged as well as the later blocks;
    // those files may be refused, and both readers must then refuse alike.
    for (std::size_t at = 0; at < d.file.size(); at += 7) {
        files.push_back(d.file);
        files.back()[at] ^= 0x20;
    }
    files.push_back(d.file);
    files.back()[10] = 1;  // the reserved field
    files.push_back(d.file);
    files.back().insert(files.back().end(), {1, 2, 3});  // bytes after the end block
    const host::TempFolder folder("recording-file");
    const std::filesystem::path path = folder.path() / "drive.atsrec";
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::vector<std::uint8_t>& bytes = files[i];
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // file before the reader opens the path. Opening it also empties what the last pass wrote.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        const rec::ReadResult whole = rec::readRecording(bytes.data(), bytes.size());
        const rec::RecordingFile file(path);
        const rec::ReadResult& part = file.result();
        // Must stop the test on a mismatch, as the code below dereferences both recordings.
        ASSERT_EQ(part.recording.has_value(), whole.recording.has_value()) << "file " << i;
        if (!whole.recording) {
            EXPECT_EQ(part.error.text(), whole.error.text()) << "file " << i;
            continue;
        }
        const rec::Recording& a = *whole.recording;
        const rec::Recording& b = *part.recording;
        EXPECT_EQ(b.tail ? b.tail->text() : "", a.tail ? a.tail->text() : "") << "file " << i;
        EXPECT_EQ(b.end.has_value(), a.end.has_value()) << "file " << i;
        ASSERT_EQ(b.warnings.size(), a.warnings.size()) << "file " << i;
        for (std::size_t w = 0; w < a.warnings.size(); ++w)
            EXPECT_EQ(b.warnings[w].text(), a.warnings[w].text());
        EXPECT_EQ(b.gaps.size(), a.gaps.size()) << "file " << i;
        EXPECT_EQ(b.size, a.size);
        // The reader of blocks keeps no events, frames or changes in its result; they are handed
        // out through forEach, which stepsOf() uses below.
        EXPECT_TRUE(b.events.empty() && b.frames.empty() && b.changes.empty());
        // Gives the recording read at once the same interface, so that one function can list the
        // steps of both.
        const rec::HeldRecording held(a);
        EXPECT_EQ(file.totals().events, held.totals().events) << "file " << i;
        EXPECT_EQ(file.totals().frames, held.totals().frames) << "file " << i;
        EXPECT_EQ(file.totals().calls, held.totals().calls) << "file " << i;
        EXPECT_EQ(stepsOf(file), stepsOf(held)) << "file " << i;
    }
}

TEST(RecordingFormat, RefusesWhatIsNotARecordingOfThisVersion) {
    const Drive d = makeDrive();
    // offset is where the refusal must point, and expected is a part of the text it must contain.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::uint64_t offset;
        const char* expected;
    };
    std::vector<std::uint8_t> future = d.file;
    // The low byte of the version, which makes it 2.
    future[8] = 2;
    // CR LF became LF.
    std::vector<std::uint8_t> mangled(d.file.begin(), d.file.begin() + 6);
    // Leaves out byte 6 alone, so everything after it moves down by one.
    mangled.insert(mangled.end(), d.file.begin() + 7, d.file.end());
    std::vector<std::uint8_t> badHeader = d.file;
    // Past the block's 4-byte length and type byte, this is byte 5 of the payload: the last
    // character of the version text, after its length byte. It turns 1.0.0 into 1.0.1, which still
    // decodes, so only the checksum can tell.
    badHeader[rec::kPreambleSize + 10] ^= 1;
    const std::string text = "[DATA]\nDIR=1\n";
    // Trouble in the preamble points at 0, or at 8 for the version; trouble in the header block
    // points at the block's start. The file cut at 20 keeps only 8 bytes of that block.
    const Case cases[] = {
        {"a settings file", {text.begin(), text.end()}, 0, "not a recording"},
        {"an empty file", {}, 0, "not a recording"},
        {"a newer format", future, 8, "format version 1 to 1, found 2"},
        {"line ends changed", mangled, 0, "copy the file as binary"},
        {"a damaged header", badHeader, rec::kPreambleSize, "header block"},
        {"a file cut in the header",
         {d.file.begin(), d.file.begin() + 20},
         rec::kPreambleSize,
         "header block"},
    };
    for (const Case& c : cases) {
        const rec::ReadResult r = rec::readRecording(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(r.recording) << c.what;
        EXPECT_EQ(r.error.offset, c.offset) << c.what;
        EXPECT_NE(r.error.text().find(c.expected), std::string::npos)
            << c.what << ": " << r.error.text();
    }
}

// A reader written from docs/recording.md alone decodes every field the
// same as the format's own reader: the written drive (wrapping times, a NaN
// speed, host words, host writes, a gap, three blocks), the field
// recording, and copies of the drive cut short or damaged.
TEST(RecordingFormat, TheDocumentDescribesEveryField) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    const Drive d = makeDrive();
    files.emplace_back("the written drive", d.file);
    std::ifstream field(FIELD_RECORDING, std::ios::binary);
    files.emplace_back("the field recording",
                       std::vector<std::uint8_t>(std::istreambuf_iterator<char>(field), {}));
    // A path that does not open gives an empty vector, which both readers would refuse alike, and
    // the comparison below would pass without having compared anything.
    ASSERT_GT(files.back().second.size(), 1000u);
    // Starts at the end of the header, so each of these files still has a header that both readers
    // accept.
    for (std::size_t cut = d.headerEnd; cut < d.file.size(); cut += 7)
        files.emplace_back("cut at " + std::to_string(cut),
                           std::vector<std::uint8_t>(d.file.begin(), d.file.begin() + cut));
    for (std::size_t at = d.headerEnd; at < d.file.size(); at += 11) {
        std::vector<std::uint8_t> bad = d.file;
        bad[at] ^= 0x10;
        files.emplace_back("byte " + std::to_string(at) + " changed", bad);
    }
    std::vector<std::uint8_t> reserved = d.file;
    // Sets the field's high byte. The file must still be read, and the loop below expects a
    // warning for it.
    reserved[11] = 0x80;
    files.emplace_back("a reserved field set", reserved);
    // Ended by a crash: the end says in which call, when and by what.
    for (const rec::Crash crash : {rec::Crash{5, -6400, 11}, rec::Crash{9, 2147483647, 0xC0000005u},
                                   rec::Crash{rec::kNoCall, 0, 6}, rec::Crash{16, 0, 6}}) {
        // Keeps everything up to the end of the last events block, so that the crash end takes the
        // place of the written one.
        std::vector<std::uint8_t> crashed(d.file.begin(), d.file.begin() + d.blockEnds[2]);
        const auto end =
            rec::endPayload(rec::EndReason::crashed, d.states.size(), 5, "crashed", crash);
        rec::appendBlock(crashed, rec::BlockType::end, end.data(), end.size());
        files.emplace_back("crashed in call " + std::to_string(crash.call), crashed);
        const rec::ReadResult r = rec::readRecording(crashed.data(), crashed.size());
        // Holds for tag 16 too: a bad end costs only the end, not the frames before it.
        ASSERT_TRUE(r.recording);
        // No call has tag 16: that end is damage.
        ASSERT_EQ(r.recording->end.has_value(), crash.call != 16);
        if (crash.call == 16) continue;
        EXPECT_EQ(r.recording->end->reason, rec::EndReason::crashed);
        EXPECT_EQ(r.recording->end->crash.call, crash.call);
        EXPECT_EQ(r.recording->end->crash.time, crash.time);
        EXPECT_EQ(r.recording->end->crash.code, crash.code);
    }

    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        const rec::ReadResult ours = rec::readRecording(bytes.data(), bytes.size());
        const std::optional<doc::Recording> theirs = doc::read(bytes);
        // The readers must agree on refusing a file before anything else in it can be compared.
        ASSERT_EQ(ours.recording.has_value(), theirs.has_value());
        if (!theirs) continue;
        const rec::Recording& r = *ours.recording;
        const doc::Recording& t = *theirs;
        EXPECT_EQ(t.version, r.version);
        // The format's reader tells of a nonzero reserved field by a warning, the document's
        // reader by keeping the value.
        EXPECT_EQ(t.reserved != 0, !r.warnings.empty());
        EXPECT_EQ(t.proxyVersion, r.header.proxyVersion);
        EXPECT_EQ(t.architecture, r.header.architecture);
        EXPECT_EQ(t.pluginName, r.header.pluginName);
        EXPECT_EQ(t.pluginSize, r.header.pluginSize);
        EXPECT_EQ(t.pluginHash, r.header.pluginHash);
        EXPECT_EQ(t.start, static_cast<std::uint64_t>(r.header.startUnixMs));
        EXPECT_EQ(t.panelSlots, r.header.panelSlots);
        EXPECT_EQ(t.soundSlots, r.header.soundSlots);
        ASSERT_EQ(t.files.size(), r.header.files.size());
        for (std::size_t i = 0; i < t.files.size(); ++i) {
            EXPECT_EQ(t.files[i].name, r.header.files[i].name);
            EXPECT_EQ(t.files[i].place, static_cast<int>(r.header.files[i].place));
            EXPECT_EQ(t.files[i].present, r.header.files[i].present);
            EXPECT_EQ(t.files[i].bytes, r.header.files[i].bytes);
        }
        // Compares whether there is damage; the offsets are not compared here.
        EXPECT_EQ(t.damagedAt.has_value(), r.tail.has_value());
        EXPECT_EQ(t.ended, r.end.has_value());
        // The end fields are compared only when both took the end block, since doc::read can fill
        // some from one it then counts as damage.
        if (t.ended && r.end) {
            EXPECT_EQ(t.endReason, static_cast<int>(r.end->reason));
            EXPECT_EQ(t.endFrames, r.end->frames);
            EXPECT_EQ(t.endCalls, r.end->calls);
            EXPECT_EQ(t.endNote, r.end->note);
            if (r.end->reason == rec::EndReason::crashed) {
                EXPECT_EQ(t.crashCall, r.end->crash.call);
                EXPECT_EQ(t.crashTime, r.end->crash.time);
                EXPECT_EQ(t.crashCode, r.end->crash.code);
            }
        }
        std::size_t call = 0;
        for (const rec::Event& e : r.events) {
            // The format's reader keeps calls, frames and gaps in one list, the document's reader
            // in three. Frames and gaps are passed over here and compared below, while call counts
            // through the calls alone.
            if (e.tag == rec::kTagElapseIndex || e.tag == rec::kTagGap) continue;
            ASSERT_LT(call, t.calls.size());
            const doc::Call& c = t.calls[call++];
            EXPECT_EQ(c.tag, e.tag);
            // Ties each call to its place among the frames, which comparing the two call lists by
            // themselves would not show.
            EXPECT_EQ(c.framesBefore, e.frame);
            ASSERT_EQ(c.args.size(), static_cast<std::size_t>(rec::eventWords(CallId(e.tag))));
            for (std::size_t k = 0; k < c.args.size(); ++k) EXPECT_EQ(c.args[k], e.args[k]);
        }
        // Catches calls that only the document's reader found at the end of its list.
        EXPECT_EQ(call, t.calls.size());
        ASSERT_EQ(t.gaps.size(), r.gaps.size());
        for (std::size_t i = 0; i < t.gaps.size(); ++i) {
            EXPECT_EQ(t.gaps[i].beforeFrame, r.gaps[i].beforeFrame);
            EXPECT_EQ(t.gaps[i].frames, r.gaps[i].frames);
            EXPECT_EQ(t.gaps[i].calls, r.gaps[i].calls);
        }
        ASSERT_EQ(t.frames.size(), r.frames.size());
        for (std::size_t i = 0; i < t.frames.size(); ++i) {
            const rec::Frame& f = r.frames[i];
            std::uint32_t words[10];
            // Copied to words so that speed is compared by its bits; the NaN in frame 4 would fail
            // a float comparison with itself.
            std::memcpy(words, &f.state, sizeof words);
            for (int w = 0; w < 10; ++w) EXPECT_EQ(t.frames[i].words[w], words[w]) << i << "." << w;
            // Listed in the order in which doc::Frame holds its handles.
            const std::int32_t handles[4] = {f.handles.brake, f.handles.power, f.handles.reverser,
                                             f.handles.constantSpeed};
            for (int h = 0; h < 4; ++h) EXPECT_EQ(t.frames[i].handles[h], handles[h]) << i;
            auto same = [&](const std::vector<std::pair<int, std::int32_t>>& list,
                            std::uint32_t first, std::uint32_t count) {
                // Inside the lambda a failed ASSERT leaves only the lambda. That keeps the loop
                // below within the list, while the test itself goes on to the next list.
                ASSERT_EQ(list.size(), count) << "frame " << i;
                for (std::uint32_t k = 0; k < count; ++k) {
                    // Both readers number a slot as slot * 2 + array, so panel slot 238 is 476 and
                    // sound slot 155 is 311.
                    EXPECT_EQ(static_cast<std::uint32_t>(list[k].first), r.changes[first + k].key);
                    EXPECT_EQ(list[k].second, r.changes[first + k].value);
                }
            };
            same(t.frames[i].hostWrites, f.hostFirst, f.hostCount);
            same(t.frames[i].changes, f.changeFirst, f.changeCount);
        }
    }
}

}  // namespace
