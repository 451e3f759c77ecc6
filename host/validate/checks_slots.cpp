// The checks of what a plugin writes into the host's arrays: only the
// documented slots, only while Elapse runs, only sound commands, and no sound
// looping at a quiet start.
#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "host/model/slots.h"
#include "host/validate/checks.h"
#include "host/validate/harness.h"
#include "ini/encoding.h"
#include "ini/ini.h"
#include "po/messages.h"
#include "settings/keys.h"

namespace host::checks {

// Finds writes by what has replaced kCanary: after each frame scan looks at every entry of both
// arrays, guard included, and an entry that no longer holds it has been written. Documented slots
// are only noted for the report, and the others become faults, named once each however often they
// are written.
CheckResult documentedSlots(const CheckContext& c) {
    Fresh f(c);
    start(f);
    Arrays a;
    Workload w(c.seed);
    const std::int64_t frames = std::min<std::int64_t>(c.frames, 200000);
    std::vector<bool> panelOk(kBigArray, false), soundOk(kBigArray, false);
    for (const SlotInfo& s : documentedSlots(Array::panel))
        panelOk[static_cast<std::size_t>(s.slot)] = true;
    for (const SlotInfo& s : documentedSlots(Array::sound))
        soundOk[static_cast<std::size_t>(s.slot)] = true;
    CheckResult out;
    std::vector<std::string> seen;
    // Every slot written over the run, documented or not, for the report.
    std::vector<bool> panelWritten(kBigArray, false), soundWritten(kBigArray, false);
    bool past = false;
    auto scan = [&](const char* name, std::array<std::int32_t, kGuard + kBigArray>& arr,
                    const std::vector<bool>& ok, std::vector<bool>& written, std::int64_t frame) {
        // Entry i stands for slot i - kGuard, so the first kGuard entries are negative slots, in
        // front of the array. They can't be documented and are left out of `written`, which has no
        // index for them.
        for (int i = 0; i < kGuard + kBigArray; ++i) {
            const int slot = i - kGuard;
            if (arr[static_cast<std::size_t>(i)] == kCanary) continue;
            if (slot >= 0) written[static_cast<std::size_t>(slot)] = true;
            if (slot >= 0 && ok[static_cast<std::size_t>(slot)]) continue;
            // The name's first letter tells the two arrays apart here, so scan must be called with
            // names of which only the panel's starts with p.
            const bool beyond = pastLeast(name[0] == 'p', slot);
            past = past || beyond;
            const std::string where =
                beyond ? messages::trf("%s (past the array)", slotName(name, slot))
                       : slotName(name, slot);
            // Distinct slots are all kept in `seen`, but these lines stop at ten: twelve
            // undocumented slots give ten lines here and eight names, then an ellipsis, in the
            // message.
            if (std::find(seen.begin(), seen.end(), where) == seen.end()) {
                seen.push_back(where);
                if (out.details.size() < 10) {
                    out.details.push_back(messages::trf("wrote %s = %d in frame %d (time %d ms)",
                                                        where, arr[static_cast<std::size_t>(i)],
                                                        frame, w.time()));
                }
            }
            // With the canary back, a later scan sees this entry again only if the plugin writes
            // it again. Documented slots skip this line and keep the plugin's value from frame to
            // frame.
            arr[static_cast<std::size_t>(i)] = kCanary;
        }
    };
    for (std::int64_t i = 0; i < frames; ++i) {
        w.step(*f.plugin, a.panelSlots(), a.soundSlots());
        scan("panel", a.panel, panelOk, panelWritten, i);
        scan("sound", a.sound, soundOk, soundWritten, i);
    }
    auto listed = [](const std::vector<bool>& written) {
        std::vector<int> slots;
        for (std::size_t s = 0; s < written.size(); ++s) {
            if (written[s]) slots.push_back(static_cast<int>(s));
        }
        return slotRanges(slots);
    };
    // What an author compares between two plugins that share a vehicle.
    const std::string report = messages::trf("slots written: panel %s; sound %s",
                                             listed(panelWritten), listed(soundWritten));
    if (seen.empty())
        return passed(messages::trf("%d frames wrote only documented slots; %s", frames, report));
    // Added after the scan, so the summary of written slots is there even when the ten lines are
    // used up.
    out.details.push_back(report);
    std::string list;
    for (std::size_t i = 0; i < seen.size() && i < 8; ++i) list += (i ? ", " : "") + seen[i];
    if (seen.size() > 8) list += ", ...";
    out.status = Status::failed;
    out.message = messages::trf("wrote undocumented slots: %s", list);
    if (past)
        out.details.push_back(messages::trf(
            "past the array: beyond the least arrays the interface promises (panel 0-%d, sound "
            "0-%d), which a host that gives no more lacks",
            slot::kMinPanelSize - 1, slot::kMinSoundSize - 1));
    return out;
}

namespace {

// A settings file that moves every panel and sound meaning to a slot none
// of them uses by default, within the least arrays, and writes one of them
// nowhere.
SlotMap movedSlots() {
    SlotMap m{};
    // The panel and the sound array are separate, so both can start at 100: entry 0 goes to slot
    // 100, entry 1 to 101 and so on.
    for (std::size_t i = 0; i < m.panel.size(); ++i)
        m.panel[i] = static_cast<std::int16_t>(100 + i);
    for (std::size_t i = 0; i < m.sound.size(); ++i)
        m.sound[i] = static_cast<std::int16_t>(100 + i);
    m.panel.back() = slotmap::kOff;
    return m;
}
// The sound meanings take slots 100 to 99 plus their number; this stops the build if that range
// reaches kOpenLeft or if kStopCue is 100 or more.
static_assert(100 + slot::kSound.size() <= slot::kOpenLeft && 100 > slot::kStopCue);

// Entry i of the map belongs to entry i of slot::kPanel or slot::kSound, which supplies the key,
// so the tables and the map must keep one order.
std::string settingsText(const SlotMap& m) {
    std::string text = "[" + std::string(slotmap::kPanelSection) + "]\n";
    for (std::size_t i = 0; i < m.panel.size(); ++i)
        text += std::string(slot::kPanel[i].key) + "=" + std::to_string(m.panel[i]) + "\n";
    text += "[" + std::string(slotmap::kSoundSection) + "]\n";
    for (std::size_t i = 0; i < m.sound.size(); ++i)
        text += std::string(slot::kSound[i].key) + "=" + std::to_string(m.sound[i]) + "\n";
    return text;
}

// Whether the plugin keeps a settings file of this interface's keys: it
// writes one beside itself when it finds none.
bool readsSlotSettings(const Fresh& f) {
    // A file that is not there reads as empty text, so the first key of kSettingKeys is not found
    // and the answer is no. That one key stands for the whole set.
    std::ifstream in(f.sandbox.pluginSettings(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const SettingKey& first = kSettingKeys.front();
    return ini::find(ini::decode(text), first.section, first.name).has_value();
}

}  // namespace

namespace {

// The drive again, with `text` as the plugin's own file: each meaning's value
// where `at` puts it must be the one it had at its default slot (`was`, per
// frame); every other slot keeps its canary. The faults found, the first few
// of each kind in `out`'s details; it stops at ten.
int driveWith(const CheckContext& c, const std::string& text, const SlotMap& at,
              const std::vector<std::int32_t>& was, std::int64_t frames, CheckResult& out) {
    // `was` is one flat list with this many values per frame, panel meanings first and then sound,
    // so meaning k of frame i is at i * meanings + k. With 40 meanings, frame 2 would start at
    // index 80. The comparison holds only if this drive repeats the recorded one, hence the same
    // c.seed, and if `was` covers at least `frames` frames.
    const std::size_t meanings = slot::kPanel.size() + slot::kSound.size();
    Fresh away(c, text);
    start(away);
    Arrays b;
    Workload w(c.seed);
    std::array<bool, kBigArray> panelMine{}, soundMine{};
    // kOff is no slot and must not be used as an index. A meaning switched off thus owns no slot,
    // and a write to its default slot counts as stray unless another meaning was given that slot.
    for (const std::int16_t s : at.panel)
        if (s != slotmap::kOff) panelMine[static_cast<std::size_t>(s)] = true;
    for (const std::int16_t s : at.sound)
        if (s != slotmap::kOff) soundMine[static_cast<std::size_t>(s)] = true;
    int faults = 0;
    std::array<int, 2> shown{};  // of values differing, of stray writes: the first few of each
    auto fault = [&](bool stray, std::int64_t frame, const std::string& text) {
        ++faults;
        // Five lines for each kind, so that many differing values can't crowd the stray writes out
        // of the details. The return value still counts every fault.
        if (++shown[stray ? 1 : 0] <= 5)
            out.details.push_back(messages::trf("frame %d: %s", frame, text));
    };
    // The limit is tested between frames only, so a frame with many faults can end the drive above
    // ten; that is why the caller says "at least" from ten on.
    for (std::int64_t i = 0; i < frames && faults < 10; ++i) {
        w.step(*away.plugin, b.panelSlots(), b.soundSlots());
        std::size_t m = static_cast<std::size_t>(i) * meanings;
        for (const Array array : {Array::panel, Array::sound}) {
            const bool panel = array == Array::panel;
            const std::span<const SlotInfo> table = documentedSlots(array);
            const std::int32_t* now = panel ? b.panelSlots() : b.soundSlots();
            const std::span<const std::int16_t> to = panel
                                                         ? std::span<const std::int16_t>(at.panel)
                                                         : std::span<const std::int16_t>(at.sound);
            for (std::size_t k = 0; k < table.size(); ++k, ++m) {
                // A meaning written in neither drive holds kCanary in both and so compares equal.
                // Neither drive resets the meanings' slots, so a value written once stays to be
                // compared in later frames too. The loop header moves m on even after continue,
                // which keeps it in step with `was`.
                if (to[k] == slotmap::kOff || now[to[k]] == was[m]) continue;
                const std::string value = now[to[k]] == kCanary
                                              ? messages::tr("not written")
                                              : messages::trf("is %d", now[to[k]]);
                const bool home = to[k] == table[k].slot;
                fault(false, i,
                      home ? messages::trf("%s %s at its default slot %d, %d without the file",
                                           shownMeaning(table[k]), value, to[k], was[m])
                           : messages::trf("%s %s at its moved slot %d, %d at its default %d",
                                           shownMeaning(table[k]), value, to[k], was[m],
                                           table[k].slot));
            }
            const auto& mine = panel ? panelMine : soundMine;
            auto& arr = panel ? b.panel : b.sound;
            for (int k = 0; k < kGuard + kBigArray; ++k) {
                const int s = k - kGuard;
                std::int32_t& v = arr[static_cast<std::size_t>(k)];
                // Negative slots fail the s >= 0 test and so are never owned: a changed entry in
                // the guard in front of the array is always a fault.
                if (v == kCanary || (s >= 0 && mine[static_cast<std::size_t>(s)])) continue;
                const std::string where = slotName(panel ? "panel" : "sound", s);
                fault(true, i,
                      pastLeast(panel, s)
                          ? messages::trf("wrote %s = %d, past the least array the interface "
                                          "promises, which the settings declare no larger",
                                          where, v)
                          : messages::trf("wrote %s = %d, which the settings give no meaning",
                                          where, v));
                // Otherwise one stray write would count again in each later frame and soon reach
                // the limit of ten.
                v = kCanary;
            }
        }
    }
    return faults;
}

// A file that asks for the first slot past each least array, declaring no
// larger ones: every meaning must stay on its default slot.
std::string pastTheArraysText() {
    // Slots count from 0, so the least size is itself the first slot past the array. One panel key
    // and one sound key are enough to try both arrays.
    return "[" + std::string(slotmap::kPanelSection) + "]\n" +
           std::string(slot::kPanel.front().key) + "=" + std::to_string(slot::kMinPanelSize) +
           "\n[" + std::string(slotmap::kSoundSection) + "]\n" +
           std::string(slot::kSound.back().key) + "=" + std::to_string(slot::kMinSoundSize) + "\n";
}

}  // namespace

CheckResult settingsSlots(const CheckContext& c) {
    // The cap bounds the memory for `was`: at 100000 frames each meaning takes 400000 bytes.
    const std::int64_t frames = std::min<std::int64_t>(c.frames, 100000);
    // The drive with the default slots first, each meaning's value per frame.
    std::vector<std::int32_t> was;
    was.reserve(static_cast<std::size_t>(frames) * (slot::kPanel.size() + slot::kSound.size()));
    {
        Fresh home(c);
        start(home);
        Arrays a;
        Workload w(c.seed);
        for (std::int64_t i = 0; i < frames; ++i) {
            w.step(*home.plugin, a);
            // driveWith reads these values back in the same order, panel before sound, and through
            // documentedSlots, whose order must match these tables.
            for (const SlotInfo& s : slot::kPanel) was.push_back(a.panelSlots()[s.slot]);
            for (const SlotInfo& s : slot::kSound) was.push_back(a.soundSlots()[s.slot]);
        }
        // Asked after the drive: a plugin may write its file on its first frame.
        if (!readsSlotSettings(home))
            return passed(
                messages::tr("the plugin keeps no settings file of this interface's keys: its "
                             "slots are not chosen there"));
    }
    // The same drive with every meaning moved, then with two asked past the
    // arrays, which must stay home.
    CheckResult out;
    // Both drives share `out`, but a fault in the first returns at once, so the second starts with
    // no details of the earlier one.
    const SlotMap moved = movedSlots();
    int faults = driveWith(c, settingsText(moved), moved, was, frames, out);
    if (faults > 0) {
        out.status = Status::failed;
        out.message = faults >= 10
                          ? messages::trf(
                                "with moved slots in its settings file the plugin wrote at "
                                "least %d values elsewhere or differently",
                                faults)
                          : messages::trf(
                                "with moved slots in its settings file the plugin wrote "
                                "%d values elsewhere or differently",
                                faults);
        return out;
    }
    const std::string past = pastTheArraysText();
    // The expected map is the default one, so the values must equal `was` slot for slot.
    faults = driveWith(c, past, slotmap::defaultSlotMap(), was, frames, out);
    if (faults > 0) {
        std::string asked = past;
        // Puts the file on one line for the message; the newline at its end becomes a space, which
        // the substr below cuts off.
        for (char& ch : asked) ch = ch == '\n' ? ' ' : ch;
        out.status = Status::failed;
        asked = asked.substr(0, asked.size() - 1);
        out.message = faults >= 10
                          ? messages::trf(
                                "with a settings file that asks for slots past the least arrays "
                                "(%s) and declares no larger ones, the plugin wrote at least %d "
                                "values elsewhere or differently",
                                asked, faults)
                          : messages::trf(
                                "with a settings file that asks for slots past the least arrays "
                                "(%s) and declares no larger ones, the plugin wrote %d values "
                                "elsewhere or differently",
                                asked, faults);
        return out;
    }
    return passed(messages::trf(
        "%d frames with every slot moved and %s=-1: the same values at the moved slots, no other "
        "slot written; with %s=%d and %s=%d, past the arrays: every meaning at home",
        frames, slot::kPanel.back().key, slot::kPanel.front().key, slot::kMinPanelSize,
        slot::kSound.back().key, slot::kMinSoundSize));
}

// Splits the step into events and frame so that the arrays can be compared around the events
// alone. They are handed to frame only, so a change during events comes through a pointer from an
// earlier Elapse.
CheckResult arraysOnlyInElapse(const CheckContext& c) {
    Fresh f(c);
    start(f);
    Arrays a;
    Workload w(c.seed);
    const std::int64_t frames = std::min<std::int64_t>(c.frames, 200000);
    for (std::int64_t i = 0; i < frames; ++i) {
        const Arrays before = a;
        w.events(*f.plugin);
        if (a.panel == before.panel && a.sound == before.sound) {
            w.frame(*f.plugin, a);
            continue;
        }
        for (int k = 0; k < kGuard + kBigArray; ++k) {
            const auto at = static_cast<std::size_t>(k);
            if (a.panel[at] != before.panel[at] || a.sound[at] != before.sound[at]) {
                // If both arrays differ at the same index, the panel is the one reported.
                const bool panel = a.panel[at] != before.panel[at];
                const std::string where = slotName(panel ? "panel" : "sound", k - kGuard);
                return failed(
                    panel ? messages::trf("the panel array changed between frames (%s before "
                                          "frame %d): the plugin kept a pointer to it past Elapse",
                                          where, i)
                          : messages::trf("the sound array changed between frames (%s before "
                                          "frame %d): the plugin kept a pointer to it past Elapse",
                                          where, i));
            }
        }
        w.frame(*f.plugin, a);
    }
    return passed(messages::trf("%d frames: the arrays change only while Elapse runs", frames));
}

namespace {
// "1 (play-once), 0 (play-looped), -10000 (stop) or 2 (keep)", from the
// interface's own list of commands.
std::string commandValues() {
    std::string text;
    for (std::size_t i = 0; i < sound::kCommands.size(); ++i) {
        if (i > 0) text += i + 1 == sound::kCommands.size() ? messages::tr(" or ") : ", ";
        text += std::to_string(sound::kCommands[i].value) + " (" +
                std::string(sound::kCommands[i].word) + ")";
    }
    return text;
}
}  // namespace

CheckResult soundCommands(const CheckContext& c) {
    Fresh f(c);
    start(f);
    Arrays a;
    Workload w(c.seed);
    const std::int64_t frames = std::min<std::int64_t>(c.frames, 200000);
    CheckResult out;
    int bad = 0;
    for (std::int64_t i = 0; i < frames; ++i) {
        w.step(*f.plugin, a);
        for (const SlotInfo& s : documentedSlots(Array::sound)) {
            std::int32_t& v = a.soundSlots()[s.slot];
            if (v == kCanary || sound::isCommand(v)) continue;
            // Every bad value counts, but only ten are described. Putting kCanary back makes a
            // value that is written once count once, not in each later frame.
            if (++bad <= 10) {
                out.details.push_back(
                    messages::trf("sound %d (%s) = %d in frame %d", s.slot, shownMeaning(s), v, i));
            }
            v = kCanary;
        }
    }
    if (bad == 0)
        return passed(messages::trf("%d frames: every sound value is %s", frames, commandValues()));
    out.status = Status::failed;
    out.message = messages::trf("%d sound values that are not %s", bad, commandValues());
    return out;
}

// Looks at what the slots hold after two frames at 0 and 16 ms with speed 0 and no events, so a
// loop started in the first and stopped in the second is not reported. The result is a warning,
// not a failure.
CheckResult quietStart(const CheckContext& c) {
    Fresh f(c);
    start(f);
    Arrays a;
    elapseOn(*f.plugin, 0, 0, a);
    elapseOn(*f.plugin, 16, 0, a);
    std::vector<std::string> looping;
    for (const SlotInfo& s : documentedSlots(Array::sound)) {
        if (a.soundSlots()[s.slot] == sound::kLoop) looping.push_back(std::to_string(s.slot));
    }
    if (looping.empty())
        return passed(messages::tr("the first frames of a standing train start no sound looping"));
    std::string list;
    for (const std::string& s : looping) list += (list.empty() ? "" : ", ") + s;
    return {Status::warning,
            messages::trf("the first frames, before any event, start looping sounds %s", list),
            {}};
}

}  // namespace host::checks
