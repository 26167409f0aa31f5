// umbuchar-messlauf MESSDATEI PROGRAMM [ARGUMENTE...]
// Runs PROGRAMM with its arguments (standard input, output and error as given) and writes to
// MESSDATEI its CPU time in seconds (user and system time) and its peak resident size in bytes;
// exits as PROGRAMM did. bench/targets.py measures through it: on Linux a program takes over as
// its peak what the process that started it had in memory then, and the script may hold far
// more than the program it measures; this small process holds next to nothing.

#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("Aufruf: umbuchar-messlauf MESSDATEI PROGRAMM [ARGUMENTE...]\n", stderr);
        return 2;
    }
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
        std::perror(argv[2]);
        return 127;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        std::perror("wait4");
        return 127;
    }
#ifdef __APPLE__
    const long long peakBytes = usage.ru_maxrss; // bytes on macOS
#else
    const long long peakBytes = usage.ru_maxrss * 1024LL; // kilobytes on Linux
#endif
    const double seconds = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6 +
                           double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr || std::fprintf(out, "%.6f %lld\n", seconds, peakBytes) < 0 ||
        std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 127;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
