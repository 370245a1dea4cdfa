// The soak: plays a scenario script again and again in one process, each loop a new game as
// `downtown play --script FILE --fresh` makes it, and prints the resident memory after each loop,
// so that memory the game keeps from one run to the next shows as growth.
// Usage: soak_runner SCRIPT HOURS   (HOURS may be a fraction: 0.05 is three minutes)
#include "app/Run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

namespace {

// Counts what the game writes and keeps none of it.
class CountingBuffer : public std::streambuf {
public:
    long long count = 0;

protected:
    int overflow(int c) override
    {
        ++count;
        return c;
    }
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        count += n;
        return n;
    }
};

long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    char* end = nullptr;
    const double hours = argc == 3 ? std::strtod(argv[2], &end) : 0;
    if (argc != 3 || end == argv[2] || *end != '\0' || !(hours > 0)) {
        std::fprintf(stderr, "usage: soak_runner SCRIPT HOURS\n");
        return 2;
    }
    dt::PlayOptions options;
    options.script = argv[1];
    options.fresh = true;

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto stop = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::ratio<3600>>(hours));
    long firstRss = 0, secondRss = 0, lastRss = 0, peakRss = 0;
    int loops = 0;
    do {
        CountingBuffer outBuffer;
        std::ostream out(&outBuffer);
        std::ostringstream err;
        const auto loopStart = Clock::now();
        const int status = dt::play(options, out, err);
        ++loops;
        lastRss = residentKilobytes();
        if (loops == 1) firstRss = lastRss;
        if (loops == 2) secondRss = lastRss;
        peakRss = std::max(peakRss, lastRss);
        const double seconds = std::chrono::duration<double>(Clock::now() - loopStart).count();
        std::printf("soak: loop %d: exit %d in %.2f s, %lld bytes of trace, resident %ld kB (%+ld kB since loop 1)\n",
                    loops, status, seconds, outBuffer.count, lastRss, lastRss - firstRss);
        std::fflush(stdout);
        if (status != 0) {
            std::fprintf(stderr, "soak: %s failed in loop %d:\n%s", argv[1], loops, err.str().c_str());
            return 1;
        }
    } while (Clock::now() < stop);
    const double elapsedHours = std::chrono::duration<double, std::ratio<3600>>(Clock::now() - start).count();
    // glibc raises its mmap threshold when the first loop frees its large blocks, so the heap grows
    // once in the second loop and keeps those pages: growth counts from there.
    std::printf("soak: %d loops of %s in %.3f h; resident %ld kB after loop 1, %ld kB after loop 2, %ld kB after "
                "the last (%+ld kB since loop 2), at most %ld kB\n",
                loops, argv[1], elapsedHours, firstRss, secondRss, lastRss, loops >= 2 ? lastRss - secondRss : 0, peakRss);
    return 0;
}
