// The walk of a document through its element loaders: order, parents, the
// filter, elements without a loader, and what an error stops.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "framework/Application.h"
#include "framework/LoaderRegistry.h"
#include "framework/Log.h"
#include "framework/Singleton.h"
#include "framework/XMLDocumentLoad.h"
#include "framework/XMLElementLoad.h"
#include "tests/framework/PackFixture.h"
#include "tests/framework/RecordingLoader.h"

namespace xmltest {

// Loaders are made by factories that take no arguments, so they report through this one shared
// list. Being a local static, it exists from the first call, whatever the order of static
// initialisation.
std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

// Gives "-" for no parent and "?" for a parent of another loader class, so the two cases stay
// apart in the expected lines.
std::string IdOf(IData* loader) {
  auto* r = dynamic_cast<RecordingLoader*>(loader);
  return r ? r->id() : (loader ? "?" : "-");
}

// Records "load id<parent", with "?" for an element that has no id. The line is added before any
// error is raised, so a failing element still shows that it was loaded.
void RecordingLoader::Load(IData* parent, IElementLoad* element) {
  const char* id = nullptr;
  element->GetString("id", &id);
  id_ = id ? id : "?";
  Events().push_back("load " + id_ + "<" + IdOf(parent));
  // A loader fails when its element says so; the first error wins.
  const char* fail = nullptr;
  element->GetString("fail", &fail);
  if (fail) element->GetDocument()->SetError(fail);
}

// End is given no element, so it relies on the id that Load kept.
void RecordingLoader::End(IData* parent) { Events().push_back("end " + id_ + "<" + IdOf(parent)); }

}  // namespace xmltest

using xmltest::Events;
using xmltest::RecordingLoader;

namespace {

// These objects register their names during static initialisation, before any test runs. Names
// that the tests use but that are not registered, such as Unknown, stand for elements without a
// loader.
LoaderRegistration s_root("Root", &RecordingLoader::Create);
LoaderRegistration s_a("A", &RecordingLoader::Create);
LoaderRegistration s_b("B", &RecordingLoader::Create);
LoaderRegistration s_c("C", &RecordingLoader::Create);
LoaderRegistration s_logo("Logo", &RecordingLoader::Create);
LoaderRegistration s_n("n", &RecordingLoader::Create);

// Reports only whether the document carries user data. It does not override End, so a loaded
// element leaves a single event.
class UserDataLoader : public ILoadable {
 public:
  static ILoadable* Create() { return new UserDataLoader(); }
  void Load(IData*, IElementLoad* element) override {
    Events().push_back(element->GetDocument()->GetUserData() ? "user data" : "no user data");
  }
};
LoaderRegistration s_user("UserData", &UserDataLoader::Create);

ILoadable* CreateFirst() {
  Events().push_back("first factory");
  return nullptr;
}
ILoadable* CreateSecond() {
  Events().push_back("second factory");
  return new RecordingLoader();
}
// Two static registrations of one name: the later one wins, also in a
// registry made again from them.
LoaderRegistration s_staticFirst("StaticTwice", &CreateFirst);
LoaderRegistration s_staticSecond("StaticTwice", &CreateSecond);

// LoadText writes a file and passes it to LoadFile, which runs one document and leaves the outcome
// in walked_ and aborted_. Both hold the latest load only.
class XmlWalk : public PackFixture {
 protected:
  void SetUp() override {
    PackFixture::SetUp();
    Events().clear();
    // The engine has a "Logo" loader of its own, which may register after
    // this file's: the filter tests walk the recording one.
    RegisterLoader("Logo", &RecordingLoader::Create);
    log_ = dir_ + "/log.txt";
    SetLogPath(log_.c_str());
  }
  // Undoes SetUp in reverse: the log path stops pointing into the folder before the base fixture
  // is torn down.
  void TearDown() override {
    SetLogPath("");
    PackFixture::TearDown();
  }

  // Loads an XML text written to a file; the events that follow.
  bool LoadText(const std::string& xml, const char* filter = nullptr, IData* user = nullptr) {
    // EXPECT is used because the ASSERT forms return without a value and cannot stand in a
    // function that returns bool.
    EXPECT_TRUE(testenv::WriteFile("doc.xml", xml));
    return LoadFile("doc.xml", filter, user);
  }
  bool LoadFile(const char* name, const char* filter = nullptr, IData* user = nullptr) {
    Events().clear();
    XMLDocumentLoad* doc = CreateXMLDocumentLoad(filter);
    // User data must be set before Load, since the loaders read it during the walk.
    doc->SetUserData(user);
    const bool ok = doc->Load(name);
    // The flag has to be read before the document is deleted.
    aborted_ = doc->IsAborted();
    delete doc;
    // Only what the walk did; the destructions are checked on their own.
    std::vector<std::string> walk;
    // The "gone" lines are left out of walked_ but stay in Events(), where the test of the
    // deletion order reads them.
    for (const std::string& e : Events())
      if (e.compare(0, 5, "gone ") != 0) walk.push_back(e);
    walked_ = walk;
    return ok;
  }
  // The log gathers lines over all loads of a test, so whole-log comparisons follow the first load
  // and later checks look at the last line.
  std::vector<std::string> LogLines() const { return testenv::ReadLines(log_); }

