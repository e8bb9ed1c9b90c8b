// Panel and style files: what the loaders build, and what they refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/Descriptors.h"
#include "gui/PaneObject.h"
#include "gui/PanelManager.h"
#include "gui/Style.h"
#include "tests/gui/GuiFixture.h"

namespace {

using guitest::GuiTest;

// Loads small XML texts and inspects the descriptors and styles they leave behind, mostly without
// opening a panel. Controls sit in linked lists with the last one of the document at the front, so
// the tests follow next from the end of the file backwards, and cast to see which record type was
// built. A failed load is recognised by a false LoadXml, the application's error text and the
// names missing afterwards.
class PanelFileTest : public GuiTest {};

// Lists one level only, as children hang on a separate list. An unnamed control becomes an empty
// text because a std::string must not be built from null.
std::vector<std::string> Names(const CONTROL_DESCRIPTOR* d) {
  std::vector<std::string> out;
  for (; d; d = d->next) out.push_back(d->name ? d->name : "");
  return out;
}

}  // namespace

TEST_F(PanelFileTest, ControlsAreKeptInReverseAndCreatedInDocumentOrder) {
  ASSERT_TRUE(LoadXml("p.xml", R"(<Panels><Panel name="P" layer="2" exposure="0" x="5" y="6">
      <PanelControl name="A" rot="90" sy="2"><PanelControl name="A1"/><PanelControl name="A2"/></PanelControl>
      <PanelControl name="B" sx="0" relative="true" hide="true"/>
      <PanelControl name="C"><Text font="big"/></PanelControl>
    </Panel></Panels>)"));
  PANEL_DESCRIPTOR* p = Panels()->FindPanelDescriptor("P");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Names(p->firstControl), (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_FLOAT_EQ(p->exposure, -1.0f);
  EXPECT_EQ(p->layer, 2);
  const CONTROL_DESCRIPTOR* a = p->firstControl->next->next;
  EXPECT_EQ(Names(a->child), (std::vector<std::string>{"A2", "A1"}));
  // The file gives degrees and the record holds radians: 90 becomes half of pi.
  EXPECT_FLOAT_EQ(a->rotation, 1.5707964f);
  EXPECT_FLOAT_EQ(a->scale.x, 1.0f);
  EXPECT_FLOAT_EQ(a->scale.y, 2.0f);
  const CONTROL_DESCRIPTOR* b = p->firstControl->next;
  EXPECT_FLOAT_EQ(b->scale.x, 0.0f);
  EXPECT_EQ(b->absolute, 0);
  const CONTROL_DESCRIPTOR* c = p->firstControl;
  ASSERT_NE(c->text, nullptr);
  EXPECT_STREQ(c->text->font, "big");
  EXPECT_EQ(c->text->text, nullptr);

  // Created in list order, C first: the newest child, listed first, is A.
  PaneObject* pane = Panels()->NewPanel("P", nullptr);
  ASSERT_NE(pane, nullptr);
  std::vector<std::string> children;
  for (TransformNode* n = pane->GetFirstChild(); n; n = n->GetNextSibling())
    children.push_back(n->GetName());
  EXPECT_EQ(children, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_FALSE(pane->FindChild("B", true)->IsActive());
}

TEST_F(PanelFileTest, ActionsShortcutsAndTransitions) {
  ASSERT_TRUE(LoadXml("p.xml", R"(<Panels><Panel name="P">
      <Transitions><FadeIn panel="" duration="10"/><FadeIn panel="M" delay="-5"/><FadeOut enable="7"/></Transitions>
      <PanelControl type="Button" name="b">
        <Action name="pause"/><Action name="nosuch"/><Action name="addpanel" param="X"/><Action name="close" param=""/>
        <Shortcut val="q"/><Shortcut val="Q"/><Shortcut val="ESC"/><Shortcut val="ENTER"/><Shortcut/>
      </PanelControl>
      <PanelControl type="Sliderhor" name="s" offset="200"><Action name="pause"/></PanelControl>
      <PanelControl type="Editbox" name="e" maxlen="0" cursor="_x"/>
      <PanelControl type="Button" name="plain"/>
    </Panel></Panels>)"));
  PANEL_DESCRIPTOR* p = Panels()->FindPanelDescriptor("P");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->fadeInCount, 2u);
  // An empty panel attribute is stored as null, not as an empty string; the param of close below
  // is treated alike.
  EXPECT_EQ(p->fadeIn[0].panel, nullptr);
  EXPECT_EQ(p->fadeIn[0].duration, 10);
  EXPECT_STREQ(p->fadeIn[1].panel, "M");
  EXPECT_EQ(p->fadeIn[1].delay, -5);
  EXPECT_EQ(p->fadeIn[1].animation, -1);
  ASSERT_EQ(p->fadeOutCount, 1u);
  EXPECT_EQ(p->fadeOut[0].enable, 7);

  auto* plain = dynamic_cast<BUTTON_DESCRIPTOR*>(p->firstControl);
  ASSERT_NE(plain, nullptr);
  // No actions means no arrays at all, so the count in the first element may be read only after a
  // null check.
  EXPECT_EQ(plain->actions, nullptr);
  EXPECT_EQ(plain->params, nullptr);
  auto* editor = dynamic_cast<EDITOR_DESCRIPTOR*>(p->firstControl->next);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->maxlen, 10);
  EXPECT_EQ(editor->cursor, '_');
  auto* slider = dynamic_cast<SLIDER_DESCRIPTOR*>(p->firstControl->next->next);
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->offset, 200);
  auto* b = dynamic_cast<BUTTON_DESCRIPTOR*>(p->firstControl->next->next->next);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->actions, nullptr);
  // The first element is the count, then come the ids: 3 for pause, 1 for addpanel, 0 for close.
  // The unknown nosuch is dropped without a gap, so params[i] still belongs to actions[i + 1].
  EXPECT_EQ(std::vector<int>(b->actions, b->actions + 4), (std::vector<int>{3, 3, 1, 0}));
  EXPECT_EQ(b->params[0], nullptr);
  EXPECT_STREQ(b->params[1], "X");
  EXPECT_EQ(b->params[2], nullptr);
  EXPECT_TRUE(Logged("Functor action:nosuch not found"));
  ASSERT_NE(b->shortcuts, nullptr);
  // Again the count comes first. Four keys follow: q is 113, Q is 81, ESC is 27 and ENTER is 13;
  // the Shortcut without val is not counted.
  EXPECT_EQ(std::vector<int>(b->shortcuts, b->shortcuts + 5), (std::vector<int>{4, 113, 81, 27, 13}));
}

