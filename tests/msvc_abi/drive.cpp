#include "tests/msvc_abi/drive.h"

#include <stdint.h>

namespace {

// The host's key codes of the default bindings DoorL=D, DoorC=E, DoorR=F and
// DoorCar=G (the key table itself needs the C++ library, which this host
// does without).
constexpr int32_t kKeyDoorL = 7, kKeyDoorC = 8, kKeyDoorR = 9, kKeyDoorCar = 10;
constexpr int32_t kFrameStep = 40;  // ms

constexpr int32_t kInt32Max = 2147483647;
constexpr int32_t kInt32Min = -kInt32Max - 1;

// Larger than the plugin's least sizes, so a write past them shows too.
constexpr int kSlots = 256;
// What the arrays hold before the plugin first writes them.
constexpr int32_t kUnwritten = 0x5a5a5a5a;

// The host's arrays, kept from frame to frame as a host keeps them, and what
// the log last showed of them. Not on the stack: this host has no stack
// probes for large frames.
int32_t panel[kSlots];
int32_t sound[kSlots];
int32_t seenPanel[kSlots];
int32_t seenSound[kSlots];

class Driver {
public:
    Driver(const PluginApi& api, Log& log) : api_(api), log_(log) {
        for (int i = 0; i < kSlots; ++i) panel[i] = seenPanel[i] = kUnwritten;
        for (int i = 0; i < kSlots; ++i) sound[i] = seenSound[i] = kUnwritten;
    }

    void note(const char* what) { log_.text("# ").text(what).end(); }

    void load() {
        call("Load").end();
        api_.Load();
    }
    void dispose() {
        call("Dispose").end();
        api_.Dispose();
    }
    void version() {
        const int32_t answer = api_.GetPluginVersion();
        call("GetPluginVersion").text(" -> ").number(answer).end();
    }
    void vehicleSpec() {
        call("SetVehicleSpec").end();
        api_.SetVehicleSpec(VehicleSpec{{11, 12, 13, 14, 15}});
    }
    void initialize(int32_t mode) {
        call("Initialize").text(" ").number(mode).end();
        api_.Initialize(mode);
    }
    void power(int32_t notch) {
        call("SetPower").text(" ").number(notch).end();
        api_.SetPower(notch);
    }
    void brake(int32_t notch) {
        call("SetBrake").text(" ").number(notch).end();
        api_.SetBrake(notch);
    }
    void reverser(int32_t position) {
        call("SetReverser").text(" ").number(position).end();
        api_.SetReverser(position);
    }
    void keyDown(int32_t key) {
        call("KeyDown").text(" ").number(key).end();
        api_.KeyDown(key);
    }
    void keyUp(int32_t key) {
        call("KeyUp").text(" ").number(key).end();
        api_.KeyUp(key);
    }
    void press(int32_t key) { keyDown(key), keyUp(key); }
    void horn(int32_t horn) {
        call("HornBlow").text(" ").number(horn).end();
        api_.HornBlow(horn);
    }
    void signal(int32_t signal) {
        call("SetSignal").text(" ").number(signal).end();
        api_.SetSignal(signal);
    }
    void hostDoorsOpen() {
        call("DoorOpen").end();
        api_.DoorOpen();
    }
    void hostDoorsClosed() {
        call("DoorClose").end();
        api_.DoorClose();
    }
    void beacon(int32_t type, int32_t value) {
        call("SetBeaconData").text(" ").number(type).text(" ").number(value).end();
        // The fields the plugin never reads hold values of their own, so a
        // record that travelled misplaced would be read wrong.
        api_.SetBeaconData(BeaconData{type, {0x0badf00d, 0x0defaced}, value});
    }

    // One frame at the speed with these bits, time kFrameStep on from the
    // last. Bits rather than a float, so that a signalling NaN reaches the
    // plugin as it is and not quieted by a trip through the x87 stack.
    void frame(uint32_t speedBits) {
        time_ = static_cast<int32_t>(static_cast<uint32_t>(time_) + kFrameStep);
        VehicleState state{{0x13572468, 0x24681357}, 0.0f, time_, {1, 2, 3, 4, 5, 6}};
        state.speed = __builtin_bit_cast(float, speedBits);
        const Handles h = api_.Elapse(state, panel, sound);
        log_.text("Elapse ").number(time_).text(" ").hex(speedBits);
        log_.text(" -> ").number(h.brake).text(" ").number(h.power).text(" ").number(h.reverser);
        log_.text(" ").number(h.constantSpeed);
        changes("panel", panel, seenPanel);
        changes("sound", sound, seenSound);
        log_.end();
    }
    // Frames for `ms`, the speed going evenly from one whole km/h to another.
    void run(int32_t ms, int32_t fromKmh, int32_t toKmh) {
        const int32_t frames = ms / kFrameStep;
        for (int32_t i = 1; i <= frames; ++i) {
            const float kmh = static_cast<float>(fromKmh + (toKmh - fromKmh) * i / frames);
            frame(__builtin_bit_cast(uint32_t, kmh));
        }
    }
    void stand(int32_t ms) { run(ms, 0, 0); }
    // The host's clock jumps: the next frame comes kFrameStep after `time`.
    int32_t time() const { return time_; }
    void clock(int32_t time) {
        log_.text("# clock at ").number(time).end();
        time_ = time;
    }

private:
    Log& call(const char* name) { return log_.text(name); }

