// datagen: makes the pictures, fonts, sounds and music of the game's data set.
//
//   kes_datagen <output folder> <typeface folder>
//
// The output folder becomes the top of a data tree (Data/..., Resources/...)
// that the build lays beside the program, next to the hand-written files of
// data/. The typeface folder holds DejaVu Sans (Debian's fonts-dejavu-core).
// Jobs run on threads of their own; each writes only its own files, and the
// same inputs always give the same bytes.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tools/datagen/ChipPictures.h"
#include "tools/datagen/FontAtlas.h"
#include "tools/datagen/GuiPictures.h"
#include "tools/datagen/ScenePictures.h"
#include "tools/datagen/Sounds.h"

namespace {

// The game's fonts: "main" for captions over pictures and buttons (with a
// shadow of its own), "text" for small labels and the chips' value counts,
// "body" for running text, "title" for headings, "number" for the level
// buttons.
bool WriteFonts(const std::string& folder, const std::string& regular, const std::string& bold) {
  struct Font {
    const char* name;
    const std::string& typeface;
    int size;
    int lineGap;
    int shadowDy;  // 0: no shadow
    float shadowSigma;
  };
  const Font fonts[] = {{"main", bold, 22, 0, 2, 1.2f},    {"text", bold, 14, 0, 0, 0},
                        {"body", regular, 19, 3, 0, 0},    {"title", bold, 40, 0, 3, 2.0f},
                        {"number", bold, 27, 0, 0, 0}};
  for (const Font& f : fonts) {
    datagen::FontStyle style;
    style.typeface = f.typeface;
    style.pixelSize = f.size;
    style.lineGap = f.lineGap;
    style.shadow = f.shadowDy > 0;
    style.shadowDy = f.shadowDy;
    style.shadowSigma = f.shadowSigma;
    if (!datagen::WriteFont(style, folder, "Data/Fonts", f.name)) return false;
  }
  return true;
}

bool MakeFolder(const std::string& path) {
  std::string partial;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    if (i < path.size()) partial += path[i];
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <output folder> <typeface folder>\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1], faces = argv[2];
  const std::string bold = faces + "/DejaVuSans-Bold.ttf";
  const std::string regular = faces + "/DejaVuSans.ttf";
  const std::string pictures = out + "/Data/Pictures";
  for (const char* sub : {"/Data/Chips", "/Data/Pictures", "/Data/Fonts", "/Data/Sounds",
                          "/Data/Music", "/Resources"}) {
    if (!MakeFolder(out + sub)) {
      std::fprintf(stderr, "datagen: can't make %s%s\n", out.c_str(), sub);
      return 1;
    }
  }

  struct Job {
    const char* what;
    std::function<bool()> run;
  };
  const std::vector<Job> jobs = {
      {"chips", [&] { return datagen::WriteChipPictures(out + "/Data/Chips", bold); }},
      {"buttons", [&] { return datagen::WriteButtons(pictures); }},
      {"level buttons", [&] { return datagen::WriteLevelButtons(pictures); }},
      {"widgets", [&] { return datagen::WriteWidgets(pictures); }},
      {"dialog cards", [&] { return datagen::WriteDialogs(pictures); }},
      {"menu background",
       [&] { return datagen::WriteMenuBackground(pictures + "/bg_menu.png", bold); }},
      {"play background", [&] { return datagen::WritePlayBackground(pictures + "/bg_play.png"); }},
      {"logo", [&] { return datagen::WriteLogo(pictures + "/logo.png", regular, bold); }},
      {"icon", [&] { return datagen::WriteIcon(out + "/Resources/icon101.png", bold); }},
      {"fonts", [&] { return WriteFonts(out + "/Data/Fonts", regular, bold); }},
      {"sound effects", [&] { return datagen::WriteSoundEffects(out + "/Data/Sounds"); }},
      {"menu tune", [&] { return datagen::WriteMenuTune(out + "/Data/Music"); }},
      {"play tune", [&] { return datagen::WritePlayTune(out + "/Data/Music"); }},
  };
  std::vector<char> ok(jobs.size(), 0);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < jobs.size(); ++i)
    threads.emplace_back([&, i] { ok[i] = jobs[i].run() ? 1 : 0; });
  for (std::thread& t : threads) t.join();
  int failed = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (ok[i]) continue;
    std::fprintf(stderr, "datagen: the %s were not made\n", jobs[i].what);
    ++failed;
  }
  return failed ? 1 : 0;
}
