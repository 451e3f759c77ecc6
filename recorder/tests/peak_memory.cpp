// Runs a command and says its peak memory, for the desk's memory test:
// exits 1 when the command's resident set passed LIMIT_MB at any time, else
// with the command's own status.
//
//   atsrec_peak_memory LIMIT_MB COMMAND [ARG...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: atsrec_peak_memory LIMIT_MB COMMAND [ARG...]\n");
        return 2;
    }
    const long limitKb = std::atol(argv[1]) * 1024;
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        execv(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return 2;
    std::printf("peak memory %ld KB (limit %ld KB)\n", usage.ru_maxrss, limitKb);
    if (usage.ru_maxrss > limitKb) return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
