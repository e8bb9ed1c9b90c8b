// Code above the platform layer reads like the engine it was written as:
// SDL, GL, curl, libjpeg and the dynamic loader are reached through
// platform/ only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tests/support/TestEnv.h"

TEST(Layers, NoPlatformLibraryHeaderAbovePlatform) {
  const std::regex forbidden(R"(^\s*#\s*include\s*[<"](SDL2?/|SDL[_.]|GL/|GLES|EGL/|KHR/|platform/Sdl|curl/|jpeglib|jerror|jconfig|jmorecfg|dlfcn|link\.h))");
  std::string offenders;
  for (const char* folder : {"app", "framework", "render", "audio", "gui", "game", "online"}) {
    const std::filesystem::path root = testenv::SourcePath(folder);
    if (!std::filesystem::exists(root)) continue;
    for (auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      const auto ext = entry.path().extension();
      if (ext != ".h" && ext != ".cpp" && ext != ".c") continue;
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line))
        if (std::regex_search(line, forbidden))
          offenders += entry.path().string() + ": " + line + "\n";
      in.close();
    }
  }
  EXPECT_TRUE(offenders.empty()) << offenders;
}