    // " panel 20=1 201=0": the slots that changed since the log last showed them.
    void changes(const char* array, const int32_t* now, int32_t* seen) {
        const char* name = array;
        for (int i = 0; i < kSlots; ++i) {
            if (now[i] == seen[i]) continue;
            if (name != nullptr) log_.text(" ").text(name);
            name = nullptr;
            log_.text(" ").number(i).text("=").number(now[i]);
            seen[i] = now[i];
        }
    }

    const PluginApi& api_;
    Log& log_;
    int32_t time_ = 0;
};

// Straight after loading: frames, keys, door reports and beacons before
// SetVehicleSpec and Initialize, and Load late.
void beforeTheRun(Driver& d) {
    d.note("before SetVehicleSpec and Initialize");
    d.version();
    d.stand(1000);
    d.press(kKeyDoorL);
    d.stand(1000);
    d.press(kKeyDoorC);  // not held back by the host's doors yet
    d.stand(1000);
    d.hostDoorsOpen();
    d.beacon(86, 2);
    d.beacon(87, 300);
    d.beacon(88, 100);
    d.horn(1);
    d.signal(0);
    d.stand(6000);
    d.load();
}

// The documented order and a typical stop: depart, brake to a stand, release
// the left side, the host's doors open and close, close, depart, and the
// delayed cue.
void typicalStop(Driver& d) {
    d.note("typical stop");
    d.load();
    d.vehicleSpec();
    d.initialize(0);
    d.version();
    d.beacon(86, 3);
    d.beacon(87, -250);
    d.beacon(88, 150);
    d.hostDoorsClosed();
    d.reverser(1);
    d.brake(0);
    d.stand(2000);
    d.power(4);
    d.run(8000, 0, 40);
    d.power(0);
    d.brake(3);
    d.run(10000, 40, 0);
    d.stand(1000);
    d.press(kKeyDoorL);
    d.stand(1000);
    d.hostDoorsOpen();
    d.stand(8000);
    d.power(4);  // too early: the interlock holds traction
    d.stand(10000);
    d.press(kKeyDoorCar);  // ignored while a side is released
    d.hostDoorsClosed();
    d.stand(1000);
    d.press(kKeyDoorC);
    d.stand(4000);
    d.brake(0);
    d.run(8000, 0, 40);
    d.signal(2);
    d.horn(0);
    d.run(28000, 40, 40);
}

// The right side in the other door-car mode, the close key held back while
// the host's doors are open, Initialize during the closing and again and
// again, SetVehicleSpec and Dispose in the middle of a run.
void rightSideAndRestarts(Driver& d) {
    d.note("right side, restarts");
    d.power(0);
    d.brake(5);
    d.run(8000, 40, 0);
    d.press(kKeyDoorCar);
    d.stand(500);
    d.press(kKeyDoorR);
    d.stand(1000);
    d.hostDoorsOpen();
    d.stand(12000);
    d.press(kKeyDoorC);  // held back: the host's doors are open
    d.stand(1000);
    d.hostDoorsClosed();
    d.press(kKeyDoorC);
    d.stand(2000);
    d.initialize(0);  // during the closing
    d.stand(5000);
    d.initialize(0);
    d.initialize(1);
    d.initialize(-1);
    d.vehicleSpec();
    d.dispose();
    d.press(kKeyDoorL);
    d.stand(3000);
}

// Inputs at the edges: every key code and some that are none, extreme
// notches and beacon values, the clock going backwards and wrapping past
// INT32_MAX, and speeds that are not numbers.
void oddInputs(Driver& d) {
    d.note("odd inputs");
    for (int32_t key = 0; key < 16; ++key) d.press(key);
    d.stand(500);
    const int32_t notKeys[] = {-1, 16, kInt32Min, kInt32Max};
    for (const int32_t key : notKeys) d.press(key);
    d.power(kInt32Max);
    d.brake(kInt32Min);
    d.reverser(-1);
    d.stand(500);
    d.power(-5);
    d.reverser(2);
    d.horn(kInt32Min);
    d.signal(kInt32Max);
    d.load();
    d.vehicleSpec();
    d.stand(500);
    d.beacon(87, kInt32Min);
    d.beacon(86, -1);
    d.beacon(88, kInt32Max);
    d.beacon(0, 5);
    d.beacon(-1, 7);
    d.beacon(86, kInt32Max);
    d.press(kKeyDoorL);
    d.stand(6000);
    d.clock(d.time() - 10000);  // backwards
    d.stand(2000);
    d.hostDoorsClosed();
    d.press(kKeyDoorC);
    d.clock(kInt32Max - 2000);
    d.stand(6000);  // the clock wraps to negative times
    d.press(kKeyDoorL);
    d.clock(kInt32Max - 600);
    d.stand(30000);
    // NaN, negative NaN, signalling NaN, the infinities, -0, the least
    // subnormal, 5 km/h and just above, -30 km/h.
    const uint32_t speeds[] = {0x7fc00000u, 0xffc00000u, 0x7f800001u, 0x7f800000u, 0xff800000u,
                               0x80000000u, 0x00000001u, 0x40a00000u, 0x40a00001u, 0xc0a00001u,
                               0xc1f00000u, 0x7fc00000u, 0x00000000u};
    for (const uint32_t bits : speeds) d.frame(bits);
    d.stand(1000);
}

}  // namespace

void driveStops(const PluginApi& api, Log& log) {
    Driver d{api, log};
    beforeTheRun(d);
    typicalStop(d);
    rightSideAndRestarts(d);
    oddInputs(d);
    d.note("the end");
    d.dispose();
    d.version();
    d.dispose();
    d.dispose();
}