TEST_F(PanelFileTest, ShortcutsStopAtWhatTheSignedCountHolds) {
  std::string keys;
  for (int i = 0; i < 130; ++i) keys += "<Shortcut val=\"K\"/>";
  ASSERT_TRUE(LoadXml("p.xml", "<Panels><Panel name=\"P\"><PanelControl type=\"Button\">" + keys +
                                   "</PanelControl></Panel></Panels>"));
  auto* b = dynamic_cast<BUTTON_DESCRIPTOR*>(Panels()->FindPanelDescriptor("P")->firstControl);
  ASSERT_NE(b, nullptr);
  // 127 is the largest signed 8-bit value, so 3 of the 130 keys are dropped.
  EXPECT_EQ(b->GetShortcutCount(), 127);
}

TEST_F(PanelFileTest, StylesAndTheirErrors) {
  ASSERT_TRUE(LoadXml("s.xml", R"(<Styles>
      <Style name="btn"><Normal name="small" scale="0" x="1" y="2" color="FF0000"/></Style>
      <Normal name="stray"/>
    </Styles>)"));
  Style* style = Panels()->FindStyle("btn");
  ASSERT_NE(style, nullptr);
  ASSERT_NE(style->states[0], nullptr);
  EXPECT_STREQ(style->states[0]->font, "small");
  // A written scale of 0 turns into 1 in a style, while a control keeps its written 0.
  EXPECT_FLOAT_EQ(style->states[0]->scale, 1.0f);
  EXPECT_EQ(style->states[0]->colour, 0x00FF0000u);
  EXPECT_EQ(style->states[1], nullptr);
  EXPECT_EQ(Panels()->FindStyle(nullptr), nullptr);

  // A second style of the name is the loading error; the walk ends.
  EXPECT_FALSE(LoadXml("s2.xml", R"(<Styles><Style name="btn"><Active name="x"/></Style><Style name="later"/></Styles>)"));
  EXPECT_STREQ(app->GetError(), "can't add style:btn");
  // The refused style must not lend its Active state to the one already there.
  EXPECT_EQ(style->states[1], nullptr);
  EXPECT_EQ(Panels()->FindStyle("later"), nullptr);
}

TEST_F(PanelFileTest, AnUnknownStyleEndsTheLoading) {
  EXPECT_FALSE(LoadXml("p.xml", R"(<Panels><Panel name="P"><PanelControl type="Button" style="none"/></Panel>
      <Panel name="Q"/><Panel name="R"/></Panels>)"));
  EXPECT_STREQ(app->GetError(), "can't find style:none");
  // The walk reads one more sibling at the level above, and no further.
  EXPECT_EQ(Panels()->FindPanelDescriptor("R"), nullptr);
}

TEST_F(PanelFileTest, APanelOutsidePanelsNamesThePendingPanel) {
  ASSERT_TRUE(LoadXml("c.xml", R"(<Config><Panel name="MainMenu" modal="true"><PanelControl name="x"/></Panel></Config>)"));
  EXPECT_STREQ(app->GetPendingPanel(), "MainMenu");
  EXPECT_EQ(Panels()->GetDescriptorCount(), 0u);
}

TEST_F(PanelFileTest, ReleasingAControlListFreesEveryNodeOnce) {
  // Under the address sanitizer a double free or a leak fails the test.
  auto* head = new BUTTON_DESCRIPTOR();
  CONTROL_DESCRIPTOR* d = head;
  // One nested call per sibling would go 100000 deep, so the length also tests how the list is
  // walked. The record types alternate, and each node but the last gets a child, a grandchild and
  // a text.
  for (int i = 0; i < 100000; ++i) {
    d->next = i % 2 ? static_cast<CONTROL_DESCRIPTOR*>(new EDITOR_DESCRIPTOR())
                    : new CONTROL_DESCRIPTOR();
    d->child = new SLIDER_DESCRIPTOR();
    d->child->child = new CONTROL_DESCRIPTOR();
    d->text = new TextDescriptor();
    d = d->next;
  }
  // The same layout as in a loaded button: a count of 1, the id 0, and one parameter as a copied
  // string that the record owns.
  head->actions = new std::int32_t[2]{1, 0};
  head->params = new char*[1]{CopyRecordString("p")};
  // Release frees what the head holds but not the head itself, so a second call has to find
  // nothing left and the delete is still needed.
  head->Release();
  head->Release();
  delete head;
}
