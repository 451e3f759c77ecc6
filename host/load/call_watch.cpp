#include "host/load/call_watch.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "host/load/process.h"
#include "po/messages.h"

namespace host::process {
namespace detail {
char crashContext[1024] = "";
}  // namespace detail

namespace {

// The call under watch, as the plugin's thread (the only writer) leaves it:
// a count of the calls started and left, times two, plus one while in a
// call; and the call's index. The calling thread stores no time, as a
// clock read on every call costs a replay a tenth of its time: the
// watchdog sees each call by its count and times it from then.
std::atomic<std::uint64_t> callState{0};
std::atomic<std::uint64_t> callIndex{0};
std::atomic<bool> running{false};
int limitSeconds = 0;
// How often the watchdog looks at the call under watch.
constexpr std::uint64_t kWatchLookUs = 100000;

std::mutex hooks;
std::function<void()> keeper;
std::function<std::string(std::uint64_t)> describer;
std::atomic<bool> described{false};  // the running call was started by enterCall()

// What the watchdog reads after the new state is published with it.
void nextState(bool inCall) {
    const std::uint64_t s = callState.load(std::memory_order_relaxed);
    callState.store((((s >> 1) + 1) << 1) | (inCall ? 1 : 0), std::memory_order_release);
}

void startCall(bool indexed, std::uint64_t index) {
    callIndex.store(index, std::memory_order_relaxed);
    described.store(indexed, std::memory_order_relaxed);
    nextState(true);
}

void keep() {
    std::function<void()> k;
    {
        const std::lock_guard<std::mutex> lock(hooks);
        k = keeper;
    }
    if (k) k();
}

[[noreturn]] void hung() {
    std::string where;
    {
        const std::lock_guard<std::mutex> lock(hooks);
        if (described && describer) where = describer(callIndex.load());
    }
    // The plugin's thread is still in the call, so the context stays as it was.
    if (where.empty()) where = detail::crashContext;
    const std::string text =
        "atshost: " +
        messages::trf("the plugin hung (no return within %d s; stopped) %s", limitSeconds, where) +
        "\n";
    detail::writeError(text.data(), text.size());
    keep();
    detail::endNow(kCrashStatus);
}

}  // namespace

namespace detail {

void splitAtMark(const std::string& text, SplitText& into) {
    const std::size_t mark = text.find(kFilledLater);
    std::snprintf(into.before, sizeof into.before, "%s", text.substr(0, mark).c_str());
    const std::string after = mark == std::string::npos ? "" : text.substr(mark + 1);
    std::snprintf(into.after, sizeof into.after, "%s", after.c_str());
}

bool watching() { return running.load(); }

void watchdogMain() {
    const std::uint64_t limit = static_cast<std::uint64_t>(limitSeconds) * 1000000;
    // A call is timed from the first look that sees it, so it is never
    // stopped early and a hung one is stopped at most one look late.
    const std::uint64_t look = std::min<std::uint64_t>(limit, kWatchLookUs);
    std::uint64_t seen = callState.load(std::memory_order_acquire);
    std::uint64_t seenAt = coarseNowUs();
    for (;;) {
        const std::uint64_t state = callState.load(std::memory_order_acquire);
        const std::uint64_t now = coarseNowUs();
        std::uint64_t wait = look;
        if (state != seen) {
            seen = state;
            seenAt = now;
        } else if (state & 1) {
            if (now >= seenAt + limit) hung();
            wait = std::min(wait, seenAt + limit - now);
        }
        if (waitForCrash(wait)) {
            keep();
            endNow(kCrashStatus);
        }
    }
}

}  // namespace detail

void setCrashContext(const char* text) {
    std::snprintf(detail::crashContext, sizeof detail::crashContext, "%s", text);
    startCall(false, 0);
}

void enterCall(std::uint64_t index) { startCall(true, index); }

void leavePlugin() { nextState(false); }

void watchCalls(int seconds) {
    if (running.load()) return;
    limitSeconds = seconds;
    running.store(detail::startThread(&detail::watchdogMain));
}

void describeCalls(std::function<std::string(std::uint64_t)> describe) {
    const std::lock_guard<std::mutex> lock(hooks);
    describer = std::move(describe);
}

void setKeeper(std::function<void()> k) {
    const std::lock_guard<std::mutex> lock(hooks);
    keeper = std::move(k);
}

}  // namespace host::process
