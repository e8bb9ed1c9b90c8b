// What the benchmark programs share: timing pairs of our work and a peer's
// taken back to back, and the closing table. Each program prints its rows
// (measure, ours, the peer or the limit, the ratio, the goal) after its own
// output; tools/bench.sh gathers the rows of every program into one table.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchsummary {

inline double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
// Wall time, and the CPU time of every thread of the process (a software
// rasteriser draws on threads of its own).
inline double WallSeconds() { return Seconds(CLOCK_MONOTONIC); }
inline double ProcessSeconds() { return Seconds(CLOCK_PROCESS_CPUTIME_ID); }
// The calling thread's CPU time: what a single-threaded piece of work costs,
// whatever else the machine runs.
inline double ThreadSeconds() { return Seconds(CLOCK_THREAD_CPUTIME_ID); }

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  const std::size_t mid = v.size() / 2;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
  const double upper = v[mid];
  if (v.size() % 2) return upper;
  return (*std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid)) + upper) / 2;
}

// Our time and the peer's for the same work, one pair an iteration, so that
// a machine whose load changes during the run weighs on both alike. The
// ratio is the median of the pairs' own ratios: a pair slowed by a burst of
// load elsewhere moves it no more than any other pair.
class Pairs {
 public:
  void Add(double ours, double peer) {
    ours_.push_back(ours);
    peer_.push_back(peer);
    if (peer > 0) ratios_.push_back(ours / peer);
  }
  // Counters <name>_ours_ms, <name>_peer_ms and <name>_ratio (medians).
  void Report(benchmark::State& state, const std::string& name) const {
    state.counters[name + "_ours_ms"] = 1e3 * Median(ours_);
    state.counters[name + "_peer_ms"] = 1e3 * Median(peer_);
    state.counters[name + "_ratio"] = Median(ratios_);
  }

 private:
  std::vector<double> ours_, peer_, ratios_;
};

// Console output as usual; keeps each benchmark's counters and times from
// its "median" aggregate (or its only run) for the table.
class Reporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, as the library's own reporter does.
  Reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

  struct Figures {
    std::map<std::string, double> counters;
    double realSeconds = 0;  // a single iteration's
  };

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      Figures& f = figures_[Key(run)];
      for (const auto& [name, counter] : run.counters) f.counters[name] = counter.value;
      f.realSeconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Null when the benchmark did not run (filtered out, or skipped).
  const Figures* Find(const std::string& name) const {
    const auto it = figures_.find(name);
    return it == figures_.end() ? nullptr : &it->second;
  }
  double Counter(const std::string& name, const std::string& counter) const {
    const Figures* f = Find(name);
    if (!f) return -1;
    const auto it = f->counters.find(counter);
    return it == f->counters.end() ? -1 : it->second;
  }

 private:
  // The function name and its arguments ("BM_GlOverSdl/1000").
  static std::string Key(const Run& run) {
    return run.run_name.args.empty() ? run.run_name.function_name
                                     : run.run_name.function_name + "/" + run.run_name.args;
  }
  std::map<std::string, Figures> figures_;
};

// Which side of the goal a ratio must stay.
enum class Goal { kAtMost, kAtLeast, kEqual };

inline void PrintRow(const std::string& measure, const std::string& ours, const std::string& peer,
                     double ratio, double goal, Goal kind) {
  const bool met = kind == Goal::kAtMost    ? ratio <= goal
                   : kind == Goal::kAtLeast ? ratio >= goal
                                            : std::fabs(ratio - goal) < 1e-9;
  const char* sign = kind == Goal::kAtMost ? "<=" : kind == Goal::kAtLeast ? ">=" : "=";
  std::printf("| %s | %s | %s | %.3f | %s %.2f | %s |\n", measure.c_str(), ours.c_str(),
              peer.c_str(), ratio, sign, goal, met ? "met" : "MISSED");
}

inline std::string Figure(double value, const char* unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3g%s%s", value, unit[0] ? " " : "", unit);
  return text;
}

// One row of the table: "| measure | ours | peer or limit | ratio | goal |".
// Rows with a missing figure (a negative one) are left out.
inline void Row(const std::string& measure, double ours, double peer, const char* unit,
                double goal, Goal kind) {
  if (ours < 0 || peer <= 0) return;
  PrintRow(measure, Figure(ours, unit), Figure(peer, unit), ours / peer, goal, kind);
}

// A row whose ratio comes from the pairs (median of the pairs' ratios).
inline void PairRow(const Reporter& r, const std::string& measure, const std::string& benchmark,
                    const std::string& pairs, double goal) {
  const double ours = r.Counter(benchmark, pairs + "_ours_ms");
  const double peer = r.Counter(benchmark, pairs + "_peer_ms");
  const double ratio = r.Counter(benchmark, pairs + "_ratio");
  if (ours < 0 || peer <= 0 || ratio < 0) return;
  PrintRow(measure, Figure(ours, "ms"), Figure(peer, "ms"), ratio, goal, Goal::kAtMost);
}

}  // namespace benchsummary
