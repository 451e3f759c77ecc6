#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "abi/slots.h"
#include "controller/delayed_cue.h"
#include "controller_fixture.h"
#include "temp_dir.h"

namespace {

// The slots a frame may write with no settings file: the slot table's.
template <std::size_t n>
std::set<int> defaultSlots(const std::array<slot::Info, n>& table) {
    std::set<int> out;
    for (const slot::Info& i : table) out.insert(i.slot);
    return out;
}
const std::set<int> kPanelSlots = defaultSlots(slot::kPanel);
const std::set<int> kSoundSlots = defaultSlots(slot::kSound);

}  // namespace

class FrameUpdate : public ControllerTest {
protected:
    // Checks every frame's output against the slots and values the host may see.
    void expectOnlyOwnedSlots() const {
        for (int i = 0; i < static_cast<int>(panel.size()); ++i) {
            if (kPanelSlots.count(i)) {
                EXPECT_TRUE(panel[i] == 0 || panel[i] == 1) << "panel " << i << " = " << panel[i];
            } else {
                EXPECT_EQ(panel[i], kCanary) << "panel " << i;
            }
        }
        for (int i = 0; i < static_cast<int>(sound.size()); ++i) {
            if (kSoundSlots.count(i)) {
                const std::int32_t v = sound[i];
                EXPECT_TRUE(v == -10000 || v == 0 || v == 1 || v == 2)
                    << "sound " << i << " = " << v;
            } else {
                EXPECT_EQ(sound[i], kCanary) << "sound " << i;
            }
        }
    }

    // Left side released at 2000 with its first door open, host doors open.
    void releasedLeftAt2000() {
        startRun(1000);
        releaseLeft(2000);
        ASSERT_EQ(panel[slot::kLeftReleased], 1);
        ASSERT_EQ(sound[slot::kOpenLeft], sound::kPlayOnce);
    }

    // Drives the close key with the host's doors reported closed.
    void close(std::int32_t time) {
        DoorClose();
        key("E");
        frame(time);
    }

    // A closing left pending would be taken by the re-open key: pressed now,
    // the next frame must hear no re-opening and keep the doors shut.
    void expectNoClosingPending() {
        const std::string binding = settings().ReOpen;
        settings().ReOpen = "A1";
        key("A1");
        next();
        settings().ReOpen = binding;
        EXPECT_EQ(sound[slot::kOpenLeft], sound::kLeave);
        EXPECT_EQ(sound[slot::kOpenRight], sound::kLeave);
        EXPECT_EQ(panel[slot::kDoorsShut], 1);
    }

    // The delayed cue is heard in the first frame after `due`, not at it.
    void expectDelayedCueAt(std::int32_t due) {
        frame(due);
        EXPECT_EQ(sound[slot::kDelayed], sound::kLeave) << "at " << due;
        frame(wrap::add(due, 1));
        EXPECT_EQ(sound[slot::kDelayed], sound::kPlayOnce) << "just after " << due;
    }
};

TEST_F(FrameUpdate, FirstFrameAfterLoadCutsPowerOnceAndCuesOnlyTheShut) {
    SetPower(3);
    Handles h = frame(0);
    EXPECT_EQ(h.power, 0);
    EXPECT_EQ(sound[154], 1);
    for (int s : {95, 96, 150, 151, 152, 153, 155, 156, 157, 160}) EXPECT_EQ(sound[s], 2) << s;
    EXPECT_EQ(sound[158], -10000);
    EXPECT_EQ(sound[159], -10000);
    EXPECT_EQ(panel[20], 1);
    h = frame(16);
    EXPECT_EQ(h.power, 3);
    EXPECT_EQ(sound[154], 2);
    expectOnlyOwnedSlots();
}

