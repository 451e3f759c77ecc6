// replayRecording on the recorded stop, and on copies of it changed in one
// place each: the replay names the frame and what differs, and stops
// comparing at a gap.
#include "host/replay/replay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <variant>

#include "host/commands.h"
#include "host/load/temp_folder.h"
#include "host/model/scenario.h"
#include "host/replay/open_recording.h"
#include "recording/encoder.h"
#include "recording/reader.h"

namespace {

// Reads the file anew on each call, so a test owns the recording it gets and can change it without
// touching another test's. The check is an EXPECT because gtest's ASSERT macros return without a
// value and so don't fit a function that returns one.
rec::Recording fieldRecording() {
    rec::ReadResult r = rec::readRecordingFile(FIELD_RECORDING);
    EXPECT_TRUE(r.recording) << r.error.text();
    return std::move(*r.recording);
}

// A recording's first bytes: its preamble and the header block of `h`.
std::vector<std::uint8_t> startedRecording(const rec::Header& h) {
    // The preamble comes first and the header block right after it. The tests below append their
    // events block and end block to the returned bytes, in that order.
    std::vector<std::uint8_t> file = rec::preamble();
    const auto header = rec::headerPayload(h);
    rec::appendBlock(file, rec::BlockType::header, header.data(), header.size());
    return file;
}

// The event index of frame `frame`.
std::size_t eventOf(const rec::Recording& r, std::size_t frame) {
    // The tag has to be checked as well as the frame number, because other events carry a frame
    // number too: the tests below make a gap and a KeyDown that do. With no such frame the result
    // is events.size(), which as an insert position means the end.
    for (std::size_t i = 0; i < r.events.size(); ++i)
        if (r.events[i].tag == rec::kTagElapseIndex && r.events[i].frame == frame) return i;
    return r.events.size();
}

// The baseline for the tests below: they change this same recording, so a divergence they find
// comes from their change and was not there before.
TEST(Replay, TheRecordedStopReplaysExactly) {
    const rec::Recording r = fieldRecording();
    const host::ReplayOutcome o = host::replayRecording(r, DOORCTL_PLUGIN_FILE, {});
    ASSERT_TRUE(o.loaded) << o.error;
    EXPECT_TRUE(o.divergences.empty());
    // An empty list of divergences would also come from a replay that compared nothing, so the
    // count has to match as well.
    EXPECT_EQ(o.framesCompared, r.frames.size());
    EXPECT_FALSE(o.stoppedAtGap);
}

// Load and Dispose as the recording holds them; where it holds none, the
// host's own before the first call and after the last, as run makes them.
TEST(Replay, MakesLoadAndDisposeOnlyWhereTheRecordingHoldsNone) {
    const rec::Recording held = fieldRecording();
    rec::Recording copy = held;
    // A const name for the copy, so that both recordings can be listed by pointer to const in the
    // loop below. It refers to the copy itself and so sees the erasure that follows.
    const rec::Recording& none = copy;
    // Removes the two calls from the event list and leaves the frames alone, so the same number of
    // frames must be compared in both rounds.
    std::erase_if(copy.events, [](const rec::Event& e) {
        return e.tag == static_cast<int>(CallId::Load) ||
               e.tag == static_cast<int>(CallId::Dispose);
    });
    // Shows that the recorded file did hold at least one of the two calls. Without this the two
    // rounds could replay the same events and the test would prove nothing.
    ASSERT_LT(none.events.size(), held.events.size());
    host::ReplayOptions traced;
    // The calls made are read back from the outcome's trace below, so tracing is switched on for
    // both rounds.
    traced.trace = true;
    for (const rec::Recording* r : {&held, &none}) {
        const host::ReplayOutcome o = host::replayRecording(*r, DOORCTL_PLUGIN_FILE, traced);
        ASSERT_TRUE(o.loaded) << o.error;
        EXPECT_TRUE(o.divergences.empty());
        EXPECT_EQ(o.framesCompared, r->frames.size());
        // front() and back() on an empty vector are undefined, so the test ends here if no call
        // was traced.
        ASSERT_FALSE(o.trace.calls.empty());
        EXPECT_EQ(o.trace.calls.front().call.call, CallId::Load);
        EXPECT_EQ(o.trace.calls.back().call.call, CallId::Dispose);
        // The check on front() alone would miss a second Load: if the host made its own before a
        // recorded one, the first call would still be a Load. Each comparison adds 0 or 1, so the
        // sum is the number of Loads.
        std::size_t loads = 0;
        for (const auto& c : o.trace.calls) loads += c.call.call == CallId::Load;
        EXPECT_EQ(loads, 1u);
    }
}

// A recording that ends by a crash in a call other than Elapse holds that
// call last: it is not made again, and the replay says where it ended.
TEST(Replay, AReplayOfACrashStopsBeforeTheCallThatCrashed) {
    rec::Recording r = fieldRecording();
    // With Dispose gone, the KeyDown appended below becomes the last event, which is where a
    // crashed call stands.
    std::erase_if(r.events,
                  [](const rec::Event& e) { return e.tag == static_cast<int>(CallId::Dispose); });
    // Its frame number is frames.size(), one past the last index, as the call comes after the last
    // recorded frame.
    rec::Event key{static_cast<std::uint8_t>(CallId::KeyDown),
                   static_cast<std::uint32_t>(r.frames.size()),
                   {20},
                   0};
    r.events.push_back(key);
    // The end block has to agree with the event list: the reason says crashed, and the crash names
    // the same KeyDown, the last frame's time and signal 11, which the message further down spells
    // out as SIGSEGV.
    r.end->reason = rec::EndReason::crashed;
    r.end->crash = {static_cast<std::uint8_t>(CallId::KeyDown), r.frames.back().state.time, 11};
    const host::ReplayOutcome o = host::replayRecording(r, DOORCTL_PLUGIN_FILE, {});
    ASSERT_TRUE(o.loaded) << o.error;
    EXPECT_TRUE(o.skippedCrashedCall);
    // The call left out comes after the last Elapse, so no frame is lost by stopping before it.
    EXPECT_EQ(o.framesCompared, r.frames.size());
    std::string why;
    // Even with every frame compared and no call but the crashed one left out, the status is not
    // 0.
    EXPECT_EQ(host::replayStatus(r, o, &why), host::kNotWholeStatus);
    // The expected text breaks off before the time, which depends on the recorded file.
    EXPECT_NE(why.find("the plugin crashed (signal 11, SIGSEGV) in KeyDown at "), std::string::npos)
        << why;
    EXPECT_NE(why.find("without the call it crashed in"), std::string::npos) << why;
}

TEST(Replay, NamesWhatDiffersInTheFirstDivergingFrame) {
    const rec::Recording original = fieldRecording();
    // The first frame where the stop cue sounds, and its change of sound 96.
    std::size_t stopFrame = 0, stopChange = 0;
    // Frame 0 doubles as "not found yet": the search goes on while stopFrame is 0, and the
    // assertion after the loop fails if it still is.
    for (std::size_t f = 0; f < original.frames.size() && !stopFrame; ++f) {
        const rec::Frame& fr = original.frames[f];
        for (std::uint32_t k = 0; k < fr.changeCount; ++k) {
            // The changes of all frames lie in one list. A frame owns changeCount entries from
            // changeFirst on, so its entry k is at changeFirst + k, and that index in the whole
            // list is what stopChange keeps.
            const rec::SlotChange& c = original.changes[fr.changeFirst + k];
            // The first argument picks the sound array, not the panel: the divergence found for
            // this slot is checked below to be in Array::sound.
            if (c.key == rec::slotKey(true, 96) && c.value == 1) {
                stopFrame = f;
                stopChange = fr.changeFirst + k;
            }
        }
    }
    ASSERT_GT(stopFrame, 0u);

    rec::Recording power = original;
    // Any value the plugin does not return at frame 700 would do. The check that the replayed
    // power is not 7 guards that choice.
    power.frames[700].handles.power = 7;
    rec::Recording cue = original;
    // Only the recorded side changes, from 1 to 2. The plugin still gives 1, so the divergence
    // must show 2 as recorded and 1 as replayed.
    cue.changes[stopChange].value = 2;

    // The cases refer to the recordings above instead of copying them, so those must outlive the
    // table.
    struct Case {
        const char* what;
        const rec::Recording& r;
        std::size_t frame;
        bool handles;
        std::size_t slots;
    };
    const Case cases[] = {{"a handle", power, 700, true, 0}, {"a slot", cue, stopFrame, false, 1}};
    for (const Case& c : cases) {
        // With default options the replay stops at the first divergence, so one entry is expected
        // however many frames would follow.
        const host::ReplayOutcome o = host::replayRecording(c.r, DOORCTL_PLUGIN_FILE, {});
        ASSERT_EQ(o.divergences.size(), 1u) << c.what;
        const host::Divergence& d = o.divergences[0];
        EXPECT_EQ(d.frame, c.frame) << c.what;
        // The time has to be that of the frame named, so a report with the right index but a
        // neighbour's time fails.
        EXPECT_EQ(d.time, c.r.frames[c.frame].state.time) << c.what;
        EXPECT_EQ(d.handles, c.handles) << c.what;
        ASSERT_EQ(d.slots.size(), c.slots) << c.what;
        // The diverging frame counts as compared: for frame 700, frames 0 to 700 make 701.
        EXPECT_EQ(o.framesCompared, c.frame + 1) << c.what;
        if (c.handles) {
            EXPECT_EQ(d.recordedHandles.power, 7);
            EXPECT_NE(d.replayedHandles.power, 7);
        } else {
            EXPECT_EQ(d.slots[0].array, host::Array::sound);
            EXPECT_EQ(d.slots[0].slot, 96);
            EXPECT_EQ(d.slots[0].recorded, 2);
            EXPECT_EQ(d.slots[0].replayed, 1);
        }
    }
    // --all goes on: the changed cue is one frame, the changed handle too.
    host::ReplayOptions all;
    all.all = true;
    const host::ReplayOutcome listed = host::replayRecording(cue, DOORCTL_PLUGIN_FILE, all);
    EXPECT_EQ(listed.divergences.size(), 1u);
    // The same changed cue that stopped the replay at stopFrame + 1 frames above now leaves the
    // count at the full length.
    EXPECT_EQ(listed.framesCompared, original.frames.size());
}

TEST(Replay, StopsComparingAtAGap) {
    rec::Recording r = fieldRecording();
    // Found before anything is inserted. The gap goes in at this index and pushes the Elapse of
    // frame 300 one place back, so the replay meets the gap first.
    const std::size_t at = eventOf(r, 300);
    rec::Event gap{rec::kTagGap, 300, {}, 0};
    r.events.insert(r.events.begin() + static_cast<std::ptrdiff_t>(at), gap);
    // A recording tells of a gap twice, as an event at its place and as an entry in its list of
    // gaps, so both are changed together.
    r.gaps.push_back({300, 50, 1});
    const host::ReplayOutcome o = host::replayRecording(r, DOORCTL_PLUGIN_FILE, {});
    EXPECT_TRUE(o.stoppedAtGap);
    // Frames 0 to 299 come before the gap and make 300. Frame 300 itself is not compared, though
    // the recording holds it.
    EXPECT_EQ(o.framesCompared, 300u);
    EXPECT_TRUE(o.divergences.empty());
}

// 0 only when the whole drive was replayed without a divergence; a
// divergence is 1 whatever else; everything else that leaves part of the
// drive uncompared is 3.
TEST(Replay, ExitsZeroOnlyForTheWholeDrive) {
    // Each copy below spoils one thing in an otherwise whole recording, so the status and the
    // message of a case can be traced to that one thing.
    const rec::Recording whole = fieldRecording();
    rec::Recording damaged = whole;
    damaged.tail = rec::Problem{5000, "a block whose checksum matches its bytes"};
    rec::Recording cut = whole;
    cut.end.reset();
    rec::Recording limited = whole;
    limited.end->reason = rec::EndReason::sizeLimit;
    rec::Recording reserved = whole;
    reserved.warnings.push_back({10, "0 in the preamble's reserved field, found 1"});
    rec::Recording empty = whole;
    // Events and frames go together, since an Elapse event holds an index into the frames and
    // would point at nothing if it stayed.
    empty.events.clear();
    empty.frames.clear();
    rec::Recording gap = whole;
    // eventOf runs on the copy before the insert, so the index still fits the unchanged list.
    gap.events.insert(gap.events.begin() + static_cast<std::ptrdiff_t>(eventOf(gap, 300)),
                      rec::Event{rec::kTagGap, 300, {}, 0});
    gap.gaps.push_back({300, 50, 1});
    // Copied from the damaged recording, not from the whole one, so two reasons compete: the
    // damage alone would give kNotWholeStatus, and the divergence at frame 700 has to win with 1.
    rec::Recording diverging = damaged;
    diverging.frames[700].handles.power = 7;
    struct Case {
        const char* what;
        const rec::Recording& r;
        int status;
        const char* why;
    };
    const Case cases[] = {
        {"whole", whole, 0, ""},
        {"damaged", damaged, host::kNotWholeStatus, "after the damage"},
        {"without its end block", cut, host::kNotWholeStatus, "end of the drive"},
        {"at its size limit", limited, host::kNotWholeStatus, "size limit"},
        {"with a reserved field set", reserved, host::kNotWholeStatus, "not zero"},
        {"without frames", empty, host::kNotWholeStatus, "no frame was replayed"},
        {"with a gap", gap, host::kNotWholeStatus, "after the gap"},
        {"diverging before the damage", diverging, 1, ""},
    };
    for (const Case& c : cases) {
        const host::ReplayOutcome o = host::replayRecording(c.r, DOORCTL_PLUGIN_FILE, {});
        ASSERT_TRUE(o.loaded) << c.what;
        std::string why;
        // The status needs both arguments: the damage, the missing end block and the warning stand
        // in the recording, while divergences and the number of frames compared stand in the
        // outcome.
        EXPECT_EQ(host::replayStatus(c.r, o, &why), c.status) << c.what;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
    }
}

// The commands on files: a recording with 16 bytes overwritten in the
// middle (the whole drive in one block, so nothing of it is left), and one
// whose reserved field is set, are read as far as they can be, and none of
// replay, dump and convert calls that a success.
TEST(ReplayCommand, ADamagedFileIsNeverASuccess) {
    std::ifstream in(FIELD_RECORDING, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Makes sure that the offsets used below, 16 bytes from the middle and byte 10, lie inside the
    // file.
    ASSERT_GT(bytes.size(), 1000u);
    std::string flipped = bytes;
    // XOR with a value other than 0 changes every byte it touches, whatever the byte was. Writing
    // a fixed value could happen to leave some as they were.
    for (std::size_t i = 0; i < 16; ++i) flipped[bytes.size() / 2 + i] ^= 0x5a;
    std::string reserved = bytes;
    // Byte 10 belongs to the preamble's reserved field. The blocks after it stay intact, so the
    // commands can read the whole drive and must still not return 0.
    reserved[10] = 1;
    const host::TempFolder folder("atsrec-damaged");
    struct Case {
        const char* name;
        const std::string& bytes;
        int status;
    };
    const Case cases[] = {{"whole.atsrec", bytes, 0},
                          {"flipped.atsrec", flipped, host::kNotWholeStatus},
                          {"reserved.atsrec", reserved, host::kNotWholeStatus}};
    for (const Case& c : cases) {
        const std::string file = (folder.path() / c.name).string();
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before the first command opens it.
        std::ofstream(file, std::ios::binary) << c.bytes;
        EXPECT_EQ(host::replayCommand({file, "--plugin", DOORCTL_PLUGIN_FILE}), c.status) << c.name;
        EXPECT_EQ(host::dumpCommand({file, "--format", "csv"}), c.status) << c.name;
        EXPECT_EQ(host::convertCommand({file, "-o", file + ".scn"}), c.status) << c.name;
    }
}

// A drive the recorder's writer fell behind on: 100 frames, 50 dropped (a
// gap, as the proxy writes it), 60 more. convert writes every recorded
// frame at its time, says at the gap what is missing, prints the count it
// wrote, and exits 3: the scenario is not the whole drive.
TEST(ReplayCommand, ConvertWritesAGapAsAJumpInTimeAndIsNoSuccess) {
    rec::Header h;
    h.proxyVersion = "1.0.0";
    h.architecture = "x64";
    h.pluginName = "doorctl.dll";
    // The file is built by hand from here on, so that the number of frames, their times and the
    // gap are known exactly.
    std::vector<std::uint8_t> file = startedRecording(h);
    rec::Encoder enc(slot::kArraySize, slot::kArraySize);
    std::vector<std::int32_t> times;
    std::vector<std::uint8_t> events;
    const std::int32_t notch = 0;
    enc.call(events, CallId::Initialize, &notch);
    // Adds `count` frames 16 ms apart, the first at `from`, and notes their times. A dropped frame
    // gets no entry in `times`, so that list is what the scenario has to give back.
    auto frames = [&](std::int32_t from, int count) {
        for (int i = 0; i < count; ++i) {
            VehicleState vs{};
            vs.time = from + 16 * i;
            enc.frame(events, rec::FrameInput{vs, Handles{}, nullptr, 0, nullptr, 0});
            times.push_back(vs.time);
        }
    };
    // 100 frames from 16 ms on end at 16 + 16 * 99 = 1600 ms.
    frames(16, 100);
    enc.gap(events, 50, 2);
    // The 50 dropped frames would have been numbers 101 to 150, so the next is number 151, at 16 *
    // 151 = 2416 ms.
    frames(16 * 151, 60);
    rec::appendBlock(file, rec::BlockType::events, events.data(), events.size());
    // The totals given here take in what was dropped: 100 + 50 + 60 = 210 frames, and the
    // Initialize with 2 dropped calls makes 3.
    const auto end = rec::endPayload(rec::EndReason::disposed, 210, 3, "Dispose");
    rec::appendBlock(file, rec::BlockType::end, end.data(), end.size());

    const host::TempFolder folder("atsrec-gap");
    const std::string recording = (folder.path() / "gap.atsrec").string();
    std::ofstream(recording, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    const std::string scenario = recording + ".scn";
    // The capture has to begin before the command and be collected before the checks, which read
    // what was said from the string.
    testing::internal::CaptureStderr();
    EXPECT_EQ(host::convertCommand({recording, "-o", scenario}), host::kNotWholeStatus);
    const std::string said = testing::internal::GetCapturedStderr();
    // 160 is 100 + 60, the frames the file holds, and not the 210 of the end block.
    EXPECT_NE(said.find("scenario of 160 frames written to "), std::string::npos) << said;
    // Frames count from 0, so the first one after the 100 recorded ones is frame 100.
    EXPECT_NE(said.find("the recording has 1 gap (50 frames dropped while the recorder's writer "
                        "stalled, the first before frame 100)"),
              std::string::npos)
        << said;

    std::ifstream in(scenario, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("# a gap in the recording: the recorder dropped 50 frames and 2 calls here "
                        "(its writer stalled); the time jumps from 1600 ms to 2416 ms\n"),
              std::string::npos)
        << text;
    // The text is read back with the host's own parser, so the times compared below are those the
    // scenario means, however its lines are grouped.
    const host::ParseResult parsed = host::parseScenario(text, scenario);
    ASSERT_TRUE(parsed.scenario) << (parsed.errors.empty() ? "" : parsed.errors.front());
    // One action can stand for many frames, so each is unrolled into its `count` times before the
    // comparison.
    std::vector<std::int32_t> written;
    for (const host::Action& a : parsed.scenario->actions)
        if (const auto* f = std::get_if<host::FrameAction>(&a.what))
            for (std::size_t k = 0; k < f->count; ++k)
                written.push_back(static_cast<std::int32_t>(f->time(k)));
    EXPECT_EQ(written, times) << "every recorded frame at its own time";
}

// convert writes a stretch of frames as one `run` where the runner gives
// every frame its recorded time and speed to the bit: held, after a step in
// speed, or along a ramp; where no ramp is exact (a curve), a `frame` each.
// The scenario's frames are the recording's, time and speed, bit for bit.
TEST(ReplayCommand, ConvertWritesRampsWhereTheyAreExact) {
    rec::Header h;
    h.proxyVersion = "1.0.0";
    h.architecture = "x64";
    h.pluginName = "doorctl.dll";
    std::vector<std::uint8_t> file = startedRecording(h);
    rec::Encoder enc(slot::kArraySize, slot::kArraySize);
    std::vector<std::pair<std::int32_t, float>> frames;
    std::vector<std::uint8_t> events;
    std::int32_t now = 0;
    // Moves the clock on before it encodes, so the first frame is at 16 ms and n frames end at 16
    // * n. Speed and time are noted as encoded, for the comparison bit by bit at the end.
    auto frame = [&](float speed) {
        VehicleState vs{};
        now += 16;
        vs.time = now;
        vs.speed = speed;
        enc.frame(events, rec::FrameInput{vs, Handles{}, nullptr, 0, nullptr, 0});
        frames.emplace_back(vs.time, vs.speed);
    };
    // The runner's ramp: from A at the start to B at the end, in its arithmetic.
    auto ramp = [&](float a, float b, int count) {
        // The frame at speed `a` is the one before the ramp, as i starts at 1: 0 to 40 in 50
        // frames gives 0.8 first and 40 last. The fraction is a double and the result is rounded
        // to float once. Other arithmetic could differ in the last bit, and convert would then not
        // find the ramp exact.
        const std::int32_t start = now;
        for (int i = 1; i <= count; ++i) {
            const double f = static_cast<double>(16 * i) / static_cast<double>(16 * count);
            frame(static_cast<float>(a + (b - a) * f));
        }
        EXPECT_EQ(now - start, 16 * count);
    };
    // At 16 ms a frame, these 20 frames, the ramp of 50 and the 30 held ones must come out as runs
    // of 320, 800 and 480 ms.
    for (int i = 0; i < 20; ++i) frame(0);
    ramp(0, 40, 50);
    for (int i = 0; i < 30; ++i) frame(40);
    const std::int32_t key = 4;
    // The key press ends the held run, and the text expected below has it right after `run 480`.
    enc.call(events, CallId::KeyDown, &key);
    // The step from 40 to 55.5 has no frames in between, so it must come out as a `speed` line and
    // then a run of 10 * 16 = 160 ms.
    for (int i = 0; i < 10; ++i) frame(55.5f);  // a step in speed, then held
    // The speed falls with the square of i, from 55.47 at i = 1 to about 7.5 at i = 40, so the
    // steps grow and no straight ramp fits.
    for (int i = 1; i <= 40; ++i) frame(55.5f - 0.03f * static_cast<float>(i * i));  // a curve
    // Starts from the speed the curve ended on, so the ramp joins it without a step.
    ramp(frames.back().second, 3.25f, 7);
    rec::appendBlock(file, rec::BlockType::events, events.data(), events.size());
    const auto end = rec::endPayload(rec::EndReason::disposed, frames.size(), 1, "Dispose");
    rec::appendBlock(file, rec::BlockType::end, end.data(), end.size());

    const host::TempFolder folder("atsrec-ramps");
    const std::string recording = (folder.path() / "ramps.atsrec").string();
    std::ofstream(recording, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    const std::string scenario = recording + ".scn";
    testing::internal::CaptureStderr();
    EXPECT_EQ(host::convertCommand({recording, "-o", scenario}), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    // 20 + 50 + 30 + 10 + 40 + 7 = 157.
    EXPECT_NE(said.find("scenario of 157 frames written to "), std::string::npos) << said;
    std::ifstream in(scenario, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\nrun 320\nrun 800 from 0 to 40\nrun 480\nkey down "), std::string::npos)
        << text;
    EXPECT_NE(text.find("\nspeed 55.5\nrun 160\n"), std::string::npos) << text;
    // Only the end of the last ramp is checked as text. Its start is a rounded result of the
    // curve, and the comparison of the frames below covers it.
    EXPECT_NE(text.find("to 3.25\n"), std::string::npos) << text;
    std::size_t frameLines = 0;
    // The leading newline ties a match to the start of a line. Searching on from at + 1 is enough,
    // as the pattern holds no second newline.
    for (std::size_t at = text.find("\nframe "); at != std::string::npos;
         at = text.find("\nframe ", at + 1))
        ++frameLines;
    EXPECT_EQ(frameLines, 40u) << "one for each frame of the curve";
    const host::ParseResult parsed = host::parseScenario(text, scenario);
    ASSERT_TRUE(parsed.scenario) << (parsed.errors.empty() ? "" : parsed.errors.front());
    std::vector<std::pair<std::int32_t, float>> written;
    for (const host::Action& a : parsed.scenario->actions)
        if (const auto* f = std::get_if<host::FrameAction>(&a.what))
            for (std::size_t k = 0; k < f->count; ++k)
                written.emplace_back(static_cast<std::int32_t>(f->time(k)), f->speed(k));
    // An assertion, because the loop below indexes both lists by the same i.
    ASSERT_EQ(written.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(written[i].first, frames[i].first) << "frame " << i;
        // Compares the bytes, as == on floats would take 0 and -0 for equal.
        EXPECT_EQ(std::memcmp(&written[i].second, &frames[i].second, sizeof(float)), 0)
            << "frame " << i << ": " << written[i].second << " for " << frames[i].second;
    }
}

// Two gaps with a call between them: each comment says where the time
// jumps to, the call stays between them.
TEST(ReplayCommand, ConvertSaysWhereTheTimeJumpsAtEachOfTwoGapsInARow) {
    rec::Header h;
    h.pluginName = "doorctl.dll";
    std::vector<std::uint8_t> file = startedRecording(h);
    rec::Encoder enc(slot::kArraySize, slot::kArraySize);
    std::vector<std::uint8_t> events;
    auto frame = [&](std::int32_t time) {
        VehicleState vs{};
        vs.time = time;
        enc.frame(events, rec::FrameInput{vs, Handles{}, nullptr, 0, nullptr, 0});
    };
    // Two frames 16 ms apart from the start make the `run 32` expected below.
    frame(16);
    frame(32);
    enc.gap(events, 5, 0);
    const std::int32_t key = 4;
    enc.call(events, CallId::KeyDown, &key);
    enc.gap(events, 7, 1);
    // 5 + 7 = 12 frames are missing after 32 ms, so the next one is at 32 + 13 * 16 = 240 ms.
    frame(240);
    rec::appendBlock(file, rec::BlockType::events, events.data(), events.size());
    // 2 + 5 + 7 + 1 = 15 frames, and the KeyDown with the one dropped call makes 2.
    const auto end = rec::endPayload(rec::EndReason::disposed, 15, 2, "Dispose");
    rec::appendBlock(file, rec::BlockType::end, end.data(), end.size());
    const host::TempFolder folder("atsrec-gaps");
    const std::string recording = (folder.path() / "gaps.atsrec").string();
    std::ofstream(recording, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    testing::internal::CaptureStderr();
    EXPECT_EQ(host::convertCommand({recording, "-o", recording + ".scn"}), host::kNotWholeStatus);
    // Ends the capture and drops the text. This test looks at the scenario file only.
    testing::internal::GetCapturedStderr();
    std::ifstream in(recording + ".scn", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // No frame lies between the two gaps, so the first comment has to look past the key press and
    // the second gap for the time it jumps to. Both comments therefore name the same jump, 32 to
    // 240 ms.
    EXPECT_NE(text.find("\nrun 32\n"
                        "# a gap in the recording: the recorder dropped 5 frames and 0 calls here "
                        "(its writer stalled); the time jumps from 32 ms to 240 ms\n"
                        "key down "),
              std::string::npos)
        << text;
    // The counts differ from the first gap's, 7 and 1 against 5 and 0, so a comment at the wrong
    // gap would show. One call is written in the singular.
    EXPECT_NE(text.find("# a gap in the recording: the recorder dropped 7 frames and 1 call here "
                        "(its writer stalled); the time jumps from 32 ms to 240 ms\n"
                        "frame 240\n"),
              std::string::npos)
        << text;
}

}  // namespace
