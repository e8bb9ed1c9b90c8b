// The file layer: reading a few hundred data files loose, from a plain pack
// and from a Huffman-coded pack; Huffman decoding speed; pack lookups by
// path depth and by folder width.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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

// Reads every file the way FileBuffer does.
void ReadAll(benchmark::State& state, const char* folder, const char* pack) {
  Workspace& w = Files();
  if (chdir((w.dir + folder).c_str()) != 0) state.SkipWithError("chdir");
  ClosePack();
  if (pack && !OpenPack((w.dir + "/" + pack).c_str())) state.SkipWithError("pack");
  for (auto _ : state) {
    std::int64_t bytes = 0;
    for (const std::string& name : w.names) {
      FileBuffer b(name.c_str());
      bytes += b.GetSize();
    }
    if (bytes != w.totalBytes) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(state.iterations() * w.totalBytes);
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(kFiles), benchmark::Counter::kIsIterationInvariantRate);
  ClosePack();
}

void BM_ReadLoose(benchmark::State& state) { ReadAll(state, "/loose", nullptr); }
void BM_ReadPlainPack(benchmark::State& state) { ReadAll(state, "", "plain.dat"); }
void BM_ReadCodedPack(benchmark::State& state) { ReadAll(state, "", "coded.dat"); }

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

BENCHMARK(BM_ReadLoose)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPlainPack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCodedPack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HuffmanDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupByDepth)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16);

BENCHMARK_MAIN();
