/*
 * Answers a frame with plain copies and no decisions: it stores the speed and time, fills each
 * owned slot from a record and returns the handles. It shares Elapse's signature, so the frame
 * benchmark can run both in the same loop. Nothing here writes the record's other fields, so slots
 * and handles come out as zero.
 */
#include "frame_floor.h"

#include "controller/run_state.h"

namespace {

// What a frame update must have at hand to answer a frame: the notches for the
// handles, the last speed and time, and the value of every owned slot.
struct FloorRecord {
    std::int32_t brake = 0;
    std::int32_t power = 0;
    std::int32_t reverser = 0;
    float speed = 0.0f;
    std::int32_t time = 0;
    // Indexed by row of slot::kPanel, not by slot number: row 10 is kMoving, slot 238.
    std::int32_t panel[slot::kPanel.size()] = {};
    std::int32_t sound[slot::kSound.size()] = {};
};

FloorRecord record;

}  // namespace

extern "C" Handles DOORCTL_CALL frameFloor(VehicleState state, std::int32_t* panel,
                                           std::int32_t* sound) {
    FloorRecord& r = record;
    r.speed = state.speed;
    r.time = state.time;

    // The writes reach panel slot 238 and sound slot 160, so the arrays need at least 239 and 161
    // elements.
    panel[slot::kDoorsShut] = r.panel[0];
    panel[slot::kRightReleased] = r.panel[1];
    panel[slot::kLeftReleased] = r.panel[2];
    panel[slot::kRightIndicator] = r.panel[3];
    panel[slot::kLeftIndicator] = r.panel[4];
    panel[slot::kDoorCarMode] = r.panel[5];
    panel[slot::kLeftSwitch] = r.panel[6];
    panel[slot::kRightSwitch] = r.panel[7];
    panel[slot::kHostOpenBlink] = r.panel[8];
    panel[slot::kShutWhileHostOpen] = r.panel[9];
    panel[slot::kMoving] = r.panel[10];

    sound[slot::kDepart] = r.sound[0];
    sound[slot::kStopCue] = r.sound[1];
    sound[slot::kOpenLeft] = r.sound[2];
    sound[slot::kOpenRight] = r.sound[3];
    sound[slot::kCloseLeft] = r.sound[4];
    sound[slot::kCloseRight] = r.sound[5];
    sound[slot::kShut] = r.sound[6];
    sound[slot::kRelease] = r.sound[7];
    sound[slot::kSwitch] = r.sound[8];
    sound[slot::kModeSwitch] = r.sound[9];
    sound[slot::kReleasedMode0] = r.sound[10];
    sound[slot::kReleasedMode1] = r.sound[11];
    sound[slot::kDelayed] = r.sound[12];

    return Handles{r.brake, r.power, r.reverser, 0};
}
