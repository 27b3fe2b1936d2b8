// SPDX-License-Identifier: GPL-3.0-or-later
// velmaro_bench: measures the console program against the I/O floor.
//
//   velmaro_bench VELMARO WORKDIR [--sizes N,N,...] [--batch FILES] [--repeat R]
//                 [--baseline OTHER]
//   velmaro_bench VELMARO WORKDIR --locate ALIGNMENT [--repeat R]
//
// Scenario 1: one valid alignment with spirals per size (default 1,000,
// 10,000, 100,000 and 1,000,000 intersection points). Scenario 2: a batch
// of small alignments (default 10,000 files of 15 points) converted by one
// invocation. For each it reports the end-to-end time of VELMARO (best of
// R runs), the I/O floor (reading the same inputs and writing files of the
// outputs' sizes with plain buffered stdio, best of R), the child's peak
// resident memory, and the split between reading, geometry and writing
// measured in this process on the same files. The scenarios' runs take
// turns, round after round. With --baseline, the build OTHER runs each
// scenario too, the two builds taking turns within every round, and a
// second table compares their times and peak memory.
//
// With --locate, it measures instead the cost of locating 100,000
// surveyed points on the line of ALIGNMENT (the example): the run with
// --locate against the same run without it, and the points per second.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/generation.h"
#include "app/messages.h"
#include "app/alignment.h"
#include "geometry/walk.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "velmaro_bench: %s\n", what.c_str());
  std::exit(1);
}

// Writes one alignment of n intersection points (n >= 3): a zigzag of
// corners in rows of up to 100 that run east and west in turn, joined by
// legs to the north. Every corner gets a curve with spirals that fit; the
// sense of the curve follows the turn. variant shifts radii and spirals so
// that files of a batch differ.
void WriteAlignment(const fs::path& path, size_t n, unsigned variant) {
  struct P {
    double x, y;
  };
  std::vector<P> corners;
  corners.reserve(n);
  const double x0 = 500000, y0 = 3000000;
  const size_t perRow = 100;
  for (size_t i = 0; i + 2 < n; ++i) {
    const size_t row = i / perRow, k = i % perRow;
    const double along = (row % 2 == 0 ? static_cast<double>(k) : static_cast<double>(perRow - 1 - k));
    corners.push_back({x0 + 1000 + along * 1000, y0 + static_cast<double>(row) * 3000 + (k % 2) * 600.0});
  }
  // The start and end points make a turn of 60 degrees with the first and
  // the last leg, 1000 away.
  auto turned = [](P from, P to, double angle) {
    const double dx = to.x - from.x, dy = to.y - from.y, length = std::hypot(dx, dy);
    const double c = std::cos(angle) * 1000 / length, s = std::sin(angle) * 1000 / length;
    return P{to.x + dx * c - dy * s, to.y + dx * s + dy * c};
  };
  const P start = corners.size() > 1 ? turned(corners[1], corners[0], 1.0471975511965976)
                                     : P{corners[0].x - 1000, corners[0].y};
  const P end = corners.size() > 1
                    ? turned(corners[corners.size() - 2], corners.back(), 1.0471975511965976)
                    : P{corners[0].x + 700, corners[0].y + 700};
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) Fail("cannot write " + path.string());
  std::fprintf(file, "// benchmark alignment, %zu intersection points\r\n", n);
  std::fprintf(file, "QD %.3f %.3f\r\n", start.x, start.y);
  for (size_t i = 0; i < corners.size(); ++i) {
    const P prev = i == 0 ? start : corners[i - 1];
    const P here = corners[i];
    const P next = i + 1 < corners.size() ? corners[i + 1] : end;
    const double cross = (here.x - prev.x) * (next.y - here.y) - (here.y - prev.y) * (next.x - here.x);
    // The file's radius is positive for a right-hand curve.
    const double size = 350.0 + static_cast<double>((variant + i) % 7) * 10;
    const double radius = cross > 0 ? -size : size;
    const double in = 60.0 + static_cast<double>((variant + i) % 5) * 5;
    const double out = 50.0 + static_cast<double>((variant + 3 * i) % 5) * 5;
    if (i % 100 == 50) std::fputs("// next row of corners\r\n", file);
    if (i % 7 == 3) {
      // Spiral parameters A: A^2 = L * R.
      std::fprintf(file, "JDA,%.3f,%.3f,%.1f,%.4f,%.4f\r\n", here.x, here.y, radius,
                   std::sqrt(in * size), std::sqrt(out * size));
    } else {
      std::fprintf(file, "JD  %.3f  %.3f  %.1f  %.1f  %.1f\r\n", here.x, here.y, radius, in, out);
    }
  }
  std::fprintf(file, "ZD %.3f %.3f\r\n", end.x, end.y);
  if (std::fclose(file) != 0) Fail("cannot write " + path.string());
}

