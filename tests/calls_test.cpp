// The call vocabulary against entry points that note what reached them: each
// call made from words reaches its own export with those words, in order,
// in the host's calling convention, and brings back its answer.
#include "abi/calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// What the fakes record: calls counts since the last reset, while call and words hold the latest
// one's.
struct Seen {
    int calls = 0;
    CallId call{};
    std::vector<int32_t> words;
};
Seen seen;
constexpr int32_t kAnswer = 0x1234567;

template <CallId id, class Pointer>
struct Fake;
// Takes an export's pointer type apart into answer and arguments. The id is a parameter too, so
// exports of the same signature still get separate entries and can be told apart.
template <CallId id, class R, class... A>
struct Fake<id, R(DOORCTL_CALL*)(A...)> {
    static R DOORCTL_CALL entry(A... args) {
        ++seen.calls;
        seen.call = id;
        seen.words.clear();
        (
            [&] {
                // The comma fold runs this for each argument from left to right, so the words pile
                // up in declaration order; an argument not made of words adds nothing.
                if constexpr (calls::kWordMade<A>) {
                    int32_t w[calls::kWordsOf<A>];
                    std::memcpy(w, &args, sizeof args);
                    seen.words.insert(seen.words.end(), std::begin(w), std::end(w));
                }
            }(),
            ...);
        if constexpr (std::is_same_v<R, int32_t>) return kAnswer;
        if constexpr (!std::is_void_v<R>) return R{};
    }
};

ExportTable fakes() {
    ExportTable t;
// The type comes from the real declaration, so a fake follows its export's signature when that
// changes.
#define DOORCTL_FAKE(name) t.name = &Fake<CallId::name, decltype(&::name)>::entry;
    DOORCTL_FOR_EACH_EXPORT(DOORCTL_FAKE)
#undef DOORCTL_FAKE
    return t;
}

TEST(Calls, EachReachesItsOwnExportWithItsWordsInOrder) {
    const ExportTable table = fakes();
    // All different, with both int32_t extremes among them, so a swapped, repeated or narrowed
    // word shows.
    const int32_t words[] = {-7, 11, 0x7fffffff, -0x7fffffff - 1, 42, 99};
    for (int i = 0; i < kExportCount; ++i) {
        const auto call = static_cast<CallId>(i);
        const calls::Shape s = calls::shape(call);
        SCOPED_TRACE(std::string(callName(call)));
        if (!s.flat) continue;
        // Reset each round, or the count of 1 below would fail from the second call on.
        seen = {};
        const int32_t answer = calls::invoke(table, call, words);
        ASSERT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.call, call);
        EXPECT_EQ(seen.words, std::vector<int32_t>(words, words + s.words));
        EXPECT_EQ(answer, s.answers ? kAnswer : 0);
    }
}

TEST(Calls, ShapesComeFromTheDeclarations) {
    struct Case {
        CallId call;
        calls::Shape shape;
    };
    const Case cases[] = {
        {CallId::Load, {true, 0, false}},           {CallId::GetPluginVersion, {true, 0, true}},
        {CallId::SetVehicleSpec, {true, 5, false}}, {CallId::Elapse, {false, 0, false}},
        {CallId::KeyDown, {true, 1, false}},        {CallId::SetBeaconData, {true, 4, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(callName(c.call)));
        EXPECT_EQ(calls::shape(c.call).flat, c.shape.flat);
        EXPECT_EQ(calls::shape(c.call).words, c.shape.words);
        EXPECT_EQ(calls::shape(c.call).answers, c.shape.answers);
    }
    EXPECT_EQ(calls::kMaxWords, 5);
    EXPECT_EQ(callName(CallId::SetBeaconData), "SetBeaconData");
    // Valid ids end at kExportCount - 1, so this is the first one without a name.
    EXPECT_EQ(callName(static_cast<CallId>(kExportCount)), "?");
}

TEST(Calls, TheFrameAndMissingEntriesAreNotCalled) {
    ExportTable table = fakes();
    const int32_t words[calls::kMaxWords] = {};
    seen = {};
    EXPECT_EQ(calls::invoke(table, CallId::Elapse, words), 0);
    table.KeyDown = nullptr;
    table.GetPluginVersion = nullptr;
    EXPECT_EQ(calls::invoke(table, CallId::KeyDown, words), 0);
    EXPECT_EQ(calls::invoke(table, CallId::GetPluginVersion, words), 0);
    EXPECT_EQ(calls::invoke(table, static_cast<CallId>(kExportCount), words), 0);
    // An answer of 0 is also what a call without an answer gives, so the count is what proves that
    // no fake was entered.
    EXPECT_EQ(seen.calls, 0);
}

}  // namespace
