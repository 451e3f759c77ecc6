// A scenario's call as the export's arguments, and back: a scenario gives a
// call at most two values, which fill the arguments in order by their type.
// An int32 takes one value; a beacon takes two, its type and its value; a
// record a scenario does not describe (the vehicle spec) goes blank. The
// calls themselves, their types and the one invoke are abi/calls.h's.
#pragma once

#include <cstdint>
#include <tuple>
#include <type_traits>

#include "abi/calls.h"
#include "host/model/scenario.h"

namespace host {

// How many of a scenario's values an argument of type T takes.
template <class T>
inline constexpr int kValuesOf = std::is_same_v<T, std::int32_t> ? 1
                                 : std::is_same_v<T, BeaconData> ? 2
                                                                 : 0;

// A call a scenario makes between frames: made from words, answering nothing.
constexpr bool scenarioCall(CallId call) {
    const calls::Shape s = calls::shape(call);
    return s.flat && !s.answers;
}

// How many values the call's arguments take: 0, 1 or 2.
constexpr int callValueCount(CallId call) {
    return calls::visit<int>(call, [](auto id) {
        return std::apply([](auto... types) { return (0 + ... + kValuesOf<decltype(types)>); },
                          typename calls::Export<decltype(id)::value>::Shape::Arguments{});
    });
}

// The arguments of `call`, taken from its values in turn.
struct CallValues {
    const CallAction& call;
    int used = 0;

    std::int32_t value() { return used++ == 0 ? call.a : call.b; }
    template <class T>
    T take() {
        T v{};
        if constexpr (std::is_same_v<T, std::int32_t>) {
            v = value();
        } else if constexpr (std::is_same_v<T, BeaconData>) {
            v.type = value();
            v.value = value();
        }
        return v;
    }
};

// Makes the scenario's call on the plugin's entry points.
inline void invoke(const ExportTable& table, const CallAction& c) {
    CallValues values{c};
    calls::invoke(table, c.call, values);
}

// The values a call with these argument words shows a scenario; the words
// of records a scenario does not describe are dropped.
inline CallAction callFromWords(CallId call, const std::int32_t* words) {
    CallAction c{call, 0, 0, {}};
    int used = 0;
    auto put = [&](std::int32_t v) { (used++ == 0 ? c.a : c.b) = v; };
    calls::WordSource source{words};
    auto read = [&](auto type) {
        using T = decltype(type);
        const T v = source.template take<T>();
        if constexpr (std::is_same_v<T, std::int32_t>) {
            put(v);
        } else if constexpr (std::is_same_v<T, BeaconData>) {
            put(v.type);
            put(v.value);
        }
    };
    calls::visit<int>(call, [&](auto id) {
        using Shape = typename calls::Export<decltype(id)::value>::Shape;
        if constexpr (Shape::kFlat)
            std::apply([&](auto... types) { (read(types), ...); }, typename Shape::Arguments{});
        return 0;
    });
    return c;
}

}  // namespace host