struct Child {
  double seconds = 0;
  long maxRssKb = 0;
};

// Runs argv, output thrown away, and waits for it.
int Spawn(std::vector<char*>& argv, rusage& usage) {
  const pid_t pid = fork();
  if (pid < 0) Fail("fork failed");
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    const int none = open("/dev/null", O_RDONLY);
    dup2(none, STDIN_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (wait4(pid, &status, 0, &usage) != pid) Fail("wait failed");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The peak memory the kernel reports for a child counts what it shared
// with its parent before exec, and this process is large after timing the
// stages of a big input. So the child is started by a small copy of this
// program ("--launch RESULT VELMARO ARGS..."), which reports the child's
// time, peak memory and status in the file RESULT.
int Launch(int argc, char** argv) {
  std::vector<char*> args(argv + 3, argv + argc);
  args.push_back(nullptr);
  rusage usage{};
  const auto start = Clock::now();
  const int status = Spawn(args, usage);
  const double seconds = Seconds(start);
  std::FILE* result = std::fopen(argv[2], "w");
  if (!result) return 1;
  std::fprintf(result, "%.9f %ld %d\n", seconds, usage.ru_maxrss, status);
  return std::fclose(result) == 0 ? 0 : 1;
}

// Runs VELMARO over the files with the further options; fails unless it
// exits with 0.
Child RunVelmaro(const std::string& velmaro, const std::vector<fs::path>& inputs, const fs::path& work,
                 const std::vector<std::string>& options = {}) {
  const std::string result = (work / "launch-result").string();
  std::vector<std::string> args = {fs::read_symlink("/proc/self/exe").string(), "--launch", result,
                                   velmaro, "--overwrite"};
  args.insert(args.end(), options.begin(), options.end());
  for (const auto& p : inputs) args.push_back(p.string());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  rusage ignored{};
  if (Spawn(argv, ignored) != 0) Fail("the launcher failed");
  Child child;
  int status = -1;
  std::FILE* file = std::fopen(result.c_str(), "r");
  if (!file || std::fscanf(file, "%lf %ld %d", &child.seconds, &child.maxRssKb, &status) != 3)
    Fail("the launcher left no result");
  std::fclose(file);
  fs::remove(result);
  if (status != 0)
    Fail("velmaro did not convert the benchmark input (exit status " + std::to_string(status) + ")");
  return child;
}

void RemoveOutputs(const std::vector<fs::path>& inputs) {
  std::error_code ignored;
  for (const auto& p : inputs) {
    fs::remove(OutputPath(OutputId::Axes, p), ignored);
    fs::remove(OutputPath(OutputId::Geopak, p), ignored);
  }
}

// Reads every input whole and writes files of the given sizes, with plain
// buffered stdio.
double IoFloor(const std::vector<fs::path>& inputs, const std::vector<uintmax_t>& outputSizes) {
  static std::vector<char> chunk(1 << 16, 'x');
  std::vector<fs::path> outputs;
  for (const auto& p : inputs) {
    outputs.push_back(fs::path(p.string() + ".floor.axes"));
    outputs.push_back(fs::path(p.string() + ".floor.geo"));
  }
  std::error_code ignored;
  for (const auto& p : outputs) fs::remove(p, ignored);
  const auto start = Clock::now();
  size_t checksum = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    std::FILE* in = std::fopen(inputs[i].c_str(), "rb");
    if (!in) Fail("cannot read " + inputs[i].string());
    size_t got;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) checksum += got;
    std::fclose(in);
    for (size_t k = 0; k < 2; ++k) {
      std::FILE* out = std::fopen(outputs[2 * i + k].c_str(), "wb");
      if (!out) Fail("cannot write " + outputs[2 * i + k].string());
      uintmax_t left = outputSizes[2 * i + k];
      while (left > 0) {
        const size_t n = static_cast<size_t>(std::min<uintmax_t>(left, chunk.size()));
        std::fwrite(chunk.data(), 1, n, out);
        left -= n;
      }
      if (std::fclose(out) != 0) Fail("cannot write " + outputs[2 * i + k].string());
    }
  }
  const double seconds = Seconds(start);
  for (const auto& p : outputs) fs::remove(p, ignored);
  if (checksum == 0) Fail("empty input");
  return seconds;
}

