// Watches a program's presents from outside, for `make bench-desktop`: loaded with
// LD_PRELOAD into the game and into the floor alike, it wraps SDL_RenderPresent, so both are
// measured the same way and neither needs to report anything itself.
//
// It writes lines to the file descriptor in LANEHOP_BENCH_FD:
//   first NS                   the monotonic clock (ns) when the first present returned
//   window PRESENTS NS CPU_US  over the window that starts LANEHOP_BENCH_WARMUP seconds
//                              after the first present and lasts LANEHOP_BENCH_WINDOW
//                              seconds: the presents, their wall time and the process's CPU
//                              time (every thread: the renderer's too)
#include <dlfcn.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

struct SDL_Renderer;

namespace {

int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t CpuUs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto us = [](const timeval& t) { return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_usec; };
  return us(usage.ru_utime) + us(usage.ru_stime);
}

double EnvSeconds(const char* name, double fallback) {
  const char* text = std::getenv(name);
  return text ? std::strtod(text, nullptr) : fallback;
}

void Say(const char* line, int length) {
  static const int fd = [] {
    const char* text = std::getenv("LANEHOP_BENCH_FD");
    return text ? std::atoi(text) : -1;
  }();
  if (fd >= 0 && length > 0 && write(fd, line, static_cast<size_t>(length)) < 0) {
    // The harness has gone: nothing to tell.
  }
}

struct Watch {
  int64_t presents = 0;
  int64_t firstNs = 0;
  int64_t windowStartNs = 0, windowStartCpu = 0, windowPresents = 0;
  bool done = false;
  int64_t warmupNs = static_cast<int64_t>(EnvSeconds("LANEHOP_BENCH_WARMUP", 1.0) * 1e9);
  int64_t windowNs = static_cast<int64_t>(EnvSeconds("LANEHOP_BENCH_WINDOW", 15.0) * 1e9);
};

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  using Present = void (*)(SDL_Renderer*);
  static const Present real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  static Watch watch;
  if (real) real(renderer);
  int64_t now = NowNs();
  char line[128];
  if (++watch.presents == 1) {
    watch.firstNs = now;
    Say(line, std::snprintf(line, sizeof line, "first %lld\n", static_cast<long long>(now)));
    return;
  }
  if (watch.done) return;
  if (watch.windowStartNs == 0) {
    if (now - watch.firstNs < watch.warmupNs) return;
    watch.windowStartNs = now;
    watch.windowStartCpu = CpuUs();
    return;
  }
  ++watch.windowPresents;
  if (now - watch.windowStartNs < watch.windowNs) return;
  watch.done = true;
  Say(line, std::snprintf(line, sizeof line, "window %lld %lld %lld\n", static_cast<long long>(watch.windowPresents),
                          static_cast<long long>(now - watch.windowStartNs),
                          static_cast<long long>(CpuUs() - watch.windowStartCpu)));
}
