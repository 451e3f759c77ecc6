/* Preloaded by scripts/ci.d/40-valgrind.sh into the tests' own drivers that
 * are not ours (CMake running a test script, Python, a shell), which then run
 * natively: memcheck on CMake alone costs seconds a test and checks nothing of
 * this project. Every program they start that is one of this build's
 * (an ELF file under DOORCTL_MEMCHECK_BUILD) starts under Valgrind instead,
 * with the options in DOORCTL_MEMCHECK_OPTIONS (one a line) and without this
 * library; anything else starts as asked and inherits it.
 * Between fork and exec nothing here allocates: the lists live on the stack. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern char** environ;

enum { most_args = 4096, most_options = 64, options_size = 16384 };

typedef int (*execve_fn)(const char*, char* const[], char* const[]);
typedef int (*spawn_fn)(pid_t*, const char*, const posix_spawn_file_actions_t*,
                        const posix_spawnattr_t*, char* const[], char* const[]);

static execve_fn real_execve(void) { return (execve_fn)dlsym(RTLD_NEXT, "execve"); }
static spawn_fn real_spawn(void) { return (spawn_fn)dlsym(RTLD_NEXT, "posix_spawn"); }

/* FILE as execvp would find it on PATH, into OUT; 0 when it is not there.
 * Only to know whether it is ours: anything else goes to the real call. */
static int on_path(const char* file, char* out) {
    if (strchr(file, '/')) {
        if (strlen(file) >= PATH_MAX) return 0;
        strcpy(out, file);
        return 1;
    }
    const char* path = getenv("PATH");
    if (!path) path = "/usr/local/bin:/usr/bin:/bin";
    while (*path) {
        const char* end = strchr(path, ':');
        size_t n = end ? (size_t)(end - path) : strlen(path);
        if (n + 1 + strlen(file) < PATH_MAX) {
            memcpy(out, path, n);
            out[n] = '/';
            strcpy(out + n + 1, file);
            if (access(out, X_OK) == 0) return 1;
        }
        if (!end) break;
        path = end + 1;
    }
    return 0;
}

/* One of this build's programs: an ELF file under the build folder. */
static int ours(const char* path) {
    const char* build = getenv("DOORCTL_MEMCHECK_BUILD");
    if (!build || !*build) return 0;
    char full[PATH_MAX];
    if (path[0] == '/') {
        if (strlen(path) >= PATH_MAX) return 0;
        strcpy(full, path);
    } else {
        if (!getcwd(full, sizeof full) || strlen(full) + 1 + strlen(path) >= PATH_MAX) return 0;
        strcat(full, "/");
        strcat(full, path);
    }
    size_t n = strlen(build);
    if (strncmp(full, build, n) != 0 || full[n] != '/') return 0;
    int fd = open(full, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char magic[4];
    ssize_t got = read(fd, magic, 4);
    close(fd);
    return got == 4 && memcmp(magic, "\177ELF", 4) == 0;
}

/* valgrind OPTION... PATH ARGV[1]..., into OUT, with the options' text copied
 * into TEXT; the environment ENVP without LD_PRELOAD into ENV_OUT. */
static int memcheck_command(const char* path, char* const argv[], char* const envp[], char** out,
                            char* text, char** env_out) {
    const char* valgrind = getenv("DOORCTL_MEMCHECK_VALGRIND");
    const char* options = getenv("DOORCTL_MEMCHECK_OPTIONS");
    if (!valgrind || !options || strlen(options) >= options_size) return 0;
    strcpy(text, options);
    int n = 0;
    out[n++] = (char*)valgrind;
    for (char* line = text; *line && n < most_options;) {
        char* end = strchr(line, '\n');
        if (end) *end = '\0';
        if (*line) out[n++] = line;
        if (!end) break;
        line = end + 1;
    }
    out[n++] = (char*)path;
    for (int i = 1; argv[i]; ++i) {
        if (n + 1 >= most_args) return 0;
        out[n++] = argv[i];
    }
    out[n] = NULL;
    int m = 0;
    for (int i = 0; envp[i]; ++i) {
        if (m + 1 >= most_args) return 0;
        if (strncmp(envp[i], "LD_PRELOAD=", 11) != 0) env_out[m++] = envp[i];
    }
    env_out[m] = NULL;
    return 1;
}

int execve(const char* path, char* const argv[], char* const envp[]) {
    if (ours(path)) {
        char *args[most_args], *env[most_args], text[options_size];
        if (memcheck_command(path, argv, envp, args, text, env))
            return real_execve()(args[0], args, env);
    }
    return real_execve()(path, argv, envp);
}

int execv(const char* path, char* const argv[]) { return execve(path, argv, environ); }

int execvpe(const char* file, char* const argv[], char* const envp[]) {
    char path[PATH_MAX];
    if (on_path(file, path) && ours(path)) return execve(path, argv, envp);
    typedef int (*fn)(const char*, char* const[], char* const[]);
    return ((fn)dlsym(RTLD_NEXT, "execvpe"))(file, argv, envp);
}

int execvp(const char* file, char* const argv[]) {
    char path[PATH_MAX];
    if (on_path(file, path) && ours(path)) return execve(path, argv, environ);
    typedef int (*fn)(const char*, char* const[]);
    return ((fn)dlsym(RTLD_NEXT, "execvp"))(file, argv);
}

int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attr, char* const argv[], char* const envp[]) {
    if (ours(path)) {
        char *args[most_args], *env[most_args], text[options_size];
        if (memcheck_command(path, argv, envp, args, text, env))
            return real_spawn()(pid, args[0], actions, attr, args, env);
    }
    return real_spawn()(pid, path, actions, attr, argv, envp);
}

int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attr, char* const argv[], char* const envp[]) {
    char path[PATH_MAX];
    if (on_path(file, path) && ours(path)) return posix_spawn(pid, path, actions, attr, argv, envp);
    return ((spawn_fn)dlsym(RTLD_NEXT, "posix_spawnp"))(pid, file, actions, attr, argv, envp);
}