class CQuietWindow : public CMainWindow {
 public:
  std::string GetTitle() const override { return "Velmaro"; }
  int ShowBox(BoxKind kind, const std::string& text, const std::string&) override {
    if (kind == BoxKind::Error) Fail("the benchmark input was rejected: " + text);
    return kIdOk;
  }
};

struct Phases {
  double read = 0, geometry = 0, write = 0;
};

// The three stages timed in this process on the same inputs.
Phases TimePhases(const std::vector<fs::path>& inputs) {
  CQuietWindow window;
  Phases phases;
  for (const auto& p : inputs) {
    CAlignment document(window);
    auto start = Clock::now();
    document.Load(p);
    phases.read += Seconds(start);
    start = Clock::now();
    document.FitCurves();
    document.BuildElements();
    phases.geometry += Seconds(start);
    const fs::path axes = p.string() + ".phase.axes", geo = p.string() + ".phase.geo";
    start = Clock::now();
    const bool written = !document.WriteAxes(axes) && !document.WriteGeopak(geo);
    phases.write += Seconds(start);
    if (!written) Fail("cannot write beside " + p.string());
    fs::remove(axes);
    fs::remove(geo);
  }
  return phases;
}

struct Row {
  std::string name;
  size_t points = 0;
  double seconds = 0, floor = 0;
  long maxRssKb = 0;
  double baseSeconds = 0;  // the same of the baseline build
  long baseMaxRssKb = 0;
  Phases phases;
  uintmax_t inputBytes = 0, outputBytes = 0;
};

// One scenario: its inputs and what was measured of it.
struct Scenario {
  Row row;
  std::vector<fs::path> inputs;
  std::vector<uintmax_t> outputSizes;
};

Scenario MakeScenario(const std::string& name, std::vector<fs::path> inputs, size_t points) {
  Scenario scenario;
  scenario.row.name = name;
  scenario.row.points = points;
  scenario.row.seconds = 1e300;
  scenario.row.floor = 1e300;
  scenario.row.baseSeconds = 1e300;
  scenario.inputs = std::move(inputs);
  return scenario;
}

