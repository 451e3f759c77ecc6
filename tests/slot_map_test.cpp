// Settings files that move or silence slots, and the slots the next frames
// write through the exported functions.
#include "settings/slot_map.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "controller_fixture.h"
#include "temp_dir.h"

namespace {

struct MappingCase {
    const char* name;
    const char* file;
    // Meanings whose slot differs from the default, by key; -1: written nowhere.
    std::map<std::string, int> panel;
    std::map<std::string, int> sound;
};

const MappingCase kCases[] = {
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
     "[panel]\ndoorsshut=255\n[SOUND]\nDELAYED=1\n",
     {{"DoorsShut", 255}},
     {{"Delayed", 1}}},
    {"keys of one section in the other are ignored",
     "[Sound]\nDoorsShut=100\n[Panel]\nDepart=5\n",
     {},
     {}},
};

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

INSTANTIATE_TEST_SUITE_P(Files, SlotMapping, ::testing::ValuesIn(kCases), [](const auto& info) {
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
        {"0", 0},     {"255", 255},       {"020", 20}, {"-1", slotmap::kOff},
        {"256", {}},  {"-2", {}},         {"-0", {}},  {"+5", {}},
        {"", {}},     {"5 ", {}},         {" 5", {}},  {"1e2", {}},
        {"0x10", {}}, {"4294967316", {}}, {"-01", {}},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(slotmap::slotValue(text), want) << text;
}

}  // namespace
