/*
 * Runs a child process under a time limit, and lets a process report its own crash from a signal
 * handler. The parent side is run(), which forks, polls for the child's end and turns the wait
 * status into a ChildResult. The crash side is set up by reportCrashes(), which prepares the text
 * and the handlers in advance. When calls are watched, the handler wakes the watchdog thread
 * through crashPipe and gives it time to end the process.
 */
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "host/load/call_watch.h"
#include "host/load/process.h"
#include "po/messages.h"

namespace host::process {

std::vector<std::string> arguments(int argc, char** argv) {
    // With argc 0 there is no program name to skip, and the range is empty.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

ChildResult run(const std::string& exe, const std::vector<std::string>& args,
                const std::string& logFile, double timeoutSeconds) {
    ChildResult result;
    std::vector<char*> argv;
    // execv() wants non-const pointers but leaves the strings alone. They point into exe and args,
    // which outlive the call.
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        result.reason = messages::trf("fork failed: %s", std::strerror(errno));
        return result;
    }
    if (pid == 0) {
        const int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        execv(exe.c_str(), argv.data());
        // Reached only when execv() fails. _exit() leaves out the exit handlers and the buffered
        // output copied from the parent, which would otherwise run or appear twice.
        _exit(127);
    }
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.seconds = elapsed;
        // Checked before the limit, so a child found finished counts as finished even if the time
        // is just over.
        if (done == pid) break;
        if (elapsed > timeoutSeconds) {
            kill(pid, SIGKILL);
            // Collects the killed child, which would otherwise stay as a zombie.
            waitpid(pid, &status, 0);
            result.kind = ChildResult::timedOut;
            result.reason =
                messages::trf("no result after %d s: killed", static_cast<int>(timeoutSeconds));
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const char* name = sigabbrev_np(sig);
        result.kind = ChildResult::crashed;
        result.reason = name != nullptr ? messages::trf("killed by signal %d (SIG%s)", sig, name)
                                        : messages::trf("killed by signal %d", sig);
    } else {
        result.kind = ChildResult::exited;
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

void prepareChild() {}

namespace {

// Room to report a stack overflow, which leaves no stack to run on.
alignas(16) char alternateStack[64 * 1024];

void writeAll(const char* text) {
    std::size_t n = std::strlen(text);
    while (n > 0) {
        const ssize_t w = write(2, text, n);
        if (w <= 0) return;
        text += w;
        n -= static_cast<std::size_t>(w);
    }
}

detail::SplitText crashed;  // around the signal's name

// The message goes out in pieces around the signal's short name, since formatting or translating
// here could allocate on a broken heap.
void onCrash(int sig) {
    // Only async-signal-safe calls from here on.
    writeAll("atshost: ");
    writeAll(crashed.before);
    const char* name = sigabbrev_np(sig);
    writeAll(name != nullptr ? name : "?");
    writeAll(crashed.after);
    writeAll(" ");
    writeAll(detail::crashContext);
    writeAll("\n");
    if (detail::watching()) {
        // What must be kept is kept by the watchdog, which ends the process;
        // unless the crash left it unable to, in time.
        detail::handOverCrash();
        // With no descriptors poll() is a plain sleep. Normally the watchdog ends the process
        // before it runs out.
        poll(nullptr, 0, kKeepWaitMs);
    }
    _exit(kCrashStatus);
}

// A crash writes a byte into it; the watchdog waits on its other end.
int crashPipe[2] = {-1, -1};

void* threadMain(void* body) {
    // The plugin's own signals are the plugin's thread's.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    reinterpret_cast<void (*)()>(body)();
    return nullptr;
}

}  // namespace

void reportCrashes() {
    // Translated and split now, while allocating still works; onCrash() only writes the two
    // halves.
    detail::splitAtMark(messages::trf("the plugin crashed (SIG%s)", kFilledLater), crashed);
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = onCrash;
    // Without this flag the handler would run on the overflowed stack and fault again.
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(sig, &action, nullptr);
}

namespace detail {

bool startThread(void (*body)()) {
    // Made before the thread, which waits on the read end. Close-on-exec keeps both ends out of
    // programs started later.
    if (pipe2(crashPipe, O_CLOEXEC) != 0) return false;
    pthread_t thread{};
    if (pthread_create(&thread, nullptr, threadMain, reinterpret_cast<void*>(body)) != 0)
        return false;
    pthread_detach(thread);
    return true;
}

bool waitForCrash(std::uint64_t us) {
    pollfd p{crashPipe[0], POLLIN, 0};
    // Rounded up, so 1500 us waits 2 ms and 1 us does not become a wait of zero. The cap of one
    // hour keeps the value within an int.
    const std::uint64_t ms = (us + 999) / 1000;
    // The byte is not read out, so after a crash each later wait returns at once.
    return poll(&p, 1, ms > 3600000 ? 3600000 : static_cast<int>(ms)) > 0;
}

void handOverCrash() {
    const char c = 'c';
    [[maybe_unused]] const ssize_t n = write(crashPipe[1], &c, 1);
}

void writeError(const char* text, std::size_t size) {
    while (size > 0) {
        // write() may take only part of the text; the loop sends the rest and gives up on an
        // error.
        const ssize_t w = write(2, text, size);
        if (w <= 0) return;
        text += w;
        size -= static_cast<std::size_t>(w);
    }
}

void endNow(int status) { _exit(status); }

std::uint64_t coarseNowUs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000 +
           static_cast<std::uint64_t>(t.tv_nsec) / 1000;
}

}  // namespace detail

}  // namespace host::process