// Runs velmaro once on the scenario, keeping the best time and the peak
// memory; the first run also records the sizes of the outputs.
void RunOnce(Scenario& scenario, const std::string& velmaro, const fs::path& work) {
  Row& row = scenario.row;
  RemoveOutputs(scenario.inputs);
  const Child child = RunVelmaro(velmaro, scenario.inputs, work);
  row.seconds = std::min(row.seconds, child.seconds);
  row.maxRssKb = std::max(row.maxRssKb, child.maxRssKb);
  if (scenario.outputSizes.empty()) {
    for (const auto& p : scenario.inputs) {
      row.inputBytes += fs::file_size(p);
      scenario.outputSizes.push_back(fs::file_size(OutputPath(OutputId::Axes, p)));
      scenario.outputSizes.push_back(fs::file_size(OutputPath(OutputId::Geopak, p)));
      row.outputBytes += scenario.outputSizes[scenario.outputSizes.size() - 2] + scenario.outputSizes.back();
    }
  }
  RemoveOutputs(scenario.inputs);
}

// Runs the baseline build once on the scenario, keeping its best time and
// peak memory.
void RunBaselineOnce(Scenario& scenario, const std::string& baseline, const fs::path& work) {
  Row& row = scenario.row;
  RemoveOutputs(scenario.inputs);
  const Child child = RunVelmaro(baseline, scenario.inputs, work);
  row.baseSeconds = std::min(row.baseSeconds, child.seconds);
  row.baseMaxRssKb = std::max(row.baseMaxRssKb, child.maxRssKb);
  RemoveOutputs(scenario.inputs);
}

// The machine's speed drifts over the seconds a benchmark takes, so the
// runs of all scenarios take turns, round after round, and each keeps its
// best: every scenario sees the same stretches of time. A baseline build
// runs right before or right after the measured one, in turn.
void MeasureAll(std::vector<Scenario>& scenarios, const std::string& velmaro, const std::string& baseline,
                int repeat, const fs::path& work) {
  for (int r = 0; r < repeat; ++r) {
    for (Scenario& scenario : scenarios) {
      if (!baseline.empty() && r % 2 == 0) RunBaselineOnce(scenario, baseline, work);
      RunOnce(scenario, velmaro, work);
      if (!baseline.empty() && r % 2 == 1) RunBaselineOnce(scenario, baseline, work);
      scenario.row.floor = std::min(scenario.row.floor, IoFloor(scenario.inputs, scenario.outputSizes));
    }
  }
  for (Scenario& scenario : scenarios) scenario.row.phases = TimePhases(scenario.inputs);
}

void PrintRow(const Row& row) {
  const double total = row.phases.read + row.phases.geometry + row.phases.write;
  std::printf("%-22s %9zu %9.3f %9.3f %7.2f %9.1f %9.0f %7.2f %6.1f %6.1f %6.1f %9.1f %9.1f\n",
              row.name.c_str(), row.points, row.seconds, row.floor, row.seconds / row.floor,
              static_cast<double>(row.maxRssKb) / 1024.0,
              static_cast<double>(row.maxRssKb) * 1024.0 / static_cast<double>(row.points),
              row.seconds * 1e6 / static_cast<double>(row.points), 100 * row.phases.read / total,
              100 * row.phases.geometry / total, 100 * row.phases.write / total,
              static_cast<double>(row.inputBytes) / 1e6, static_cast<double>(row.outputBytes) / 1e6);
  std::fflush(stdout);
}

// The two builds side by side: best times, their ratio, peak memory per
// point.
void PrintComparison(const std::vector<Scenario>& scenarios) {
  std::printf("\n%-22s %9s %11s %11s %7s %11s %11s\n", "against the baseline", "points", "base s",
              "this s", "ratio", "base B/pt", "this B/pt");
  for (const Scenario& scenario : scenarios) {
    const Row& row = scenario.row;
    const double points = static_cast<double>(row.points);
    std::printf("%-22s %9zu %11.4f %11.4f %7.3f %11.0f %11.0f\n", row.name.c_str(), row.points,
                row.baseSeconds, row.seconds, row.seconds / row.baseSeconds,
                static_cast<double>(row.baseMaxRssKb) * 1024.0 / points,
                static_cast<double>(row.maxRssKb) * 1024.0 / points);
  }
}

