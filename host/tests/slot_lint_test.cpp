// The lint of the [Panel] and [Sound] sections, and of slots shared with
// slots the vehicle already uses.
#include <gtest/gtest.h>

#include <string>

#include "host/lint/lint.h"
#include "host/lint/slot_overlap.h"

namespace host {
namespace {

using S = LintFinding::Severity;

// One finding a test looks for. The message need only be a part of the real one, while severity
// and line must match exactly.
struct Expected {
    S severity;
    int line;
    const char* message;
};

// Tells whether a finding matches, and passes over the others. A test that must rule out extra
// findings has to check the count or emptiness as well.
bool has(const std::vector<LintFinding>& findings, const Expected& e) {
    for (const LintFinding& f : findings) {
        if (f.severity == e.severity && f.line == e.line &&
            f.message.find(e.message) != std::string::npos)
            return true;
    }
    return false;
}

// Writes the findings one to a line for failure output, with "(none)" for an empty list so that
// the output is not blank.
std::string listed(const std::vector<LintFinding>& findings) {
    std::string out;
    for (const LintFinding& f : findings)
        out += std::to_string(f.line) + ": " + severityName(f.severity) + ": " + f.message + "\n";
    return out.empty() ? "(none)\n" : out;
}

TEST(SlotLint, FindingsOnTheLineTheyConcern) {
    // Each row names one finding its text must give; further ones are allowed, which is why the
    // DoorsShut and Moving clash takes two rows. In that clash both ask for slot 100, so DoorsShut
    // goes to 20 and Moving to 238. The last row carries this on: LeftReleased asked for 238, and
    // the returning Moving takes it.
    const struct {
        const char* text;
        Expected expected;
    } cases[] = {
        {"[Panel]\nDoorShut=100\n",
         {S::error, 2,
          "unknown key \"DoorShut\" in [Panel]: the "
          "plugin ignores it; did you mean \"DoorsShut\"?"}},
        {"[Panel]\nDepart=5\n", {S::error, 2, "Depart belongs in [Sound]"}},
        {"[Sound]\nclosetime=5\n", {S::error, 2, "closetime belongs in [DATA]"}},
        {"[Sounds]\n", {S::error, 1, "[Panel] and [Sound]; did you mean [Sound]?"}},
        {"[Panel]\nMoving=256\n",
         {S::error, 2,
          "Moving = 256 is out of range (a slot is 0 to 255, or -1 for none): the plugin writes "
          "it to its default slot 238"}},
        {"[Sound]\nStop=-5\n", {S::error, 2, "Stop = -5 is out of range"}},
        // Leading zeros count for nothing: the number they lead is judged.
        {"[Panel]\nMoving=0256\n", {S::error, 2, "Moving = 0256 is out of range"}},
        {"[Panel]\nDoorsShut=0239\n",
         {S::error, 2, "DoorsShut = 239 is past the panel array (slots 0 to 238)"}},
        {"[Panel]\nDoorsShut=abc\n",
         {S::error, 2,
          "DoorsShut = \"abc\" is not a slot number: the plugin writes it to its "
          "default slot 20"}},
        {"[Panel]\nDoorsShut=100 ; lamp\n",
         {S::error, 2,
          "is not a slot number: the plugin writes it to its default slot 20 (the "
          "plugin reads everything after '='"}},
        {"[Sound]\nDepart=\n",
         {S::warning, 2, "Depart is empty: the plugin writes it to its default slot 95"}},
        {"[Panel]\nDoorsShut=100\nDoorsShut=101\n",
         {S::warning, 3, "duplicate DoorsShut (first on line 2): only the first is read"}},
        // Two meanings on one slot: each that moved says where it goes instead.
        {"[Panel]\nDoorsShut=100\nMoving=100\n",
         {S::warning, 2,
          "DoorsShut = 100: Moving takes slot 100 too, so the plugin writes "
          "DoorsShut to its default slot 20"}},
        {"[Panel]\nDoorsShut=100\nMoving=100\n",
         {S::warning, 3, "Moving = 100: DoorsShut takes slot 100 too"}},
        {"[Sound]\nSwitch=95\n",
         {S::warning, 2,
          "Switch = 95: Depart takes slot 95 too, so the plugin writes Switch to "
          "its default slot 156"}},
        // Past the least arrays: refused, and what to declare for a larger host.
        {"[Panel]\nDoorsShut=239\n",
         {S::error, 2,
          "DoorsShut = 239 is past the panel array (slots 0 to 238): the plugin writes it to "
          "its default slot 20; every host gives at least 239 slots; for a host known to give "
          "more, declare it with Slots=N in [Panel] (up to 256)"}},
        {"[Sound]\nDelayed=161\n",
         {S::error, 2,
          "Delayed = 161 is past the sound array (slots 0 to 160): the plugin writes it to its "
          "default slot 160"}},
        {"[Panel]\nSlots=240\nDoorsShut=240\n",
         {S::error, 3,
          "DoorsShut = 240 is past the panel array (slots 0 to 239): the plugin writes it to "
          "its default slot 20; [Panel] Slots = 240 declares no more"}},
        {"[Panel]\nSlots=256\n",
         {S::note, 2,
          "[Panel] Slots = 256 declares that the host's panel array holds 256 slots: a host "
          "with fewer makes the simulator crash when a meaning is on a slot from 239 up"}},
        {"[Sound]\nSlots=257\n",
         {S::error, 2,
          "[Sound] Slots = \"257\" is not an array size (a whole number from 161, the least "
          "every host gives, to 256): the plugin takes the sound array to hold the least every "
          "host gives, 161 slots (0 to 160)"}},
        {"[Panel]\nSlots=238\n", {S::error, 2, "[Panel] Slots = \"238\" is not an array size"}},
        {"[Panel]\nSlots=256 ; big\n",
         {S::error, 2, "is not an array size (a whole number from 239"}},
        {"[Sound]\nSlots=\n", {S::warning, 2, "[Sound] Slots is empty: the plugin takes"}},
        {"[Panel]\nSlots=240\nslots=256\n",
         {S::warning, 3, "duplicate [Panel] Slots (first on line 2): only the first is read"}},
        {"[Panel]\nSlot=256\n", {S::error, 2, "did you mean \"Slots\"?"}},
        // Sent home, Moving takes back the slot LeftReleased asked for.
        {"[Panel]\nDoorsShut=100\nMoving=100\nLeftReleased=238\n",
         {S::warning, 4, "LeftReleased = 238: Moving takes slot 238 too"}},
    };
    for (const auto& c : cases) {
        const auto findings = lintSettings(c.text);
        EXPECT_TRUE(has(findings, c.expected))
            << c.text << "expected: " << c.expected.message << "\ngot:\n"
            << listed(findings);
    }
}

// Moves, swaps, a slot another meaning has left, and -1 are all as meant.
TEST(SlotLint, AValidMappingHasNoFinding) {
    // DoorsShut moves to 201, which frees its default 20 for LeftReleased, and Moving=-1 frees 238
    // for RightReleased. The lower-case [sound] and depart, the leading zeros in 0100 and the
    // quotes around 5 must pass without a remark too.
    const auto findings = lintSettings(
        "[Panel]\nDoorsShut=201\nLeftReleased=20\nMoving=-1\nRightReleased=238\n"
        "RightIndicator=0\nLeftIndicator=237\nDoorCarMode=0100\nLeftSwitch=0007\n"
        "[sound]\ndepart=96\nStop=97\nDelayed=\"5\"\n");
    // Empty means no notes or warnings either, not just no errors.
    EXPECT_TRUE(findings.empty()) << listed(findings);
    // Single quotes are taken off as well as double ones. at() throws when the key is missing, so
    // a lost key also fails the test.
    EXPECT_EQ(lintedValues("[Sound]\nDelayed = '5'\n").at("Delayed"), "5");
}

// A declaration counts wherever in its section it stands, and for its own
// array only: slots below it are clean, and only its note says what it risks.
TEST(SlotLint, ADeclaredSizeLetsSlotsBelowIt) {
    // The slots sit just past the least arrays, panel 239 and sound 161, and each Slots line comes
    // after the slots that depend on it, so a lint that judged line by line would refuse them.
    const std::string file =
        "[Panel]\nDoorsShut=239\nMoving=255\nSlots=256\n[Sound]\nDelayed=161\nSlots=162\n";
    const auto findings = lintSettings(file);
    // Exactly two findings, the notes checked next, so none of the three raised slots is
    // complained of.
    ASSERT_EQ(findings.size(), 2u) << listed(findings);
    EXPECT_TRUE(has(findings, {S::note, 4, "[Panel] Slots = 256 declares"})) << listed(findings);
    EXPECT_TRUE(has(findings, {S::note, 7, "[Sound] Slots = 162 declares"})) << listed(findings);
    // The map built from the same text must agree with the lint: the declared sizes are taken over
    // and the slots stay where they were asked for. DoorsShut is the first panel entry and Delayed
    // the last sound entry, so a change in the order of those tables would break the two checks on
    // front() and back().
    const slotmap::SlotMap map = slotMapOf(lintedValues(file));
    EXPECT_EQ(map.panelSize, 256);
    EXPECT_EQ(map.soundSize, 162);
    EXPECT_EQ(map.panel.front(), 239);
    EXPECT_EQ(map.sound.back(), 161);
    // The least is the least: declaring it is no note.
    EXPECT_TRUE(lintSettings("[Panel]\nSlots=239\n[Sound]\nSlots=161\n").empty());
    // Without the declaration both are errors; Panel's does not reach Sound.
    const auto undeclared = lintSettings("[Panel]\nSlots=256\n[Sound]\nDelayed=161\n");
    EXPECT_TRUE(has(undeclared, {S::error, 4, "Delayed = 161 is past the sound array"}))
        << listed(undeclared);
}

TEST(SlotLint, OverlapsWithTheVehiclesSlots) {
    const std::string file = "[Panel]\nLeftReleased=30\nMoving=-1\n[Sound]\nSwitch=5\n";
    UsedSlots used;
    // An empty optional means the list was accepted. Ranges include both ends: slot 30 comes from
    // 30-40 and slot 5 from 1-5, and the findings below rely on both.
    ASSERT_EQ(addSlotList("panel:20,30-40,238,sound:1-5", used), std::nullopt);
    const auto findings = slotOverlaps(file, used);
    // The list also holds 238, Moving's default, but the file sets Moving to -1, so it gives no
    // fourth finding.
    EXPECT_EQ(findings.size(), 3u) << listed(findings);
    for (const Expected& e : {
             Expected{S::warning, 0,
                      "DoorsShut is on panel slot 20 (by default), which the "
                      "vehicle (--slots) writes too"},
             Expected{S::warning, 2, "LeftReleased is on panel slot 30, which the vehicle"},
             Expected{S::warning, 5, "Switch is on sound slot 5, which the vehicle"},
         })
        EXPECT_TRUE(has(findings, e)) << e.message << "\ngot:\n" << listed(findings);

    // Another settings file's mapping: only the slots both write.
    UsedSlots other;
    // The other file moves DoorsShut from 20 to 30 and turns Depart off, so its defaults 20 and 95
    // must not be counted as taken.
    addSlotsOf("[Panel]\nDoorsShut=30\n[Sound]\nDepart=-1\n", "rear.ini", other);
    EXPECT_EQ(other.panel.count(20), 0u);
    EXPECT_EQ(other.sound.count(95), 0u);
    // LeftReleased on 30 now meets the other file's DoorsShut, and the finding names both that
    // file and that meaning. This file's own DoorsShut stays on 20, which the other has left.
    const auto against = slotOverlaps(file, other);
    EXPECT_TRUE(has(against, {S::warning, 2,
                              "LeftReleased is on panel slot 30, which rear.ini's "
                              "DoorsShut writes too"}))
        << listed(against);
    EXPECT_FALSE(has(against, {S::warning, 0, "DoorsShut is on panel slot 20"})) << listed(against);

    // Which slots are taken depends on whose file it is: a doorctl settings
    // file's plugin writes its defaults too, another plugin's file only what
    // it names; either way the lint says which it took.
    const struct {
        // In the first row 30 and 031 take two panel slots, -1 takes none and Horn takes one sound
        // slot, hence the 3 in the text. Lamp=30 stands outside [Panel] and [Sound], so it takes
        // nothing. The single key closetime is enough to make a file doorctl's and bring in all
        // the defaults, and Depart=-1 then takes one sound slot away.
        const char* text;
        std::size_t panel, sound;  // slots taken
        std::string says;
    } whose[] = {
        {"[Main]\nSpeed=3\n[Panel]\nSpeedometer=30\nNeedle=031\nOff=-1\n[sound]\nHorn=40\n", 2, 1,
         "--against rear.ini: not a doorctl settings file (no key of doorctl's): only the slots "
         "its [Panel] and [Sound] keys name (3)"},
        {"[Main]\nLamp=30\n", 0, 0, "keys name (0)"},
        {"[DATA]\nclosetime=3000\n", slot::kPanel.size(), slot::kSound.size(),
         "--against rear.ini: a doorctl settings file: every slot its mapping writes, its "
         "defaults too (" +
             std::to_string(slot::kPanel.size() + slot::kSound.size()) + ")"},
        {"[Panel]\nDoorsShut=30\n[Sound]\nDepart=-1\n", slot::kPanel.size(),
         slot::kSound.size() - 1, "a doorctl settings file"},
    };
    for (const auto& w : whose) {
        // A fresh set for each file, hiding the one above: addSlotsOf adds to what it is given, so
        // a shared set would mix the counts.
        UsedSlots used;
        const std::string says = addSlotsOf(w.text, "rear.ini", used);
        EXPECT_EQ(used.panel.size(), w.panel) << w.text;
        EXPECT_EQ(used.sound.size(), w.sound) << w.text;
        EXPECT_NE(says.find(w.says), std::string::npos) << says;
    }
}

TEST(SlotLint, SlotListsThatAreNotLists) {
    // In turn: no array name, an empty list, an empty item, a range that runs backwards, a slot
    // past 255, a negative slot, a range without an end, and an array that does not exist.
    for (const char* list : {"20", "panel:", "panel:20,,21", "panel:40-30", "sound:256", "panel:-1",
                             "panel:20-", "lamps:20"}) {
        UsedSlots used;
        // A refused list gives back a value, where an accepted one gives nullopt.
        EXPECT_NE(addSlotList(list, used), std::nullopt) << list;
    }
}

}  // namespace
}  // namespace host