TEST_F(FrameUpdate, TypicalStop) {
    SetPower(2);
    SetBrake(1);
    SetReverser(1);
    startRun(1000);
    EXPECT_EQ(frame(1016).power, 2);

    key("D");
    Handles h = frame(2000);
    EXPECT_EQ(h.power, 2);  // cut only from the next frame
    EXPECT_EQ(sound[155], 1);
    EXPECT_EQ(sound[150], 1);
    EXPECT_EQ(sound[156], 1);
    EXPECT_EQ(sound[159], 0);  // doorCarMode 1 after Initialize
    EXPECT_EQ(sound[158], -10000);
    EXPECT_EQ(panel[201], 1);
    EXPECT_EQ(panel[203], 1);
    EXPECT_EQ(panel[205], 1);
    EXPECT_EQ(panel[20], 0);
    expectOnlyOwnedSlots();

    h = frame(2016);
    EXPECT_EQ(h.power, 0);
    EXPECT_EQ(h.brake, 1);
    EXPECT_EQ(h.reverser, 1);
    EXPECT_EQ(h.constantSpeed, 0);
    EXPECT_EQ(sound[155], 2);
    EXPECT_EQ(sound[159], 0);

    close(3000);  // closing until 8000
    EXPECT_EQ(sound[152], 1);
    EXPECT_EQ(sound[150], -10000);
    EXPECT_EQ(sound[151], -10000);
    EXPECT_EQ(panel[205], 0);
    EXPECT_EQ(panel[201], 1);

    EXPECT_EQ(frame(7999).power, 0);
    EXPECT_EQ(panel[20], 0);

    h = frame(8000);
    EXPECT_EQ(h.power, 0);
    EXPECT_EQ(sound[154], 1);
    EXPECT_EQ(panel[20], 1);
    EXPECT_EQ(panel[201], 0);
    EXPECT_EQ(sound[159], -10000);
    EXPECT_EQ(frame(8016).power, 2);

    frame(21000);
    EXPECT_EQ(sound[160], 2);
    frame(21001);
    EXPECT_EQ(sound[160], 1);

    frame(22000, 30.0f);
    EXPECT_EQ(sound[95], 1);
    EXPECT_EQ(panel[238], 1);
    frame(90000, 4.0f);
    EXPECT_EQ(sound[96], 1);
    EXPECT_EQ(panel[238], 0);
    expectOnlyOwnedSlots();
}

TEST_F(FrameUpdate, PowerPassesThroughWithoutTheInterlock) {
    settings().DIR = 0;
    SetPower(5);
    startRun(1000);
    releaseLeft(2000);
    EXPECT_EQ(frame(2016).power, 5);
    close(3000);
    EXPECT_EQ(frame(4000).power, 5);
}

struct MovingCase {
    float speed;
    bool moving;
};

void PrintTo(const MovingCase& c, std::ostream* os) { *os << c.speed << " km/h"; }

class Moving : public FrameUpdate, public ::testing::WithParamInterface<MovingCase> {};

