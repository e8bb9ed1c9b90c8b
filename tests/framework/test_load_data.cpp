// Application::LoadDataFile end to end: a file on disk walked through
// registered loaders, its user data, and what failures write to the log.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/IDocumentLoad.h"
#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "framework/Log.h"
#include "framework/Singleton.h"
#include "tests/support/TestEnv.h"

namespace {

// Two small loaders, registered under three element names, append what they see to the shared
// g_seen, so that a test can compare the order of loading as one list. The fixture gives each test
// its own folder, log file and Application. A test writes XML there, calls LoadDataFile, and then
// checks the result, the trace and the text that reached the log.
std::vector<std::string> g_seen;

// Carries nothing: the loaders test the user data pointer for null and record "+data" when it is
// set.
struct Marker : IData {};

class ItemLoad : public ILoadable {
 public:
  static ILoadable* Create() { return new ItemLoad(); }
  void Load(IData*, IElementLoad* element) override {
    const char* name = nullptr;
    element->GetString("name", &name);
    g_seen.push_back(std::string(name ? name : "?") +
                     (element->GetDocument()->GetUserData() ? "+data" : ""));
    // Starts as null so that an element without the attribute does not touch the document's error.
    const char* fail = nullptr;
    element->GetString("fail", &fail);
    if (fail) element->GetDocument()->SetError(fail);
  }
};

// An element that loads the data file it names, as sound, music and font
// elements do.
class IncludeLoad : public ILoadable {
 public:
  static ILoadable* Create() { return new IncludeLoad(); }
  void Load(IData*, IElementLoad* element) override {
    const char* name = nullptr;
    element->GetString("name", &name);
    g_seen.push_back(std::string("include ") + (name ? name : "?"));
    // The nested load runs to its end before its outcome is pushed, so whatever the inner file
    // records stands between "include" and "loaded".
    g_seen.push_back(GetApp()->LoadDataFile(name, nullptr) ? "loaded" : "refused");
  }
};

// Namespace-scope objects, built once per process rather than per test. The root element uses
// ItemLoad too, which is why roots appear in the trace.
LoaderRegistration s_root("LdRoot", &ItemLoad::Create);
LoaderRegistration s_include("LdInclude", &IncludeLoad::Create);
LoaderRegistration s_item("LdItem", &ItemLoad::Create);

class LoadDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The trace is global and would otherwise still hold the entries of the previous test.
    g_seen.clear();
    dir = testenv::MakeTempDir("load");
    logPath = dir + "/log.txt";
    testenv::WriteFile(logPath, "");
    SetLogPath(logPath.c_str());
  }
  void TearDown() override {
    SetLogPath("");
    // The fixture's app member is destroyed after TearDown, so its destructor runs when these
    // singletons are already gone.
    SingletonDestroyList::GetOrCreate()->DestroyAll();
  }
  std::string Write(const std::string& name, const std::string& xml) {
    const std::string path = dir + "/" + name;
    testenv::WriteFile(path, xml);
    return path;
  }
  std::string dir, logPath;
  // Built together with the fixture, hence before SetUp chooses the log path.
  Application app{nullptr};
};

}  // namespace

TEST_F(LoadDataTest, LoadsThroughTheRegisteredLoaders) {
  const std::string good = Write("good.xml",
      "<LdRoot name='root'><LdItem name='a'/><LdItem name='b'/></LdRoot>");
  Marker data;
  EXPECT_TRUE(app.LoadDataFile(good.c_str(), &data));
  // A parent is recorded before its children, the children follow in document order, and the one
  // data pointer is visible to all three.
  EXPECT_EQ(g_seen, (std::vector<std::string>{"root+data", "a+data", "b+data"}));
  EXPECT_EQ(testenv::ReadFile(logPath).find("can't load data"), std::string::npos);
}

TEST_F(LoadDataTest, FailuresAreLoggedAndTheFirstErrorStopsLaterFiles) {
  EXPECT_FALSE(app.LoadDataFile(nullptr, nullptr));
  EXPECT_EQ(testenv::ReadFile(logPath), "");  // no line for a null name

  const std::string missing = dir + "/missing.xml";
  EXPECT_FALSE(app.LoadDataFile(missing.c_str(), nullptr));
  EXPECT_NE(testenv::ReadFile(logPath).find("can't load data:" + missing), std::string::npos);

  const std::string bad = Write("bad.xml", "<LdRoot name='r'><LdItem name='x' fail='boom'/></LdRoot>");
  EXPECT_FALSE(app.LoadDataFile(bad.c_str(), nullptr));
  // The loader set this text on the document; it surfaces as the application's error.
  EXPECT_STREQ(app.GetError(), "boom");

  // While the error text stands, every later file fails.
  const std::string good = Write("good.xml", "<LdRoot name='root'><LdItem name='a'/></LdRoot>");
  g_seen.clear();
  EXPECT_FALSE(app.LoadDataFile(good.c_str(), nullptr));
  EXPECT_NE(testenv::ReadFile(logPath).find("can't load data:" + good), std::string::npos);
  // Clearing the text is enough: the same file that was refused above now loads.
  app.SetError(nullptr);
  EXPECT_TRUE(app.LoadDataFile(good.c_str(), nullptr));
}

TEST_F(LoadDataTest, AFileBeingLoadedIsNotLoadedAgainFromWithin) {
  // a.xml names itself (in another spelling) and b.xml, which names a.xml.
  const std::string a = Write("a.xml",
      "<LdRoot name='a'><LdInclude name='./A.XML'/><LdInclude name='b.xml'/></LdRoot>");
  Write("b.xml", "<LdRoot name='b'><LdInclude name='a.xml'/></LdRoot>");
  // The includes use relative names, so the working folder must be set before the first load.
  ASSERT_EQ(chdir(dir.c_str()), 0);
  // A refused include does not fail the file that contains it.
  EXPECT_TRUE(app.LoadDataFile("a.xml", nullptr));
  EXPECT_EQ(g_seen, (std::vector<std::string>{"a", "include ./A.XML", "refused", "include b.xml",
                                              "b", "include a.xml", "refused", "loaded"}));
  const std::string log = testenv::ReadFile(logPath);
  // The log keeps the spelling of the request, although the match ignored the "./" and the letter
  // case.
  EXPECT_NE(log.find("Data file is being loaded already:./A.XML"), std::string::npos);
  EXPECT_NE(log.find("Data file is being loaded already:a.xml"), std::string::npos);
  // Once it has been read, the file loads again as usual.
  g_seen.clear();
  // Now b.xml is the outer file: it loads a.xml, whose own includes of a.xml and b.xml are the
  // ones refused.
  EXPECT_TRUE(app.LoadDataFile("b.xml", nullptr));
}
