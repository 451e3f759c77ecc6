// Settings files that move or silence slots, and the slots the next frames
// write through the exported functions.
#include "settings/slot_map.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "controller_fixture.h"
#include "ini/profile_text.h"
#include "temp_dir.h"

namespace {

struct MappingCase {
    const char* name;
    std::string file;
    // Meanings whose slot differs from the default, by key; -1: written nowhere.
    std::map<std::string, int> panel;
    std::map<std::string, int> sound;
};

const MappingCase kListedCases[] = {
    {"no sections", "[DATA]\nclosetime=5000\n", {}, {}},
    {"lamps moved, the moving lamp off",
     "[Panel]\nDoorsShut=100\nRightReleased=101\nLeftReleased=102\nMoving=-1\n",
     {{"DoorsShut", 100}, {"RightReleased", 101}, {"LeftReleased", 102}, {"Moving", -1}},
     {}},
    {"sounds moved and one off",
     "[Sound]\nDepart=5\nSwitch=0\nReleasedMode0=-1\n",
     {},
     {{"Depart", 5}, {"Switch", 0}, {"ReleasedMode0", -1}}},
    {"two meanings swap slots",
     "[Panel]\nDoorsShut=201\nLeftReleased=20\n",
     {{"DoorsShut", 201}, {"LeftReleased", 20}},
     {}},
    {"two moved onto one slot: both stay",
     "[Panel]\nDoorsShut=100\nMoving=100\nLeftSwitch=7\n",
     {{"LeftSwitch", 7}},
     {}},
    {"moved onto a slot another meaning keeps",
     "[Sound]\nDepart=96\nSwitch=3\n",
     {},
     {{"Switch", 3}}},
    {"moved onto a slot its meaning has left",
     "[Sound]\nDepart=96\nStop=97\n",
     {},
     {{"Depart", 96}, {"Stop", 97}}},
    {"a collision sent home collides again",
     "[Panel]\nDoorsShut=100\nMoving=100\nLeftReleased=238\n",
     {},
     {}},
    {"off frees a default slot for another",
     "[Panel]\nMoving=-1\nDoorsShut=238\n",
     {{"Moving", -1}, {"DoorsShut", 238}},
     {}},
    {"out of range", "[Panel]\nDoorsShut=256\nMoving=-2\n[Sound]\nDepart=99999\n", {}, {}},
    {"not numbers",
     "[Panel]\nDoorsShut=abc\nMoving=12x\nLeftReleased=100 ; lamp\nRightReleased=\n"
     "[Sound]\nDepart=+5\nStop= 0x10\n",
     {},
     {}},
    {"a key given twice: the first counts",
     "[Panel]\nDoorsShut=100\nDoorsShut=101\n",
     {{"DoorsShut", 100}},
     {}},
    {"names in any letter case",
     "[panel]\nslots=256\ndoorsshut=255\n[SOUND]\nDELAYED=1\n",
     {{"DoorsShut", 255}},
     {{"Delayed", 1}}},
    // The least arrays the interface promises end at panel 238 and sound 160:
    // a slot past them stays home unless the file declares larger arrays.
    {"the least arrays' last slots",
     "[Panel]\nMoving=-1\nDoorsShut=238\n[Sound]\nDelayed=-1\nDepart=160\n",
     {{"Moving", -1}, {"DoorsShut", 238}},
     {{"Delayed", -1}, {"Depart", 160}}},
    {"past the least arrays, undeclared",
     "[Panel]\nDoorsShut=239\nMoving=255\n[Sound]\nDelayed=161\nDepart=200\n",
     {},
     {}},
    {"past the least arrays, declared",
     "[Panel]\nDoorsShut=239\nSlots=240\n[Sound]\nDelayed=161\nSlots=162\n",
     {{"DoorsShut", 239}},
     {{"Delayed", 161}}},
    {"past a declared size",
     "[Panel]\nSlots=240\nDoorsShut=240\n[Sound]\nSlots=256\nDelayed=255\n",
     {},
     {{"Delayed", 255}}},
    {"a declaration that is no size keeps the least",
     "[Panel]\nSlots=238\nDoorsShut=239\n[Sound]\nSlots=257\nDelayed=161\nDepart=x\n"
     "[Panel]\nSlots=256\n",
     {},
     {}},
    {"the declaration of one array is not the other's",
     "[Panel]\nSlots=256\n[Sound]\nDelayed=161\n",
     {},
     {}},
    {"keys of one section in the other are ignored",
     "[Sound]\nDoorsShut=100\n[Panel]\nDepart=5\n",
     {},
     {}},
};

// Every meaning of one array off: the section that says so, and the moves
// the test expects of it, from the table (a meaning added there is in them).
std::string everyMeaningOff(const char* section, const auto& table,
                            std::map<std::string, int>& moved) {
    std::string text = std::string("[") + section + "]\n";
    for (const slot::Info& i : table) {
        text += std::string(i.key) + "=-1\n";
        moved[std::string(i.key)] = slotmap::kOff;
    }
    return text;
}

std::vector<MappingCase> allCases() {
    std::vector<MappingCase> cases(std::begin(kListedCases), std::end(kListedCases));
    MappingCase lamps{"every lamp off, the sounds where they were", "", {}, {}};
    lamps.file = everyMeaningOff("Panel", slot::kPanel, lamps.panel);
    MappingCase all{"every meaning off: no slot written", "", {}, {}};
    all.file = everyMeaningOff("Panel", slot::kPanel, all.panel) +
               everyMeaningOff("Sound", slot::kSound, all.sound);
    cases.push_back(lamps);
    cases.push_back(all);
    return cases;
}

// The slots each meaning should end on.
std::set<int> expectedSlots(const auto& table, const std::map<std::string, int>& moved) {
    std::set<int> out;
    for (const slot::Info& i : table) {
        const auto it = moved.find(std::string(i.key));
        const int to = it == moved.end() ? i.slot : it->second;
        if (to != slotmap::kOff) out.insert(to);
    }
    return out;
}

int slotOf(const auto& table, const std::map<std::string, int>& moved, std::string_view key) {
    for (const slot::Info& i : table) {
        if (i.key != key) continue;
        const auto it = moved.find(std::string(i.key));
        return it == moved.end() ? i.slot : it->second;
    }
    return slotmap::kOff;
}

// Printed by name: gtest would otherwise dump the case's bytes, padding and all.
void PrintTo(const MappingCase& c, std::ostream* os) { *os << c.name; }

class SlotMapping : public ControllerTest, public ::testing::WithParamInterface<MappingCase> {
protected:
    TempDir dir;
};

TEST_P(SlotMapping, FramesWriteOnlyTheResolvedSlots) {
    const MappingCase& c = GetParam();
    const std::string path = dir.file("doorctl.ini");
    writeFile(path, c.file);
    ASSERT_TRUE(settings().tryLoad(path));

    startRun(1000);
    releaseLeft(2000);
    frame(2600);  // the blink lamp lit, the release sound looping

    const std::set<int> panelSlots = expectedSlots(slot::kPanel, c.panel);
    const std::set<int> soundSlots = expectedSlots(slot::kSound, c.sound);
    for (int i = 0; i < slot::kArraySize; ++i) {
        EXPECT_EQ(panel[i] != kCanary, panelSlots.count(i) == 1) << "panel slot " << i;
        EXPECT_EQ(sound[i] != kCanary, soundSlots.count(i) == 1) << "sound slot " << i;
    }
    // Each meaning's value lands on its own slot.
    const auto lamp = [&](const char* key, std::int32_t want) {
        const int s = slotOf(slot::kPanel, c.panel, key);
        if (s != slotmap::kOff) {
            EXPECT_EQ(panel[s], want) << key;
        }
    };
    const auto cue = [&](const char* key, std::int32_t want) {
        const int s = slotOf(slot::kSound, c.sound, key);
        if (s != slotmap::kOff) {
            EXPECT_EQ(sound[s], want) << key;
        }
    };
    lamp("LeftReleased", 1);
    lamp("RightReleased", 0);
    lamp("DoorsShut", 0);
    lamp("HostOpenBlink", 1);
    const bool mode1 = runState.doorCarMode == 1;
    cue("ReleasedMode0", mode1 ? sound::kStop : sound::kLoop);
    cue("ReleasedMode1", mode1 ? sound::kLoop : sound::kStop);

    // The departure cue fires on its own slot when the train moves.
    DoorClose();
    key("E");
    frame(3000);
    frame(20000, 30.0f);
    cue("Depart", sound::kPlayOnce);
    lamp("Moving", 1);
    lamp("DoorsShut", 1);
}

INSTANTIATE_TEST_SUITE_P(Files, SlotMapping, ::testing::ValuesIn(allCases()), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p != '\0'; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// A later load's file replaces the mapping; the defaults come back with setDefaults.
TEST_F(ControllerTest, AReloadOrTheDefaultsReplaceTheMapping) {
    TempDir dir;
    const std::string path = dir.file("doorctl.ini");
    writeFile(path, "[Panel]\nDoorsShut=100\n");
    settings().tryLoad(path);
    EXPECT_EQ(settings().slots.panel[0], 100);
    writeFile(path, "[Panel]\nDoorsShut=101\n");
    settings().tryLoad(path);
    EXPECT_EQ(settings().slots.panel[0], 101);
    settings().setDefaults();
    EXPECT_EQ(settings().slots, slotmap::defaultSlotMap());
    startRun(1000);
    EXPECT_EQ(panel[slot::kDoorsShut], 1);
    EXPECT_EQ(panel[100], kCanary);
    EXPECT_EQ(panel[101], kCanary);
}

TEST(SlotValue, OnlyDecimalSlotsAndMinusOne) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"0", 0},
        {"255", 255},
        {"020", 20},
        {"-1", slotmap::kOff},
        {"256", {}},
        {"-2", {}},
        {"-0", {}},
        {"+5", {}},
        {"", {}},
        {"5 ", {}},
        {" 5", {}},
        {"1e2", {}},
        {"0x10", {}},
        {"4294967316", {}},
        {"-01", {}},
        // Leading zeros count for nothing, within the longest text a key
        // gives; the number they lead is in range or not as it stands.
        {"0100", 100},
        {"0255", 255},
        {"000007", 7},
        {"0000", 0},
        {"0256", {}},
        {"00001000", {}},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(slotmap::slotValue(text, slot::kMaxArraySize), want) << text;
    const std::string longest = std::string(ini::kMaxText - 2, '0') + "42";
    EXPECT_EQ(slotmap::slotValue(longest, slot::kMaxArraySize), 42);
    EXPECT_EQ(slotmap::slotValue("0" + longest, slot::kMaxArraySize), std::nullopt);
    // Below the size in effect only.
    EXPECT_EQ(slotmap::slotValue("238", slot::kMinPanelSize), 238);
    EXPECT_EQ(slotmap::slotValue("239", slot::kMinPanelSize), std::nullopt);
    EXPECT_EQ(slotmap::slotValue("160", slot::kMinSoundSize), 160);
    EXPECT_EQ(slotmap::slotValue("161", slot::kMinSoundSize), std::nullopt);
    EXPECT_EQ(slotmap::slotValue("-1", 1), slotmap::kOff);
}