  // Errors that loaders set on their document arrive here and stand for the rest of the test. Each
  // test has its own fixture object, and so its own application.
  Application app_;
  std::string log_;
  std::vector<std::string> walked_;
  bool aborted_ = false;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(XmlWalk, ElementsAreLoadedDepthFirstWithTheirParents) {
  ASSERT_TRUE(LoadText(
      "<?xml version=\"1.0\"?>\n<!-- a data file -->\n"
      "<Root id=\"r\">text<A id=\"a1\"><B id=\"b1\"/><!-- note --><B id=\"b2\">more</B></A>"
      "<A id=\"a2\"/></Root>"));
  // Text and comments leave no events. B b1 ends before its sibling b2 is loaded, and a1 ends only
  // after both.
  EXPECT_EQ(walked_, (Lines{"load r<-", "load a1<r", "load b1<a1", "end b1<a1", "load b2<a1",
                            "end b2<a1", "end a1<r", "load a2<r", "end a2<r", "end r<-"}));
  EXPECT_FALSE(aborted_);
  EXPECT_EQ(LogLines(), (Lines{"Loading:doc.xml..."}));
}

TEST_F(XmlWalk, TheDocumentDeletesItsLoadersInTheOrderMade) {
  ASSERT_TRUE(LoadText("<Root id=\"r\"><A id=\"a\"><Nope/><B id=\"b\"/></A></Root>"));
  std::vector<std::string> gone;
  for (const std::string& e : Events())
    if (e.compare(0, 5, "gone ") == 0) gone.push_back(e);
  // A parent is deleted before its children, so the destructor of a loader cannot count on its
  // parent. Nope has no loader and adds no line.
  EXPECT_EQ(gone, (Lines{"gone r", "gone a", "gone b"}));
}

TEST_F(XmlWalk, AnElementWithoutALoaderStillHasItsChildrenWalked) {
  ASSERT_TRUE(LoadText("<Root id=\"r\"><Unknown><A id=\"a\"><B id=\"b\"/></A></Unknown></Root>"));
  // The parent of a is none, not r: children of an element without a loader are not handed on to
  // the nearest loader above. Below a the parents are normal again.
  EXPECT_EQ(walked_, (Lines{"load r<-", "load a<-", "load b<a", "end b<a", "end a<-", "end r<-"}));
  EXPECT_EQ(LogLines(), (Lines{"Loading:doc.xml...", "can't create loader: Unknown"}));
  // The root too may have no loader.
  ASSERT_TRUE(LoadText("<Top><A id=\"a\"/></Top>"));
  EXPECT_EQ(walked_, (Lines{"load a<-", "end a<-"}));
}

TEST_F(XmlWalk, TheFilterLoadsOnlyElementsOfItsName) {
  const std::string xml =
      "<Config><Logo id=\"l1\"><Logo id=\"l2\"/><A id=\"skipped\"><Logo id=\"deep\"/></A></Logo>"
      "<Data><Logo id=\"under data\"/></Data><Logo id=\"l3\"/></Config>";
  ASSERT_TRUE(LoadText(xml, "Logo"));
  // The root is searched though its name differs, which finds l1 and l3. Any other element of
  // another name is dropped with all it holds: A hides "deep" and Data hides "under data". The
  // Logo l2 sits directly in l1 and gets it as parent.
  EXPECT_EQ(walked_, (Lines{"load l1<-", "load l2<l1", "end l2<l1", "end l1<-", "load l3<-", "end l3<-"}));
  // Nothing outside the filter is even asked for a loader.
  EXPECT_EQ(LogLines(), (Lines{"Loading:doc.xml..."}));
  // A root of the filter's name is loaded like any other.
  ASSERT_TRUE(LoadText("<Logo id=\"top\"><Logo id=\"in\"/><A id=\"no\"/></Logo>", "Logo"));
  EXPECT_EQ(walked_, (Lines{"load top<-", "load in<top", "end in<top", "end top<-"}));
  // An empty filter is none.
  ASSERT_TRUE(LoadText("<Root id=\"r\"><A id=\"a\"/></Root>", ""));
  EXPECT_EQ(walked_, (Lines{"load r<-", "load a<r", "end a<r", "end r<-"}));
}

TEST_F(XmlWalk, AnErrorAtDepthTwoStopsTheWalkLevelByLevel) {
  // Load still returns true, because the document was read and parsed. Only IsAborted and the
  // application's error tell that the walk was cut short.
  ASSERT_TRUE(LoadText(
      "<Root id=\"r\">"
      "<A id=\"a1\"><B id=\"b1\" fail=\"first error\"><C id=\"c1\"/></B><B id=\"b2\"/></A>"
      "<A id=\"a2\"><C id=\"c2\"/></A><A id=\"a3\"/></Root>"));
  EXPECT_EQ(walked_, (Lines{"load r<-", "load a1<r", "load b1<a1",  // fails: no c1, no end b1, no b2
                            "end a1<r",                              // its parent still ends
                            "load a2<r",                             // one more sibling, not walked
                            "end r<-"}));
  EXPECT_TRUE(aborted_);
  EXPECT_STREQ(app_.GetError(), "first error");
}

TEST_F(XmlWalk, WhileTheErrorStandsLaterDocumentsRunOnlyTheirFirstSteps) {
  app_.SetError("earlier error");
  ASSERT_TRUE(LoadText("<Root id=\"r\"><!-- first --><A id=\"a1\" fail=\"second error\"><B id=\"b\"/></A>"
                       "<A id=\"a2\"/></Root>"));
  // The root and its first child element are loaded, and the comment before a1 does not count as
  // that child. Then a1 gets no end, and neither b nor a2 is reached, while the root still ends.
  EXPECT_EQ(walked_, (Lines{"load r<-", "load a1<r", "end r<-"}));
  EXPECT_STREQ(app_.GetError(), "earlier error");  // the first error wins
  EXPECT_TRUE(aborted_);
  // The first child element without a loader: only the root runs.
  ASSERT_TRUE(LoadText("<Root id=\"r\"><Unknown/><A id=\"a\"/></Root>"));
  // Unknown uses up the one step although it loads nothing, so a is never reached.
  EXPECT_EQ(walked_, (Lines{"load r<-", "end r<-"}));
}

TEST_F(XmlWalk, AnEmptyErrorTextStopsLoadingAsAnyOtherDoes) {
  // An error counts once it is set, whatever its length, so the empty text gives the same walk as
  // above and keeps "later error" from replacing it.
  app_.SetError("");
  ASSERT_TRUE(LoadText("<Root id=\"r\"><A id=\"a1\" fail=\"later error\"><B id=\"b\"/></A>"
                       "<A id=\"a2\"/></Root>"));
  EXPECT_EQ(walked_, (Lines{"load r<-", "load a1<r", "end r<-"}));
  EXPECT_TRUE(aborted_);
  EXPECT_STREQ(app_.GetError(), "");  // it was the first error
}

TEST_F(XmlWalk, TheLastRegistrationOfANameWins) {
  RegisterLoader("Twice", &CreateFirst);
  RegisterLoader("Twice", &CreateSecond);
  EXPECT_EQ(FindLoaderCreator("Twice"), &CreateSecond);
  ASSERT_TRUE(LoadText("<Twice id=\"t\"/>"));
  // The "second factory" line proves which function was called, beyond what the lookup returned.
  EXPECT_EQ(walked_, (Lines{"second factory", "load t<-", "end t<-"}));
  // Removing the name does not bring the first registration back: the lookup then finds nothing.
  UnregisterLoader("Twice");
  EXPECT_EQ(FindLoaderCreator("Twice"), nullptr);
  EXPECT_EQ(FindLoaderCreator("twice"), nullptr);
}

TEST_F(XmlWalk, ALoaderRegisteredInAnotherFileIsInTheRegistry) {
  // This name is not registered above, so it depends on the other file being linked into the test
  // program. The assertion separates that failure from one in the walk.
  ASSERT_NE(FindLoaderCreator("ElsewhereElement"), nullptr);
  ASSERT_TRUE(LoadText("<ElsewhereElement id=\"e\"/>"));
  EXPECT_EQ(walked_, (Lines{"load e<-", "end e<-"}));
}

TEST(LoaderRegistry, TheDestroyListTakesItAndItComesBackWithEveryStaticRegistration) {
  // Counted in a registry made after a teardown, whatever earlier cases of
  // this process added to the first one.
  SingletonDestroyList::GetOrCreate()->DestroyAll();
  const std::size_t registered = GetLoaderRegistry()->Count();
  RegisterLoader("MadeAtRunTime", &CreateFirst);
  UnregisterLoader("ElsewhereElement");
  SingletonDestroyList::GetOrCreate()->DestroyAll();

  // Registered by static initialisers of this binary's own files and of
  // the engine's libraries.
  for (const char* name : {"ElsewhereElement", "Level", "Panel", "Sound", "Model", "Font", "Letter"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(FindLoaderCreator(name), nullptr);
  }
  EXPECT_EQ(FindLoaderCreator("StaticTwice"), &CreateSecond);
  EXPECT_EQ(FindLoaderCreator("MadeAtRunTime"), nullptr);
  EXPECT_EQ(GetLoaderRegistry()->Count(), registered);
}

TEST_F(XmlWalk, UserDataReachesEveryLoader) {
  // Any non-null address will do, since the loader looks only at whether there is one. The second
  // load passes none, which shows that the data belongs to one document and does not carry over.
  IData user;
  ASSERT_TRUE(LoadText("<UserData/>", nullptr, &user));
  EXPECT_EQ(walked_, (Lines{"user data"}));
  ASSERT_TRUE(LoadText("<UserData/>"));
  EXPECT_EQ(walked_, (Lines{"no user data"}));
}

TEST_F(XmlWalk, UnreadableOrEmptyDocumentsAreFailures) {
  struct Case {
    const char* what;
    // The broken texts begin with elements that have loaders, yet no event may appear: the whole
    // text must parse before the first loader runs.
    std::string xml;
  } cases[] = {
      {"empty", ""},
      {"blanks", "  \n\t "},
      {"only a declaration", "<?xml version=\"1.0\"?>"},
      {"only a comment", "<!-- nothing -->"},
      {"broken", "<Root id=\"r\"><A id=\"a\"></Root>"},
      {"cut short", "<Root id=\"r\"><A id="},
      {"text only", "just text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(LoadText(c.xml));
    EXPECT_EQ(walked_, Lines{});
  }
  EXPECT_FALSE(LoadFile("missing.xml"));
  // The name is logged even when the file cannot be read. Such a failure shows in the result of
  // Load and does not count as an abort.
  EXPECT_EQ(LogLines().back(), "Loading:missing.xml...");
  EXPECT_FALSE(aborted_);
}

TEST_F(XmlWalk, DocumentsLoadFromThePack) {
  testpack::PackWriter w;
  w.Add("data/doc.xml", "<Root id=\"packed\"><A id=\"a\"/></Root>", true);
  UsePack(w);
  // The request differs from the packed name in case and in its separator, and must still match.
  // The test writes no loose file, so the text can only come from the pack.
  ASSERT_TRUE(LoadFile("Data\\Doc.xml"));
  EXPECT_EQ(walked_, (Lines{"load packed<-", "load a<packed", "end a<packed", "end packed<-"}));
}

TEST_F(XmlWalk, NestingBeyondTheLimitIsRefusedBeforeParsing) {
  // Builds a chain of n elements, each inside the last: a depth of 2 gives two start tags with ids
  // 0 and 1, then two end tags.
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<n id=\"" + std::to_string(i) + "\">";
    for (int i = 0; i < depth; ++i) s += "</n>";
    return s;
  };
  ASSERT_TRUE(LoadText(nested(XMLDocumentLoad::kMaxNesting)));
  // Each element gives one load and one end, so the deepest document allowed leaves twice as many
  // events as it has levels. One level more is refused with no events.
  EXPECT_EQ(walked_.size(), 2u * XMLDocumentLoad::kMaxNesting);
  EXPECT_FALSE(LoadText(nested(XMLDocumentLoad::kMaxNesting + 1)));
  EXPECT_EQ(walked_, Lines{});
  EXPECT_EQ(LogLines().back(), "nested too deeply: doc.xml");
}

TEST(XmlNesting, CountsElementsAsTheParserSeesThem) {
  // The depth is the largest number of elements open at once. In the third case a makes 1, b makes
  // 2 and closes, c makes 2 again and d makes 3. Surplus end tags do not take the count below
  // zero, so "</a></a><a>" gives 1, and a start tag cut off by the end of the text still counts.
  struct Case {
    const char* xml;
    int depth;
  } cases[] = {
      {"", 0},
      {"<a/>", 1},
      {"<a><b/><c><d/></c></a>", 3},
      {"<a x='1'/><b/>", 1},
      {"<a x=\"/>\"><b/></a>", 2},           // quoted "/>" ends nothing
      {"<a x='>'><b y=\"'\"/></a>", 2},
      {"<!-- <a><b><c> -->", 0},
      {"<![CDATA[<a><b>]]>", 0},
      {"<?xml version=\"1.0\"?><a/>", 1},
      {"<!DOCTYPE a><a><b></b></a>", 2},
      {"< a><b>", 1},                        // "< a" is no start tag
      {"<\xC3\xA9l><_x>", 2},                // bytes above 126 start names
      {"</a></a><a>", 1},
      {"<a><b", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(MeasureXmlNesting(c.xml), c.depth) << c.xml;
  // A null text measures 0, as an empty one does.
  EXPECT_EQ(MeasureXmlNesting(nullptr), 0);
}
