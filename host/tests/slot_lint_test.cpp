// The lint of the [Panel] and [Sound] sections, and of slots shared with
// slots the vehicle already uses.
#include <gtest/gtest.h>

#include <string>

#include "host/lint/lint.h"
#include "host/lint/slot_overlap.h"

namespace host {
namespace {

using S = LintFinding::Severity;

struct Expected {
    S severity;
    int line;
    const char* message;
};

bool has(const std::vector<LintFinding>& findings, const Expected& e) {
    for (const LintFinding& f : findings) {
        if (f.severity == e.severity && f.line == e.line &&
            f.message.find(e.message) != std::string::npos)
            return true;
    }
    return false;
}

std::string listed(const std::vector<LintFinding>& findings) {
    std::string out;
    for (const LintFinding& f : findings)
        out += std::to_string(f.line) + ": " + severityName(f.severity) + ": " + f.message + "\n";
    return out.empty() ? "(none)\n" : out;
}

TEST(SlotLint, FindingsOnTheLineTheyConcern) {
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
    const auto findings = lintSettings(
        "[Panel]\nDoorsShut=201\nLeftReleased=20\nMoving=-1\nRightReleased=238\n"
        "RightIndicator=0\nLeftIndicator=255\n[sound]\ndepart=96\nStop=97\nDelayed=\"5\"\n");
    EXPECT_TRUE(findings.empty()) << listed(findings);
    EXPECT_EQ(lintedValues("[Sound]\nDelayed = '5'\n").at("Delayed"), "5");
}

TEST(SlotLint, OverlapsWithTheVehiclesSlots) {
    const std::string file = "[Panel]\nLeftReleased=30\nMoving=-1\n[Sound]\nSwitch=5\n";
    UsedSlots used;
    ASSERT_EQ(addSlotList("panel:20,30-40,238,sound:1-5", used), std::nullopt);
    const auto findings = slotOverlaps(file, used);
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
    addSlotsOf("[Panel]\nDoorsShut=30\n[Sound]\nDepart=-1\n", "rear.ini", other);
    EXPECT_EQ(other.panel.count(20), 0u);
    EXPECT_EQ(other.sound.count(95), 0u);
    const auto against = slotOverlaps(file, other);
    EXPECT_TRUE(has(against, {S::warning, 2,
                              "LeftReleased is on panel slot 30, which rear.ini's "
                              "DoorsShut writes too"}))
        << listed(against);
    EXPECT_FALSE(has(against, {S::warning, 0, "DoorsShut is on panel slot 20"})) << listed(against);
}

TEST(SlotLint, SlotListsThatAreNotLists) {
    for (const char* list : {"20", "panel:", "panel:20,,21", "panel:40-30", "sound:256", "panel:-1",
                             "panel:20-", "lamps:20"}) {
        UsedSlots used;
        EXPECT_NE(addSlotList(list, used), std::nullopt) << list;
    }
}

}  // namespace
}  // namespace host