TEST_P(Moving, ThresholdIsAboveFiveKilometresAnHour) {
    startRun();
    frame(2000, GetParam().speed);
    EXPECT_EQ(panel[238], GetParam().moving ? 1 : 0);
    EXPECT_EQ(sound[95], GetParam().moving ? 1 : 2);
    // Departed, the doors shut with the host's not reported closed: warned.
    EXPECT_EQ(panel[slot::kShutWhileHostOpen], GetParam().moving ? 1 : 0);
    frame(3000, 0.0f);
    EXPECT_EQ(sound[96], GetParam().moving ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Table, Moving,
                         ::testing::Values(MovingCase{5.0f, false}, MovingCase{5.01f, true},
                                           MovingCase{-6.0f, true}, MovingCase{-5.0f, false},
                                           MovingCase{NAN, false}, MovingCase{INFINITY, true}));

TEST_F(FrameUpdate, ClosingWithNoDoorOpenEndsAtOnceWithoutClosingCue) {
    startRun();
    beacon(87, 100);  // positive: no automatic first door
    releaseLeft(2000);
    ASSERT_EQ(sound[slot::kOpenLeft], sound::kLeave);
    close(3000);
    EXPECT_EQ(sound[152], 2);
    EXPECT_EQ(sound[154], 1);
    EXPECT_EQ(panel[20], 1);
    expectNoClosingPending();
}

TEST_F(FrameUpdate, ClosetimeZeroOrNegativeEndsAtOnceButStillCues) {
    for (std::int32_t closetime : {0, -250}) {
        SetUp();
        settings().closetime = closetime;
        releasedLeftAt2000();
        close(3000);
        EXPECT_EQ(sound[152], 1) << closetime;
        EXPECT_EQ(sound[150], -10000) << closetime;
        EXPECT_EQ(sound[154], 1) << closetime;
        EXPECT_EQ(panel[20], 1) << closetime;
    }
}

TEST_F(FrameUpdate, ClosingDeadlineWrapsAtTheEndOfTheClock) {
    startRun(INT_MAX - 3000);
    releaseLeft(INT_MAX - 2000);
    close(INT_MAX - 100);
    // INT_MAX - 100 + 5000 wraps to a very early time, so the closing ends at once.
    EXPECT_EQ(sound[152], 1);
    EXPECT_EQ(sound[154], 1);
    expectNoClosingPending();
}

TEST_F(FrameUpdate, ClosingThatStartsAtTimeZeroWithNoDoorOpenEndsOneFrameLater) {
    settings().ReOpen = "A1";
    SetVehicleSpec(VehicleSpec{});
    Initialize(0);
    frame(-50);
    beacon(87, 100);
    releaseLeft(-20);
    close(0);
    EXPECT_EQ(panel[201], 1);
    EXPECT_EQ(panel[20], 0);
    // A deadline of 0 is no closing: the re-open key finds none, and the next
    // frame closes anew.
    key("A1");
    frame(16);
    EXPECT_EQ(panel[201], 0);
    EXPECT_EQ(sound[154], 1);
    EXPECT_EQ(sound[slot::kOpenLeft], sound::kLeave);
}

TEST(DelayedCueDue, ThirteenSecondsPlusTwoHundredTimesTheLastTwoDigits) {
    // Worked by hand: t + 13000 + 200 * (t rem 100), the remainder taking the
    // sign of t, wrapping at 32 bits.
    const struct {
        std::int32_t shut, due;
    } cases[] = {
        {0, 13000},
        {8000, 21000},
        {8099, 40899},
        {123456, 147656},
        {-150, 2850},
        {-2147483647, -2147480047},
        {2147400000, 2147413000},
        {2147483547, -2147461349},
        {2147483647, -2147461249},
    };
    for (const auto& c : cases) EXPECT_EQ(delayedCueDue(c.shut), c.due) << c.shut;
}

class DelayedCue : public FrameUpdate, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(DelayedCue, IsScheduledAtTheShutOrFiresAtOnceWhenTheClockWrapped) {
    const std::int32_t t = GetParam();
    startRun(wrap::sub(t, 3000));
    beacon(87, 100);
    releaseLeft(wrap::sub(t, 2000));
    close(t);
    ASSERT_EQ(sound[154], 1);
    const std::int32_t due = delayedCueDue(t);
    if (due < t) {
        // Wrapped past the end of the clock: already due, so it fires in the shut frame.
        EXPECT_EQ(sound[160], 1);
        frame(t);
        EXPECT_EQ(sound[160], 2) << "once";
    } else {
        EXPECT_EQ(sound[160], 2);
        frame(due);
        EXPECT_EQ(sound[160], 2) << "not before its time has passed";
        if (due < INT_MAX) {
            frame(due + 1);
            EXPECT_EQ(sound[160], 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Times, DelayedCue,
                         ::testing::Values(8000, 8099, 123456, -150, INT_MAX, INT_MAX - 99,
                                           INT_MIN + 1, INT_MIN + 250));

TEST_F(FrameUpdate, DelayedCueSpanAtNonNegativeTimes) {
    startRun(0);
    beacon(87, 100);
    releaseLeft(100);
    close(8000);
    expectDelayedCueAt(8000 + 13000);
    releaseLeft(22000);
    close(22099);
    expectDelayedCueAt(22099 + 32800);
}

TEST_F(FrameUpdate, ReleaseDoesNotCancelAPendingDelayedCueButANewShutReplacesIt) {
    releasedLeftAt2000();
    close(3000);
    frame(8000);  // shut: due at 21000
    releaseLeft(10000);
    expectDelayedCueAt(21000);
    EXPECT_EQ(panel[201], 1);

    close(22000);
    frame(27000);  // shut at 27000: due at 40000
    beacon(87, 100);
    releaseLeft(28000);
    close(29050);  // a shut with no door open: due at 52050 instead
    frame(40001);
    EXPECT_EQ(sound[160], 2);
    frame(52051);
    EXPECT_EQ(sound[160], 1);
}

TEST_F(FrameUpdate, HostDoorLampBlinksOnlyWhileReleasedAndHostDoorsOpen) {
    struct Case {
        std::int32_t time;
        bool hostClosed;
        bool released;
        int lamp;
    };
    const Case cases[] = {
        {10400, false, true, 0}, {10600, false, true, 1}, {10999, false, true, 1},
        {11000, false, true, 0}, {10600, true, true, 0},  {10600, false, false, 0},
        {-600, false, true, 1},  {-400, false, true, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        startRun(100);
        if (c.released) releaseLeft(200);
        if (c.hostClosed) DoorClose();
        frame(c.time);
        EXPECT_EQ(panel[207], c.lamp)
            << c.time << " hostClosed " << c.hostClosed << " released " << c.released;
    }
}

TEST_F(FrameUpdate, ShutWhileHostOpenWarnsOnlyAfterTheFirstDeparture) {
    startRun();
    DoorOpen();
    frame(2000);
    EXPECT_EQ(panel[210], 0);
    frame(3000, 40.0f);
    EXPECT_EQ(panel[210], 1);  // whatever the speed
    frame(60000, 0.0f);
    EXPECT_EQ(panel[210], 1);
    DoorClose();
    frame(61000);
    EXPECT_EQ(panel[210], 0);
    DoorOpen();
    releaseLeft(62000);
    EXPECT_EQ(panel[210], 0);
    Initialize(0);
    frame(63000);  // shut again, but no departure since Initialize
    EXPECT_EQ(panel[210], 0);
}

// A simulator that never reports its doors has not reported them closed
// since load: the lamp lights at the first departure, and a new start of the
// run does not forget that no report came.
TEST_F(FrameUpdate, ShutWhileHostOpenLightsWithAHostThatNeverReports) {
    startRun();
    frame(2000);
    EXPECT_EQ(panel[210], 0);  // not departed yet
    frame(3000, 40.0f);
    EXPECT_EQ(panel[210], 1);
    frame(4000, 0.0f);
    EXPECT_EQ(panel[210], 1);  // standing again: still no report
    releaseLeft(5000);
    EXPECT_EQ(panel[210], 0);  // the plugin's doors are not shut
    Initialize(0);
    frame(6000);
    EXPECT_EQ(panel[210], 0);
    frame(7000, 40.0f);
    EXPECT_EQ(panel[210], 1);
}

TEST_F(FrameUpdate, ReleaseSoundFollowsTheDoorCarMode) {
    startRun();
    key("G");  // mode 1 -> 0
    frame(1500);
    EXPECT_EQ(sound[157], 1);
    EXPECT_EQ(panel[204], 0);
    releaseLeft(2000);
    EXPECT_EQ(sound[158], 0);
    EXPECT_EQ(sound[159], -10000);
    EXPECT_EQ(panel[203], 0);  // indicator side is openSide times the mode
    EXPECT_EQ(panel[201], 1);
}

TEST_F(FrameUpdate, TrialsNeverMoveDoorsWhenEitherChanceIsZero) {
    // Type-87 values are zero or negative so the first door still opens.
    for (auto chances : {std::pair{-500, 0}, std::pair{0, 500}, std::pair{INT_MIN, 500},
                         std::pair{-500, INT_MIN}}) {
        SetUp();
        startRun();
        beacon(87, chances.first);
        beacon(88, chances.second);
        releaseLeft(2000);
        for (std::int32_t t = 2016; t < 200000; t += 250) {
            frame(t);
            // A trial that moves a door cues it.
            ASSERT_EQ(sound[slot::kOpenLeft], sound::kLeave)
                << chances.first << "/" << chances.second << " at " << t;
            ASSERT_EQ(sound[slot::kCloseLeft], sound::kLeave)
                << chances.first << "/" << chances.second << " at " << t;
        }
    }
}

// Every meaning of the slot table gets its value in a frame that decides,
// with the doors shut and with a side released: a meaning added to
// abi/slots.h without its line in decideValues would be written as 0 for
// ever, which no slot read can tell from a lamp that is off. So RunState's
// values by meaning are read here, each row marked before the frame.
TEST_F(FrameUpdate, EveryMeaningOfTheSlotTableIsDecided) {
    constexpr std::int32_t kUndecided = 0x5eed;
    startRun();
    for (const bool released : {false, true}) {
        if (released) key("D");
        runState.panelValues.fill(kUndecided);
        runState.soundValues.fill(kUndecided);
        runState.pending = true;  // the next frame decides
        next();
        const char* state = released ? "a side released" : "the doors shut";
        for (std::size_t i = 0; i < slot::kPanel.size(); ++i)
            EXPECT_NE(runState.panelValues[i], kUndecided)
                << "panel meaning \"" << slot::kPanel[i].alias << "\" (abi/slots.h) gets no "
                << "value in decideValues (controller/frame_update.cpp) with " << state;
        for (std::size_t i = 0; i < slot::kSound.size(); ++i)
            EXPECT_NE(runState.soundValues[i], kUndecided)
                << "sound meaning \"" << slot::kSound[i].alias << "\" (abi/slots.h) gets no "
                << "value in decideValues (controller/frame_update.cpp) with " << state;
    }
}

// A trial with either chance zero moves no door, yet takes its draws as any
// trial does: which draws a frame takes is part of the timeline, and a
// recorded drive replays only if every later trial sees the same ones.
TEST_F(FrameUpdate, TrialsWithEitherChanceZeroStillTakeTheirDraws) {
    struct Case {
        std::int32_t mostDoors, openChance, closeChance, drawsPerTrial;
    };
    // The automatic first door is open: below the limit a trial draws for
    // opening and for closing, at it only for closing.
    for (const Case c :
         {Case{3, -500, 0, 2}, Case{1, -500, 0, 1}, Case{3, 0, 500, 2}, Case{1, 0, 500, 1}}) {
        SetUp();
        startRun(1000);  // next trial after 5000
        beacon(86, c.mostDoors);
        beacon(87, c.openChance);
        beacon(88, c.closeChance);
        std::minstd_rand expected = drawGenerator();
        releaseLeft(2000);
        for (const std::int32_t t : {5001, 10002, 15003}) frame(t);
        expected.discard(3 * static_cast<unsigned>(c.drawsPerTrial));
        EXPECT_EQ(drawGenerator(), expected)
            << c.mostDoors << " doors, chances " << c.openChance << "/" << c.closeChance;
    }
}

TEST_F(FrameUpdate, TrialThatOpensADoorDoesNotAlsoClose) {
    startRun(1000);  // next trial after 5000
    beacon(86, 2);
    beacon(87, -500);
    beacon(88, 500);
    seedSoNextDrawsAre({below100, below100});
    std::minstd_rand expected = drawGenerator();
    expected.discard(1);
    releaseLeft(6000);  // the first trial runs in the release frame itself
    EXPECT_EQ(sound[150], 1);
    EXPECT_EQ(sound[152], 2);
    EXPECT_EQ(drawGenerator(), expected);
    // The door it opened counts: at the limit of two, the next trial, after
    // 11000, only draws for closing.
    frame(11000);
    EXPECT_EQ(sound[slot::kCloseLeft], sound::kLeave);
    frame(11001);
    EXPECT_EQ(sound[slot::kCloseLeft], sound::kPlayOnce);
    EXPECT_EQ(sound[slot::kOpenLeft], sound::kLeave);
}

TEST_F(FrameUpdate, TrialAtTheLimitOnlyDrawsForClosing) {
    startRun(1000);
    beacon(86, 1);
    beacon(87, -500);
    beacon(88, 500);
    seedSoNextDrawsAre({below100});
    std::minstd_rand expected = drawGenerator();
    expected.discard(1);
    releaseLeft(6000);
    EXPECT_EQ(drawGenerator(), expected);
    EXPECT_EQ(sound[152], 1);  // the closing draw hit
    EXPECT_EQ(panel[201], 1);  // still released: a trial closing is not a closing
    close(7000);               // the only door is shut: nothing left to close
    EXPECT_EQ(sound[slot::kCloseLeft], sound::kLeave);
    EXPECT_EQ(panel[slot::kDoorsShut], 1);
}

TEST_F(FrameUpdate, TrialWithNothingToDoOnlyMovesTheTrialClock) {
    startRun(1000);
    beacon(86, -1);
    beacon(87, 500);  // no automatic first door
    beacon(88, 500);
    const std::minstd_rand expected = drawGenerator();
    releaseLeft(6000);
    EXPECT_EQ(drawGenerator(), expected);
    // The clock moved all the same: with the limit raised, the next trial
    // comes after 11000 and opens a door.
    beacon(86, 3);
    seedSoNextDrawsAre({below100});
    frame(11000);
    EXPECT_EQ(sound[slot::kOpenLeft], sound::kLeave);
    frame(11001);
    EXPECT_EQ(sound[slot::kOpenLeft], sound::kPlayOnce);
}

// While no trial runs the trial clock keeps a five-second beat, so the first
// trial after a release comes within five seconds of it, and it shows as the
// door that trial opens.
TEST_F(FrameUpdate, TrialClockNeverRunsMoreThanFiveSecondsAheadWhileNoTrialRuns) {
    // Worked by hand for frames every 16 ms from 0: the shut frames move the
    // clock from 0 to 5000 at 16, then at the first frame past it to five
    // seconds after the frame before (9992 at 5008, 14984 at 10000, ...,
    // 29960 at 24976); a trial runs at the first frame past the clock.
    const struct {
        std::int32_t release, firstTrial;
    } cases[] = {{16, 16}, {4000, 5008}, {5008, 5008}, {5024, 10000}, {29008, 29968}};
    for (const auto& c : cases) {
        SetUp();
        startRun(0);
        for (std::int32_t t = kFrameStep; t < c.release; t += kFrameStep) frame(t);
        beacon(87, 500);  // no automatic first door: an opening cue is a trial's
        beacon(88, 500);
        seedSoNextDrawsAre({below100});
        releaseLeft(c.release);
        while (sound[slot::kOpenLeft] != sound::kPlayOnce && lastFrame < c.release + 6000) next();
        EXPECT_EQ(lastFrame, c.firstTrial) << "released at " << c.release;
    }
}

TEST_F(FrameUpdate, InitializeDuringAClosingKeepsItsDeadline) {
    settings().ReOpen = "A1";
    releasedLeftAt2000();
    close(3000);
    ASSERT_EQ(sound[slot::kCloseLeft], sound::kPlayOnce);  // closing until 8000
    Initialize(0);
    frame(100);
    EXPECT_EQ(sound[154], 1);
    EXPECT_EQ(panel[slot::kDoorsShut], 1);

    KeyDown(1);  // the re-open still acts on the kept deadline
    next();
    EXPECT_EQ(sound[slot::kOpenRight], sound::kPlayOnce);
    EXPECT_EQ(sound[slot::kCloseLeft], sound::kStop);
    EXPECT_EQ(sound[slot::kCloseRight], sound::kStop);
    // It cancelled the closing: none ends at 8000, so no delayed cue follows.
    for (std::int32_t t = 600; t <= 40000; t += 500) {
        frame(t);
        ASSERT_EQ(sound[slot::kDelayed], sound::kLeave) << "at " << t;
    }
    // It counted a door and holds the doors: released with no first door,
    // the close starts no closing until the key comes up, and then one with
    // a door to close.
    beacon(87, 100);
    releaseLeft(41000);
    close(41016);
    EXPECT_EQ(sound[slot::kCloseLeft], sound::kLeave);
    EXPECT_EQ(panel[slot::kLeftReleased], 1);
    KeyUp(1);
    next();
    EXPECT_EQ(sound[slot::kCloseLeft], sound::kPlayOnce);
    EXPECT_EQ(panel[slot::kDoorsShut], 0);
}

TEST_F(FrameUpdate, DeadlineKeptOverInitializeEndsWithoutASecondShutCue) {
    releasedLeftAt2000();
    close(3000);
    Initialize(0);
    frame(100);
    ASSERT_EQ(sound[154], 1);
    frame(8000);
    EXPECT_EQ(sound[154], 2);
    expectNoClosingPending();
    expectDelayedCueAt(21000);
}

// The delayed cue follows the end of a closing only: the shut of the first
// frame after loading (the doors start "not shut") schedules none.
TEST_F(FrameUpdate, FirstFrameShutSchedulesNoDelayedCue) {
    frame(0);
    ASSERT_EQ(sound[slot::kShut], sound::kPlayOnce);
    for (std::int32_t t = 16; t <= 40000; t += 16) {
        frame(t);
        ASSERT_EQ(sound[slot::kDelayed], sound::kLeave) << "at " << t;
    }
}

// A closing that ends at once (no door open) schedules one as well.
TEST_F(FrameUpdate, ClosingWithNoDoorOpenSchedulesTheDelayedCueToo) {
    startRun(1000);
    beacon(87, 100);  // no first door at release
    releaseLeft(2000);
    close(3000);
    ASSERT_EQ(panel[slot::kDoorsShut], 1);
    expectDelayedCueAt(3000 + 13000);
}

// A frame with nothing left to decide takes a short way: it must end as a
// frame that decides everything would. The same random drive, in every slot
// form, as the host drives it and with every frame made to decide everything
// (what a call or a due deadline makes it do): every frame's handles, slots
// and next draw are the same. Times jump, also across the end of the clock.
TEST_F(FrameUpdate, FramesWithNothingToDecideEndAsDecidingFramesWould) {
    std::string moved = "[Panel]\n";
    std::string someOff = "[Panel]\n";
    std::string allOff = "[Panel]\n";
    for (std::size_t i = 0; i < slot::kPanel.size(); ++i) {
        const std::string key(slot::kPanel[i].key);
        moved += key + "=" + std::to_string(10 + i) + "\n";
        // Off in the middle and at the end of the table.
        someOff += key + "=" +
                   (i == 3 || i + 1 == slot::kPanel.size() ? "-1" : std::to_string(10 + i)) + "\n";
        allOff += key + "=-1\n";
    }
    moved += "[Sound]\n";
    someOff += "[Sound]\n";
    allOff += "[Sound]\n";
    for (std::size_t i = 0; i < slot::kSound.size(); ++i) {
        const std::string key(slot::kSound[i].key);
        moved += key + "=" + std::to_string(40 + i) + "\n";
        someOff += key + "=" + (i == 0 ? "-1" : std::to_string(40 + i)) + "\n";
        allOff += key + "=-1\n";
    }
    const TempDir dir;
    for (const std::string& file : {std::string(), moved, someOff, allOff}) {
        std::vector<std::uint64_t> runs[2];
        for (const bool decideAll : {false, true}) {
            SetUp();
            if (!file.empty()) {
                const std::string path = dir.file("doorctl.ini");
                writeFile(path, file);
                ASSERT_TRUE(settings().tryLoad(path));
            }
            std::minstd_rand drive(7);
            const auto pick = [&](std::uint32_t n) {
                return static_cast<std::int32_t>(drive() % n);
            };
            const std::int32_t keys[] = {keyCodeOf(settings().DoorL), keyCodeOf(settings().DoorR),
                                         keyCodeOf(settings().DoorC), keyCodeOf(settings().DoorCar),
                                         keyCodeOf(settings().ReOpen)};
            startRun(1000);
            std::int32_t t = 1000;
            float speed = 0.0f;
            for (int i = 0; i < 40000; ++i) {
                // Calls now and then, each kind at its own rate; a jump of the
                // clock or a new run rarely, so that deadlines come due.
                const std::int32_t call = pick(4000);
                if (call < 40)
                    KeyDown(keys[pick(5)]);
                else if (call < 50)
                    KeyUp(keys[pick(5)]);
                else if (call < 60)
                    DoorOpen();
                else if (call < 80)
                    DoorClose();
                else if (call < 90)
                    beacon(86 + pick(3), pick(1200) - 600);
                else if (call < 100)
                    speed = static_cast<float>(pick(120)) / 10.0f;
                else if (call == 100)
                    t = wrap::add(t, pick(60000) - 20000);
                else if (call == 101)
                    t = INT32_MAX - pick(20000);
                else if (call == 102)
                    Initialize(0);
                if (pick(50) == 0)
                    speed = std::max(0.0f, speed + static_cast<float>(pick(21) - 10) / 4.0f);
                t = wrap::add(t, pick(4) == 0 ? 1 + pick(16) : kFrameStep);
                // Now and then a frame at the edge of a deadline, the delayed
                // cue or a trial (read from the record: no output shows when
                // one is due).
                const std::int32_t edges[] = {wrap::sub(runState.closeDeadline, 1),
                                              runState.delayedCueTime, runState.nextTrial};
                const std::int32_t edge = edges[pick(3)];
                const std::int64_t ahead = std::int64_t{edge} - t;
                if (ahead > 0 && ahead < 6000 && pick(4) == 0) t = wrap::add(edge, pick(3) - 1);
                if (decideAll) runState.pending = true;
                const Handles h = frame(t, pick(2) == 0 ? speed : -speed);
                std::uint64_t hash = 1469598103934665603u;
                const auto mix = [&hash](std::int32_t v) {
                    hash = (hash ^ static_cast<std::uint32_t>(v)) * 1099511628211u;
                };
                for (const std::int32_t v : panel) mix(v);
                for (const std::int32_t v : sound) mix(v);
                for (const std::int32_t v : {h.brake, h.power, h.reverser, h.constantSpeed}) mix(v);
                std::minstd_rand next = drawGenerator();
                mix(static_cast<std::int32_t>(next()));
                runs[decideAll].push_back(hash);
            }
        }
        for (std::size_t i = 0; i < runs[0].size(); ++i)
            ASSERT_EQ(runs[0][i], runs[1][i]) << "frame " << i << " differs with settings\n"
                                              << file;
    }
}
