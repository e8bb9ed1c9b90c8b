// The file layer: reading a few hundred data files loose, from a plain pack
// and from a Huffman-coded pack (the three one after the other in each
// iteration, the packs' times over the loose one); Huffman decoding speed
// on 8 MB of text shaped like the data files; pack lookups by path depth,
// each folder on the way among 1,000 siblings.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Summary.h"
#include "framework/File.h"
#include "framework/Storage.h"
#include "tests/support/PackWriter.h"

namespace {

constexpr int kFiles = 300;

// Text shaped like the data files: tags, attribute names, numbers.
std::string DataText(std::size_t n, unsigned seed) {
  static const char* kWords[] = {"<Sprite ", "name=\"", "chip_", "\" x=\"", "-12.5", "\" y=\"",
                                 "240", "\" blend=\"ADDITIVE\"", "/>\n", "  ", "<Frame t=\"0.1\"/>\n",
                                 "color=\"FF8000\" "};
  std::string s;
  std::uint32_t x = seed * 2654435761u + 1;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    s += kWords[(x >> 16) % 12];
  }
  s.resize(n);
  return s;
}

std::string FileName(int i) {
  static const char* kFolders[] = {"data/models/", "data/panels/", "data/sounds/", "data/levels/"};
  return std::string(kFolders[i % 4]) + "file_" + std::to_string(i) + ".xml";
}

struct Workspace {
  std::string dir;
  std::vector<std::string> names;
  std::int64_t totalBytes = 0;

  Workspace() {
    char tmpl[] = "/tmp/kestrune-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    testpack::PackWriter plain, coded;
    for (int i = 0; i < kFiles; ++i) {
      const std::string text = DataText(2000 + (i * 7919) % 20000, static_cast<unsigned>(i));
      names.push_back(FileName(i));
      totalBytes += static_cast<std::int64_t>(text.size());
      plain.Add(names.back(), text);
      coded.Add(names.back(), text, true);
      const std::string loose = dir + "/loose/" + names.back();
      std::filesystem::create_directories(std::filesystem::path(loose).parent_path());
      Write(loose, text);
    }
    Write(dir + "/plain.dat", plain.Build());
    Write(dir + "/coded.dat", coded.Build());

    testpack::PackWriter big;
    big.Add("big.xml", DataText(8 << 20, 99), true);
    Write(dir + "/big.dat", big.Build());

    // Lookups: one entry at each of several depths, among many siblings.
    testpack::PackWriter wide;
    for (int depth : {1, 2, 4, 8, 16}) {
      std::string path;
      for (int d = 1; d < depth; ++d) path += "level" + std::to_string(d) + "/";
      for (int s = 0; s < 1000; ++s) wide.Add(path + "sibling_" + std::to_string(s) + ".xml", "x");
      wide.Add(path + "target.xml", "target");
    }
    Write(dir + "/wide.dat", wide.Build());
  }
  ~Workspace() { std::filesystem::remove_all(dir); }

  static void Write(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
};

Workspace& Files() {
  static Workspace w;
  return w;
}

// Reads every file the way FileBuffer does; the thread's CPU seconds.
double ReadAll(const Workspace& w) {
  const double start = benchsummary::ThreadSeconds();
  std::int64_t bytes = 0;
  for (const std::string& name : w.names) {
    FileBuffer b(name.c_str());
    bytes += b.GetSize();
  }
  const double seconds = benchsummary::ThreadSeconds() - start;
  return bytes == w.totalBytes ? seconds : -1;
}

// The data files read loose, from the plain pack and from the coded pack,
// one after the other in each iteration. The packs are opened between the
// timed reads: what is measured is reading, not the header.
void BM_PackOverLoose(benchmark::State& state) {
  Workspace& w = Files();
  benchsummary::Pairs plain, coded;
  for (auto _ : state) {
    ClosePack();
    if (chdir((w.dir + "/loose").c_str()) != 0) state.SkipWithError("chdir");
    const double loose = ReadAll(w);
    if (chdir(w.dir.c_str()) != 0 || !OpenPack((w.dir + "/plain.dat").c_str()))
      state.SkipWithError("pack");
    const double fromPlain = ReadAll(w);
    if (!OpenPack((w.dir + "/coded.dat").c_str())) state.SkipWithError("pack");
    const double fromCoded = ReadAll(w);
    if (loose < 0 || fromPlain < 0 || fromCoded < 0) state.SkipWithError("short read");
    plain.Add(fromPlain, loose);
    coded.Add(fromCoded, loose);
  }
  ClosePack();
  plain.Report(state, "plain");
  coded.Report(state, "coded");
  state.counters["files"] = kFiles;
}

// Opening a coded entry decodes it whole.
void BM_HuffmanDecode(benchmark::State& state) {
  Workspace& w = Files();
  ClosePack();
  if (!OpenPack((w.dir + "/big.dat").c_str())) state.SkipWithError("pack");
  file::Storage* storage = file::GetStorage();
  std::int64_t decoded = 0;
  for (auto _ : state) {
    storage->Lock();
    file::PackHandle* h = storage->OpenEntry("big.xml");
    decoded = h ? h->size : 0;
    if (h) storage->Close(h);
    storage->Unlock();
  }
  state.SetBytesProcessed(state.iterations() * decoded);
  ClosePack();
}

void BM_LookupByDepth(benchmark::State& state) {
  Workspace& w = Files();
  ClosePack();
  if (!OpenPack((w.dir + "/wide.dat").c_str())) state.SkipWithError("pack");
  std::string path;
  for (int d = 1; d < state.range(0); ++d) path += "LEVEL" + std::to_string(d) + "\\";
  path += "Target.xml";
  file::Storage* storage = file::GetStorage();
  for (auto _ : state) {
    storage->Lock();
    file::PackHandle* h = storage->OpenEntry(path.c_str());
    if (!h) state.SkipWithError("lookup");
    storage->Close(h);
    storage->Unlock();
  }
  ClosePack();
}

}  // namespace

BENCHMARK(BM_PackOverLoose)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_HuffmanDecode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_LookupByDepth)->RangeMultiplier(2)->Range(1, 16)->Repetitions(5)
    ->ReportAggregatesOnly();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsummary::Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchsummary::PairRow(reporter, "plain pack read / loose", "BM_PackOverLoose", "plain", 1.05);
  benchsummary::PairRow(reporter, "coded pack read / loose", "BM_PackOverLoose", "coded", 2.0);
  const double rate = reporter.Counter("BM_HuffmanDecode", "bytes_per_second");
  benchsummary::Row("Huffman decode, output", rate < 0 ? rate : rate / 1e6, 350, "MB/s", 1.0,
                    benchsummary::Goal::kAtLeast);
  if (const auto* lookup = reporter.Find("BM_LookupByDepth/1"))
    benchsummary::Row("lookup among 1,000 siblings", 1e6 * lookup->realSeconds, 0.5, "us", 1.0,
                      benchsummary::Goal::kAtMost);
  benchmark::Shutdown();
  return 0;
}
