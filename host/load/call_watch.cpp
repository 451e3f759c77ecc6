#include "host/load/call_watch.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "host/load/process.h"

namespace host::process {
namespace detail {
char crashContext[1024] = "";
}  // namespace detail

namespace {

// The call under watch: when it started (0 while the plugin is not in a
// call), its index, and a count that tells one call from the next.
std::atomic<std::uint64_t> callStartUs{0};
std::atomic<std::uint64_t> callCount{0};
std::atomic<std::uint64_t> callIndex{0};
std::atomic<bool> running{false};
int limitSeconds = 0;

std::mutex hooks;
std::function<void()> keeper;
std::function<std::string(std::uint64_t)> describer;
std::atomic<bool> described{false};  // the running call was started by enterCall()

void startCall(bool indexed, std::uint64_t index) {
    callIndex.store(index, std::memory_order_relaxed);
    described = indexed;
    // Never 0, which means "not in a call".
    callStartUs.store(detail::coarseNowUs() | 1, std::memory_order_relaxed);
    callCount.fetch_add(1, std::memory_order_release);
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
    const std::string text = "atshost: the plugin hung (no return within " +
                             std::to_string(limitSeconds) + " s; stopped) " + where + "\n";
    detail::writeError(text.data(), text.size());
    keep();
    detail::endNow(kCrashStatus);
}

}  // namespace

namespace detail {

bool watching() { return running.load(); }

void watchdogMain() {
    const std::uint64_t limit = static_cast<std::uint64_t>(limitSeconds) * 1000000;
    for (;;) {
        const std::uint64_t count = callCount.load(std::memory_order_acquire);
        const std::uint64_t start = callStartUs.load(std::memory_order_relaxed);
        const std::uint64_t now = coarseNowUs();
        // Until this call's deadline; with no call, a whole limit, after
        // which the next call (if any) is looked at again.
        std::uint64_t wait = limit;
        if (start != 0) {
            if (now >= start + limit) {
                if (callCount.load(std::memory_order_acquire) == count) hung();
                continue;  // it returned meanwhile
            }
            wait = start + limit - now;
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

void leavePlugin() {
    callStartUs.store(0, std::memory_order_relaxed);
    callCount.fetch_add(1, std::memory_order_release);
}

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
