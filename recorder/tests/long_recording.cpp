// Makes a recording of any length without the proxy: the plugin at PLUGIN
// driven through a scenario's calls and frames again and again, the clock
// going on, each frame's results encoded as the recorder encodes them, in
// blocks of 60 frames. The file is written as it grows, so that recordings
// of 10^7 frames are made in bounded memory, and it replays against the
// same plugin without a divergence.
//
//   atsrec_long_recording PLUGIN SCENARIO FRAMES OUT.atsrec
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "abi/calls.h"
#include "abi/slots.h"
#include "host/load/plugin.h"
#include "host/model/scenario.h"
#include "recording/encoder.h"

namespace {

// Only frames count towards a block; calls made between them go into the same block uncounted.
constexpr int kBlockFrames = 60;

void write(std::ofstream& out, const std::vector<std::uint8_t>& bytes) {
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: atsrec_long_recording PLUGIN SCENARIO FRAMES OUT.atsrec\n";
        return 2;
    }
    const host::ParseResult parsed = host::loadScenario(argv[2]);
    if (!parsed.scenario) {
        for (const std::string& e : parsed.errors) std::cerr << e << "\n";
        return 2;
    }
    // Text that is no number gives 0: the loop below then makes no frame, and the recording holds
    // only the opening calls and Dispose.
    const std::uint64_t wanted = std::strtoull(argv[3], nullptr, 10);
    const std::filesystem::path pluginFile = std::filesystem::absolute(argv[1]);
    host::LoadResult loaded = host::loadPlugin(pluginFile);
    if (!loaded.plugin) {
        std::cerr << loaded.error << "\n";
        return 2;
    }
    const host::PluginApi& api = loaded.plugin->api();

    rec::Header h;
    h.proxyVersion = "generated";
    h.architecture = "native";
    h.pluginName = pluginFile.filename().string();
    {
        // The whole plugin file is read, since the header carries both its size and the hash of
        // its bytes.
        std::ifstream in(pluginFile, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        h.pluginSize = bytes.size();
        h.pluginHash = rec::fnv1a(bytes.data(), bytes.size());
    }
    std::ofstream out(argv[4], std::ios::binary);
    std::vector<std::uint8_t> bytes = rec::preamble();
    const auto header = rec::headerPayload(h);
    rec::appendBlock(bytes, rec::BlockType::header, header.data(), header.size());
    write(out, bytes);

    // The encoder and the arrays given to Elapse take their slot counts from the same header that
    // was just written, so the three must stay in step.
    rec::Encoder enc(h.panelSlots, h.soundSlots);
    std::vector<std::uint8_t> events;
    std::uint64_t frames = 0, calls = 0;
    int inBlock = 0;
    // Writes the pending events as one block and starts the next. With nothing pending it writes
    // nothing, so no empty block arises. Clearing the events here is what bounds the memory.
    auto closeBlock = [&]() {
        if (events.empty()) return;
        bytes.clear();
        rec::appendBlock(bytes, rec::BlockType::events, events.data(), events.size());
        write(out, bytes);
        events.clear();
        inBlock = 0;
    };
    // Every call to the plugin except Elapse goes through here, so that the events, the plugin and
    // the count in the end block agree.
    auto call = [&](CallId id, const std::int32_t* words) {
        enc.call(events, id, words);
        calls::invoke(api, id, words);
        ++calls;
    };
    std::vector<std::int32_t> panel(h.panelSlots, 0), sound(h.soundSlots, 0);
    std::vector<std::int32_t> panelBefore, soundBefore;
    std::vector<rec::SlotValue> changes;
    const std::int32_t none[rec::kMaxEventWords] = {};
    call(CallId::Load, none);
    if (parsed.scenario->autoStart) {
        call(CallId::SetVehicleSpec, none);
        call(CallId::Initialize, none);
    }
    // Each pass over the scenario starts its clock at the last frame time of the pass before: if
    // that was 1000, a frame at 16 in the next pass gets 1016.
    std::int32_t offset = 0, lastTime = 0;
    while (frames < wanted) {
        for (const host::Action& a : parsed.scenario->actions) {
            // Also keeps the scenario's calls that follow the last wanted frame from being made.
            if (frames == wanted) break;
            if (const auto* c = std::get_if<host::CallAction>(&a.what)) {
                // A beacon's value is its record's fourth word.
                const std::int32_t words[rec::kMaxEventWords] = {
                    c->a, c->call == CallId::SetBeaconData ? 0 : c->b, 0, c->b};
                call(c->call, words);
                continue;
            }
            const auto& f = std::get<host::FrameAction>(a.what);
            // The last frame action may be cut short: with 100 frames wanted and 80 per pass, the
            // second pass makes 20.
            for (std::size_t k = 0; k < f.count && frames < wanted; ++k) {
                VehicleState state{};
                state.speed = f.speed(k);
                state.time = offset + static_cast<std::int32_t>(f.time(k));
                lastTime = state.time;
                // The plugin writes into panel and sound in place, so the old values have to be
                // copied before Elapse to find what changed.
                panelBefore = panel;
                soundBefore = sound;
                const Handles handles = api.Elapse(state, panel.data(), sound.data());
                changes.clear();
                // Only changed slots are recorded: panel slot 5 going from 0 to 1 gives {5, 0, 1}.
                // The middle field is 0 for panel and 1 for sound.
                for (std::size_t s = 0; s < panel.size(); ++s)
                    if (panel[s] != panelBefore[s])
                        changes.push_back({static_cast<std::uint16_t>(s), 0, panel[s]});
                for (std::size_t s = 0; s < sound.size(); ++s)
                    if (sound[s] != soundBefore[s])
                        changes.push_back({static_cast<std::uint16_t>(s), 1, sound[s]});
                enc.frame(events, rec::FrameInput{state, handles, nullptr, 0, changes.data(),
                                                  changes.size()});
                ++frames;
                // With 150 frames, two blocks of 60 are closed here and the remaining 30 after
                // Dispose.
                if (++inBlock == kBlockFrames) closeBlock();
            }
        }
        offset = lastTime;
    }
    // Dispose comes before the last closeBlock() so that it lands in an events block, and before
    // the end payload so that it is in the count of calls.
    call(CallId::Dispose, none);
    closeBlock();
    bytes.clear();
    const auto end = rec::endPayload(rec::EndReason::disposed, frames, calls, "Dispose");
    rec::appendBlock(bytes, rec::BlockType::end, end.data(), end.size());
    write(out, bytes);
    // A failed open or write leaves the stream in a failed state, so this one check covers them
    // all. It follows close() because the last buffered bytes are flushed there and can fail too.
    out.close();
    if (!out) {
        std::cerr << "cannot write " << argv[4] << "\n";
        return 2;
    }
    std::cout << frames << " frames and " << calls << " calls written to " << argv[4] << "\n";
    return 0;
}
