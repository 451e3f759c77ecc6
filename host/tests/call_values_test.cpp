// A scenario's values as a call's arguments and back: what a recorded call
// shows in a trace is what a scenario would have written to make it.
#include "host/model/call_values.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::CallAction;

// A beacon takes two values in order, type and then value, and its host-only fields stay 0. A key
// call takes one.
TEST(CallValues, FillTheArgumentsByTheirType) {
    const CallAction beacon{CallId::SetBeaconData, 3, -250, {}};
    host::CallValues fromBeacon{beacon};
    const BeaconData b = fromBeacon.take<BeaconData>();
    EXPECT_EQ(b.type, 3);
    EXPECT_EQ(b.value, -250);
    EXPECT_EQ(b.hostOnly[0], 0);
    EXPECT_EQ(b.hostOnly[1], 0);

    const CallAction key{CallId::KeyDown, 9, 0, {}};
    host::CallValues fromKey{key};
    EXPECT_EQ(fromKey.take<std::int32_t>(), 9);

    // The 5 and 6 are there to show that they are ignored: the record still comes out as zeros.
    const CallAction spec{CallId::SetVehicleSpec, 5, 6, {}};
    host::CallValues fromSpec{spec};
    const VehicleSpec v = fromSpec.take<VehicleSpec>();
    for (const std::int32_t w : v.hostOnly) EXPECT_EQ(w, 0);
    EXPECT_EQ(fromSpec.used, 0);  // a blank record takes no value
}

TEST(CallValues, RecordedWordsShowAsTheScenarioWouldWriteThem) {
    struct Case {
        CallId call;
        std::int32_t words[5];
        int count;
        std::int32_t a, b;
    };
    // The words that must not show are mostly filled with non-zero numbers, so a wrong pick is
    // noticed. For the beacon, a comes from word 0 and b from word 3, giving 44 and -9. SetPower
    // shows its first word alone, and the last three calls show none.
    const Case cases[] = {
        {CallId::SetBeaconData, {44, 1, 2, -9, 0}, 2, 44, -9},
        {CallId::SetPower, {-3, 8, 8, 8, 8}, 1, -3, 0},
        {CallId::SetVehicleSpec, {1, 2, 3, 4, 5}, 0, 0, 0},
        {CallId::DoorOpen, {7, 7, 7, 7, 7}, 0, 0, 0},
        {CallId::Elapse, {7, 7, 7, 7, 7}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(callName(c.call)));
        const CallAction shown = host::callFromWords(c.call, c.words);
        EXPECT_EQ(shown.call, c.call);
        EXPECT_EQ(host::callValueCount(c.call), c.count);
        EXPECT_EQ(shown.a, c.a);
        EXPECT_EQ(shown.b, c.b);
    }
}

// Going through the ids from 0 to kExportCount - 1 covers a newly added export too. It is expected
// to be a scenario call unless it is named as an exception here.
TEST(CallValues, ScenarioCallsAreThoseMadeFromWordsThatAnswerNothing) {
    for (int i = 0; i < kExportCount; ++i) {
        const auto call = static_cast<CallId>(i);
        const bool expected = call != CallId::GetPluginVersion && call != CallId::Elapse;
        EXPECT_EQ(host::scenarioCall(call), expected) << callName(call);
    }
}

}  // namespace
