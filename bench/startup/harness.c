/* Runs two programs alternately on the same input and output files and reports
   the median wall time of each and their ratio, then the peak resident set of each.

   usage: harness RUNS INPUT OUTPUT PROGRAM MINIMAL

   Peak RSS is read from /proc/<pid>/status (VmHWM) at the moment the traced child
   exits: the high-water mark of the program's own address space, free of whatever
   the launching process had mapped before exec. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static const char* inputPath;
static const char* outputPath;

static void wireStandardStreams(void) {
  int in = open(inputPath, O_RDONLY);
  int out = open(outputPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) _exit(126);
  dup2(in, 0);
  dup2(out, 1);
  close(in);
  close(out);
}

static long long nowNs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static long long timedRun(const char* exe) {
  long long start = nowNs();
  pid_t child = vfork();
  if (child == 0) {
    wireStandardStreams();
    execl(exe, exe, (char*)NULL);
    _exit(127);
  }
  int status;
  waitpid(child, &status, 0);
  long long elapsed = nowNs() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "%s failed (status %d)\n", exe, status);
    exit(1);
  }
  return elapsed;
}

static long peakRssKiB(const char* exe) {
  pid_t child = fork();
  if (child == 0) {
    wireStandardStreams();
    ptrace(PTRACE_TRACEME, 0, NULL, NULL);
    execl(exe, exe, (char*)NULL);
    _exit(127);
  }
  int status;
  waitpid(child, &status, 0); /* stopped at exec */
  ptrace(PTRACE_SETOPTIONS, child, NULL, (void*)PTRACE_O_TRACEEXIT);
  ptrace(PTRACE_CONT, child, NULL, NULL);
  long peak = -1;
  while (waitpid(child, &status, 0) == child && !WIFEXITED(status) && !WIFSIGNALED(status)) {
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      char path[64], line[256];
      snprintf(path, sizeof path, "/proc/%d/status", (int)child);
      FILE* f = fopen(path, "r");
      while (f && fgets(line, sizeof line, f))
        if (strncmp(line, "VmHWM:", 6) == 0) peak = strtol(line + 6, NULL, 10);
      if (f) fclose(f);
      ptrace(PTRACE_CONT, child, NULL, NULL);
    } else {
      ptrace(PTRACE_CONT, child, NULL, (void*)(long)(WIFSTOPPED(status) ? WSTOPSIG(status) : 0));
    }
  }
  return peak;
}

static int byValue(const void* a, const void* b) {
  long long x = *(const long long*)a, y = *(const long long*)b;
  return (x > y) - (x < y);
}

static double median(long long* values, int count) {
  qsort(values, (size_t)count, sizeof *values, byValue);
  return count % 2 ? (double)values[count / 2]
                   : ((double)values[count / 2 - 1] + (double)values[count / 2]) / 2.0;
}

int main(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: %s RUNS INPUT OUTPUT PROGRAM MINIMAL\n", argv[0]);
    return 2;
  }
  int runs = atoi(argv[1]);
  inputPath = argv[2];
  outputPath = argv[3];
  const char* exes[2] = {argv[4], argv[5]};
  long long* times[2] = {calloc((size_t)runs, sizeof(long long)),
                         calloc((size_t)runs, sizeof(long long))};
  timedRun(exes[0]); /* warm the page cache */
  timedRun(exes[1]);
  for (int i = 0; i < runs; ++i) {
    int first = i % 2; /* alternate which one goes first */
    times[first][i] = timedRun(exes[first]);
    times[1 - first][i] = timedRun(exes[1 - first]);
  }
  double medians[2];
  for (int k = 0; k < 2; ++k) {
    medians[k] = median(times[k], runs);
    printf("%-8s median %8.1f us  min %8.1f us  peak RSS %ld KiB\n", k == 0 ? "program" : "minimal",
           medians[k] / 1000.0, (double)times[k][0] / 1000.0, peakRssKiB(exes[k]));
  }
  double ratio = medians[0] / medians[1];
  printf("ratio of medians (program / minimal C) over %d alternating runs: %.3f\n", runs, ratio);
  return ratio <= 1.0 ? 0 : 1;
}
