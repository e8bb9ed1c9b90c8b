// The game's data set as the build lays it beside the program: a renderer
// on the recording device, an application to load data files with, the
// current folder at the top of the data tree, and the log of the loads.
// Helpers read the hand-written files as XML and the pictures through the
// engine's own PNG reader.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/File.h"
#include "framework/Log.h"
#include "framework/Singleton.h"
#include "framework/StringTable.h"
#include "platform/D3D8Test.h"
#include "platform/Win32.h"
#include "render/device/Gfx.h"
#include "render/device/Gfx_DX8.h"
#include "render/image/ImageLoaders.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWindow.h"

namespace datatest {

// The folder the program runs in, where the build put the data tree.
inline std::string DataTree() {
  const std::string exe = testenv::ExePath();
  return exe.substr(0, exe.find_last_of('/'));
}

// A picture decoded as the engine decodes it: B, G, R, A bytes a pixel.
struct Picture {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> bytes;
  std::uint8_t Alpha(std::uint32_t x, std::uint32_t y) const {
    return bytes[(static_cast<std::size_t>(y) * width + x) * 4 + 3];
  }
};

inline Picture ReadPicture(const std::string& name) {
  Picture p;
  FileHandle f = FileOpen(name.c_str(), "rb");
  if (!f) return p;
  std::uint8_t* pixels = LoadPNG(f, &p.width, &p.height, nullptr, nullptr, 3);
  FileClose(f);
  if (pixels) {
    p.bytes.assign(pixels, pixels + static_cast<std::size_t>(p.width) * p.height * 4);
    FreeImagePixels(pixels);
  }
  return p;
}

// A data file parsed for reading what it names.
inline std::unique_ptr<TiXmlDocument> ReadXml(const std::string& name) {
  auto doc = std::make_unique<TiXmlDocument>();
  EXPECT_TRUE(doc->LoadFile(name.c_str())) << name << ": " << doc->ErrorDesc();
  return doc;
}

// Every element of a tree, depth first.
template <typename F>
void Walk(const TiXmlElement* e, F&& visit) {
  for (; e; e = e->NextSiblingElement()) {
    visit(e);
    Walk(e->FirstChildElement(), visit);
  }
}

inline std::string Attribute(const TiXmlElement* e, const char* name) {
  const char* v = e->Attribute(name);
  return v ? v : "";
}

class DataApp : public Application {
 public:
  DataApp() : Application(nullptr) {}
};

// A test whose files are named from the top of the data tree.
class InDataTree : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldDir = cwd;
    ASSERT_EQ(chdir(DataTree().c_str()), 0);
  }
  void TearDown() override {
    if (!oldDir.empty()) { EXPECT_EQ(chdir(oldDir.c_str()), 0); }
  }

  std::string oldDir;
};

class DataSet : public InDataTree {
 protected:
  void SetUp() override {
    logPath = testenv::MakeTempDir("datalog") + "/log.txt";
    SetLogPath(logPath.c_str());
    app = std::make_unique<DataApp>();
    InDataTree::SetUp();
  }
  void TearDown() override {
    SingletonDestroyList::GetOrCreate()->DestroyAll();
    d3dtest::UninstallRecorder();
    testenv::CloseWindow(window, "KesDataTest");
    app.reset();
    SetLogPath("");
    InDataTree::TearDown();
  }

  // A renderer on the recording device, so that textures can be made.
  void StartRenderer() {
    d3dtest::InstallRecorder();
    window = testenv::OpenWindow("KesDataTest", 1024, 768);
    ASSERT_NE(window, nullptr);
    windowedRect = RECT{0, 0, 1024, 768};
    fullRect = windowedRect;
    gfx = new Gfx_DX8();
    Singleton<Gfx>::Replace(gfx);
    gfx->SetWindow(window, &windowedRect, &fullRect, WS_CAPTION, WS_POPUP);
    ASSERT_TRUE(gfx->Init(1024, 768, true, 32, false, true));
  }

  // The log lines that report something the data lacks.
  std::vector<std::string> Complaints() const {
    std::vector<std::string> out;
    const std::string log = testenv::ReadFile(logPath);
    std::size_t at = 0;
    while (at < log.size()) {
      std::size_t end = log.find('\n', at);
      if (end == std::string::npos) end = log.size();
      std::string line = log.substr(at, end - at), lower = line;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower.find("can't") != std::string::npos || lower.find("not found") != std::string::npos ||
          lower.find("exist") != std::string::npos)
        out.push_back(line);
      at = end + 1;
    }
    return out;
  }

  // Loads what the configuration names, as its full pass would, except the
  // panel and style files, whose loaders need the game's callbacks (the
  // whole-game tests load those); returns the files loaded.
  std::vector<std::string> LoadConfiguration() {
    std::vector<std::string> loaded;
    auto config = ReadXml("Data/config.xml");
    const TiXmlElement* root = config->RootElement();
    EXPECT_NE(root, nullptr);
    if (!root) return loaded;
    EXPECT_STREQ(root->Value(), "Data");
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
      const std::string kind = e->Value(), name = Attribute(e, "name");
      SCOPED_TRACE(kind + " " + name);
      if (kind == "Data" || kind == "Animations") {
        auto file = ReadXml(name);
        const TiXmlElement* fileRoot = file->RootElement();
        EXPECT_NE(fileRoot, nullptr);
        if (!fileRoot) continue;
        const std::string what = fileRoot->Value();
        if (what == "Panels" || what == "Styles") continue;
        EXPECT_TRUE(app->LoadDataFile(name.c_str(), nullptr));
        loaded.push_back(name);
      } else if (kind == "Localisation") {
        EXPECT_TRUE(GetStringTable()->LoadLocalisation(name.c_str()));
        loaded.push_back(name);
      } else if (kind == "Logo") {
        const std::uint32_t t = gfx->LoadTexture(name.c_str());
        EXPECT_NE(t, kNoTexture);
        const math::vector2 size = gfx->GetImageSize(name.c_str());
        EXPECT_EQ(size.x, 1024.0f);
        EXPECT_EQ(size.y, 768.0f);
        gfx->ReleaseTexture(t);
        // Numbers, not texts: "12" holds longer than "3.4".
        double time = 0, hold = 0;
        EXPECT_EQ(e->QueryDoubleAttribute("time", &time), TIXML_SUCCESS);
        EXPECT_EQ(e->QueryDoubleAttribute("hold", &hold), TIXML_SUCCESS);
        EXPECT_GT(hold, 0.0);
        EXPECT_GT(time, hold) << "no time left to fade in and out";
      }
    }
    return loaded;
  }

  std::string logPath;
  std::unique_ptr<DataApp> app;
  HWND window = nullptr;
  RECT windowedRect{}, fullRect{};
  Gfx* gfx = nullptr;
};

}  // namespace datatest