// Writes n surveyed points beside the line of the alignment file: at
// stations and offsets (-50 m to 50 m) drawn evenly along it, the same on
// every run.
void WriteSurveyedPoints(const fs::path& alignment, const fs::path& path, size_t n) {
  CQuietWindow window;
  CAlignment document(window);
  if (!document.Load(alignment) || !document.FitCurves() || !document.BuildElements()) Fail("cannot build the line");
  const CWalk walk(document.elements);
  unsigned long long state = 88172645463325252ULL;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) Fail("cannot write " + path.string());
  for (size_t i = 0; i < n; ++i) {
    const LinePoint at = walk.Evaluate(next() * walk.Length());
    const double d = 100 * next() - 50;
    std::fprintf(file, "P%zu %.4f %.4f %.3f\r\n", i + 1, at.point.x() + d * std::cos(at.azimuth),
                 at.point.y() - d * std::sin(at.azimuth), 100 + 10 * next());
  }
  if (std::fclose(file) != 0) Fail("cannot write " + path.string());
}

// The cost of --locate: 100,000 surveyed points located on the example
// line (FILE.located.csv beside the axes and Geopak files), against the
// same run without --locate, the two taking turns, best of repeat.
int MeasureLocating(const std::string& velmaro, const fs::path& example, const fs::path& work, int repeat) {
  constexpr size_t kPoints = 100000;
  const fs::path alignment = work / "example.txt", points = work / "surveyed.txt";
  fs::copy_file(example, alignment, fs::copy_options::overwrite_existing);
  WriteSurveyedPoints(alignment, points, kPoints);
  const std::vector<std::string> locate = {"--locate=" + points.string()};
  double plain = 1e300, located = 1e300;
  for (int r = 0; r < repeat; ++r) {
    plain = std::min(plain, RunVelmaro(velmaro, {alignment}, work).seconds);
    located = std::min(located, RunVelmaro(velmaro, {alignment}, work, locate).seconds);
  }
  const double added = located - plain;
  std::printf("%-34s %9s %9s\n", "example line", "points", "time s");
  std::printf("%-34s %9d %9.3f\n", "without --locate", 0, plain);
  std::printf("%-34s %9zu %9.3f\n", "with --locate", kPoints, located);
  std::printf("\n%zu points located in %.3f s more than the run without them: %.0f points per second"
              " (%.0f with the whole run)\n",
              kPoints, added, static_cast<double>(kPoints) / added, static_cast<double>(kPoints) / located);
  std::error_code ignored;
  fs::remove(points, ignored);
  for (const char* suffix : {"", ".axes", ".geo", ".located.csv"}) fs::remove(alignment.string() + suffix, ignored);
  return 0;
}

