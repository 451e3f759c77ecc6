// The calls of the interface as values, and what every host needs to make
// one: a number per export in the export list's order, its name, the int32
// words its arguments fill, and one `invoke` that calls it through an
// ExportTable. All of it is generated from DOORCTL_FOR_EACH_EXPORT and the
// declarations' own types, so adding an export to the list and declaring it
// is the whole change for every host, the recorder and its format.
#pragma once

#include <stdint.h>

#include <array>
#include <cstring>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "abi/exports.h"

enum class CallId : uint8_t {
#define DOORCTL_CALL_ID(name) name,
    DOORCTL_FOR_EACH_EXPORT(DOORCTL_CALL_ID)
#undef DOORCTL_CALL_ID
};

inline constexpr std::array<std::string_view, kExportCount> kCallNames = {
#define DOORCTL_CALL_NAME(name) #name,
    DOORCTL_FOR_EACH_EXPORT(DOORCTL_CALL_NAME)
#undef DOORCTL_CALL_NAME
};

// The export's name, or "?" for a number that is no call.
constexpr std::string_view callName(CallId call) {
    const auto i = static_cast<std::size_t>(call);
    return i < kCallNames.size() ? kCallNames[i] : "?";
}

namespace calls {

// Whether a value of T crosses as plain int32 words: int32 itself, or a
// record laid out in them. Pointers (the frame's arrays) do not.
template <class T>
inline constexpr bool kWordMade =
    !std::is_pointer_v<T> && std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(int32_t) == 0 &&
    alignof(T) <= alignof(int32_t);

template <class T>
inline constexpr int kWordsOf = static_cast<int>(sizeof(T) / sizeof(int32_t));

// An export's type taken apart: its result and its parameters.
template <class F>
struct Signature;
template <class R, class... A>
struct Signature<R(DOORCTL_CALL*)(A...)> {
    using Result = R;
    using Arguments = std::tuple<A...>;
    // Every argument is words, so a call can be stored and made from them.
    static constexpr bool kFlat = (kWordMade<A> && ...);
    // NOLINTNEXTLINE(bugprone-branch-clone): both 0 only for a call of no arguments
    static constexpr int kWords = kFlat ? (0 + ... + kWordsOf<A>) : 0;
    static constexpr bool kAnswers = std::is_same_v<R, int32_t>;
};

// The export a CallId names: its pointer's type and its member of the table.
template <CallId>
struct Export;
#define DOORCTL_CALL_EXPORT(name)                                            \
    template <>                                                              \
    struct Export<CallId::name> {                                            \
        using Pointer = decltype(&::name);                                   \
        using Shape = Signature<Pointer>;                                    \
        static constexpr Pointer ExportTable::*kMember = &ExportTable::name; \
    };
DOORCTL_FOR_EACH_EXPORT(DOORCTL_CALL_EXPORT)
#undef DOORCTL_CALL_EXPORT

// Calls `f(std::integral_constant<CallId, call>{})`: a call known only at run
// time, handed on as one known at compile time. Every branch must give the
// same type; a number that is no call gives R{}.
template <class R, class F>
constexpr R visit(CallId call, F&& f) {
    switch (call) {
#define DOORCTL_CALL_VISIT(name) \
    case CallId::name:           \
        return f(std::integral_constant<CallId, CallId::name>{});
        DOORCTL_FOR_EACH_EXPORT(DOORCTL_CALL_VISIT)
#undef DOORCTL_CALL_VISIT
    }
    return R{};
}

// What a call looks like in words, for tables indexed by CallId.
struct Shape {
    bool flat;     // made from words alone (all but the frame)
    int words;     // the int32 words its arguments fill
    bool answers;  // it returns an int32
};
inline constexpr std::array<Shape, kExportCount> kShapes = {{
#define DOORCTL_CALL_SHAPE(name)                                              \
    {Export<CallId::name>::Shape::kFlat, Export<CallId::name>::Shape::kWords, \
     Export<CallId::name>::Shape::kAnswers},
    DOORCTL_FOR_EACH_EXPORT(DOORCTL_CALL_SHAPE)
#undef DOORCTL_CALL_SHAPE
}};

constexpr Shape shape(CallId call) {
    const auto i = static_cast<std::size_t>(call);
    return i < kShapes.size() ? kShapes[i] : Shape{false, 0, false};
}

// The most words any call's arguments fill.
inline constexpr int kMaxWords = [] {
    int most = 0;
    for (const Shape& s : kShapes) most = s.words > most ? s.words : most;
    return most;
}();

// Reads arguments from consecutive words, each record taking as many as it
// has.
struct WordSource {
    const int32_t* next;
    template <class T>
    T take() {
        static_assert(kWordMade<T>);
        T value{};
        std::memcpy(&value, next, sizeof value);
        next += kWordsOf<T>;
        return value;
    }
};

// Makes `call` on `table` with each argument from `source.take<T>()`, in
// order, and returns its int32 answer (0 when it has none). An entry the
// table lacks is not called. The frame takes the host's arrays, not words:
// the frame path calls Elapse itself, and invoke leaves it alone.
template <class Source>
int32_t invoke(const ExportTable& table, CallId call, Source& source) {
    return visit<int32_t>(call, [&](auto id) -> int32_t {
        using E = Export<decltype(id)::value>;
        if constexpr (!E::Shape::kFlat) {
            return 0;
        } else {
            const typename E::Pointer entry = table.*E::kMember;
            if (entry == nullptr) return 0;
            // Braces take the arguments left to right.
            return std::apply(
                [&](auto... types) {
                    const std::tuple<decltype(types)...> values{
                        source.template take<decltype(types)>()...};
                    if constexpr (E::Shape::kAnswers)
                        return std::apply(entry, values);
                    else
                        return std::apply(entry, values), int32_t{0};
                },
                typename E::Shape::Arguments{});
        }
    });
}

// The same, from the call's argument words, as stored and recorded.
inline int32_t invoke(const ExportTable& table, CallId call, const int32_t* words) {
    WordSource source{words};
    return invoke(table, call, source);
}

}  // namespace calls