// A declared size from the section's least to the largest, digits only.
TEST(SlotValue, DeclaredSizesFromTheLeastToTheLargest) {
    const struct {
        std::string_view section;
        const char* text;
        std::optional<int> want;
    } cases[] = {
        {slotmap::kPanelSection, "239", 239}, {slotmap::kPanelSection, "238", {}},
        {slotmap::kPanelSection, "256", 256}, {slotmap::kPanelSection, "257", {}},
        {slotmap::kSoundSection, "161", 161}, {slotmap::kSoundSection, "160", {}},
        {slotmap::kSoundSection, "200", 200}, {slotmap::kSoundSection, "+200", {}},
        {slotmap::kSoundSection, "", {}},     {slotmap::kPanelSection, "0256", {}},
        {slotmap::kPanelSection, "-1", {}},   {slotmap::kPanelSection, "256 ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(slotmap::sizeValue(c.text, c.section), c.want) << c.section << " " << c.text;
}

// With arrays of exactly the least size and a guard after each, as a host
// that gives no more has them, a mapping past them writes nothing past them.
TEST_F(ControllerTest, NothingPastTheLeastArraysWithoutADeclaration) {
    TempDir dir;
    const std::string path = dir.file("doorctl.ini");
    writeFile(path, "[Panel]\nDoorsShut=239\nMoving=250\n[Sound]\nDelayed=161\nStop=200\n");
    ASSERT_TRUE(settings().tryLoad(path));
    constexpr int kGuard = 64;
    std::vector<std::int32_t> panelArray(slot::kMinPanelSize + kGuard, kCanary);
    std::vector<std::int32_t> soundArray(slot::kMinSoundSize + kGuard, kCanary);
    SetVehicleSpec(VehicleSpec{});
    Initialize(0);
    VehicleState state{};
    for (std::int32_t t = 1000; t < 30000; t += 50) {
        // Released, closed and driven off: every meaning and cue is written.
        if (t == 2000) key("D");
        if (t == 6000) {
            DoorClose();
            key("E");
        }
        state.time = t;
        state.speed = t > 12000 ? 30.0f : 0.0f;
        Elapse(state, panelArray.data(), soundArray.data());
    }
    for (int i = slot::kMinPanelSize; i < slot::kMinPanelSize + kGuard; ++i)
        EXPECT_EQ(panelArray[static_cast<std::size_t>(i)], kCanary) << "panel " << i;
    for (int i = slot::kMinSoundSize; i < slot::kMinSoundSize + kGuard; ++i)
        EXPECT_EQ(soundArray[static_cast<std::size_t>(i)], kCanary) << "sound " << i;
    // The meanings stayed home.
    EXPECT_EQ(panelArray[slot::kDoorsShut], 1);
    EXPECT_EQ(panelArray[slot::kMoving], 1);
}

}  // namespace