std::vector<size_t> ParseSizes(const std::string& text) {
  std::vector<size_t> sizes;
  size_t start = 0;
  while (start < text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    sizes.push_back(std::stoul(text.substr(start, comma - start)));
    start = comma + 1;
  }
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3 && std::strcmp(argv[1], "--launch") == 0) return Launch(argc, argv);
  if (argc < 3) {
    std::fputs("usage: velmaro_bench VELMARO WORKDIR [--sizes N,N,...] [--batch FILES] [--repeat R]"
               " [--baseline OTHER]\n       velmaro_bench VELMARO WORKDIR --locate ALIGNMENT [--repeat R]\n",
               stderr);
    return 2;
  }
  const std::string velmaro = fs::absolute(argv[1]).string();
  const fs::path work = fs::absolute(argv[2]);
  std::vector<size_t> sizes = {1000, 10000, 100000, 1000000};
  size_t batch = 10000;
  int repeat = 3;
  std::string baseline;
  fs::path example;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--sizes") sizes = ParseSizes(argv[i + 1]);
    else if (option == "--batch") batch = std::stoul(argv[i + 1]);
    else if (option == "--repeat") repeat = std::max(1, std::atoi(argv[i + 1]));
    else if (option == "--baseline") baseline = fs::absolute(argv[i + 1]).string();
    else if (option == "--locate") example = fs::absolute(argv[i + 1]);
    else Fail("unknown option " + option);
  }
  fs::create_directories(work);
  if (!example.empty()) return MeasureLocating(velmaro, example, work, repeat);

  std::printf("%-22s %9s %9s %9s %7s %9s %9s %7s %6s %6s %6s %9s %9s\n", "scenario", "points",
              "time s", "floor s", "ratio", "peak MB", "B/point", "us/pt", "read%", "geom%",
              "write%", "in MB", "out MB");
  std::vector<Scenario> scenarios;
  for (size_t n : sizes) {
    const fs::path input = work / ("alignment-" + std::to_string(n) + ".txt");
    WriteAlignment(input, n, 0);
    scenarios.push_back(MakeScenario("one alignment", {input}, n));
  }
  const fs::path folder = work / "batch";
  if (batch > 0) {
    fs::create_directories(folder);
    std::vector<fs::path> inputs;
    for (size_t i = 0; i < batch; ++i) {
      inputs.push_back(folder / ("variant-" + std::to_string(i) + ".txt"));
      WriteAlignment(inputs.back(), 15, static_cast<unsigned>(i));
    }
    scenarios.push_back(MakeScenario("batch of " + std::to_string(batch) + " x 15", inputs, batch * 15));
  }
  MeasureAll(scenarios, velmaro, baseline, repeat, work);
  std::vector<Row> rows;
  Row batchRow;
  for (size_t i = 0; i < scenarios.size(); ++i) {
    PrintRow(scenarios[i].row);
    if (i < sizes.size())
      rows.push_back(scenarios[i].row);
    else
      batchRow = scenarios[i].row;
  }
  if (!baseline.empty()) PrintComparison(scenarios);
  std::error_code ignored;
  if (!std::getenv("VELMARO_BENCH_KEEP")) {
    for (size_t i = 0; i < sizes.size(); ++i) fs::remove(scenarios[i].inputs.front(), ignored);
  }
  if (batch > 0) fs::remove_all(folder, ignored);

  // What the figures mean.
  std::printf("\n");
  auto find = [&](size_t n) -> const Row* {
    for (const Row& r : rows)
      if (r.points == n) return &r;
    return nullptr;
  };
  const Row* big = find(1000000);
  const Row* ten = find(10000);
  if (big) {
    const double ratio = big->seconds / big->floor;
    std::printf("1,000,000 points: %.2f x the I/O floor (expected roughly 12 to 20)\n", ratio);
    const double perPoint = static_cast<double>(big->maxRssKb) * 1024.0 / 1e6;
    std::printf("1,000,000 points: peak memory %.0f bytes per point\n", perPoint);
  }
  if (big && ten) {
    // A run has costs of its own that do not grow with the points (the
    // program's start, creating the files, starting the worker threads),
    // and they weigh far more in a run of 10,000 points than in one of a
    // million. So the growth is judged by what the points add: the time
    // per point from 100,000 to 1,000,000 against that from 10,000 to
    // 100,000.
    const double perPoint = (big->seconds / 1e6) / (ten->seconds / 1e4);
    std::printf("time per point at 1,000,000 / at 10,000: %.2f (the whole run, fixed costs included)\n", perPoint);
    if (const Row* mid = find(100000)) {
      const double upper = (big->seconds - mid->seconds) / 9e5, lower = (mid->seconds - ten->seconds) / 9e4;
      const double growth = upper / lower;
      std::printf("added time per point, 100,000 to 1,000,000 / 10,000 to 100,000: %.2f (linear: near 1)\n",
                  growth);
    }
  }
  if (batch > 0) {
    const double ratio = batchRow.seconds / batchRow.floor;
    std::printf("batch: %.2f x the I/O floor (expected close to it)\n", ratio);
  }
  return 0;
}
