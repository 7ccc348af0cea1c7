/*
 * Checks how the edit status bar turns a page status into an icon and a sentence, one case per
 * test. A new bar starts with no icon and no sentence. Each status sets its own icon and sentence,
 * and Changed is called once after a single SetStatus. A refusal reason set before the status
 * replaces the Editable and Part readings with a cross and that reason.
 */
#include "editor/edit_status_bar.h"

#include <gtest/gtest.h>

namespace {

using pq::EditStatusIcon;
using pq::PageStatus;

TEST(EditStatusBar, EachStatusShowsItsPictureAndSentence) {
  const struct {
    PageStatus status;
    EditStatusIcon icon;
    const char* text;
  } cases[] = {
      {PageStatus::Editable, EditStatusIcon::Tick, "Changes to this page can be published"},
      {PageStatus::Part, EditStatusIcon::Exclamation, "Some parts of this page cannot be edited/published"},
      {PageStatus::NotEditable, EditStatusIcon::Cross,
       "Changes cannot be published. Click \"Publish\" for more information"},
  };
  // A new bar for each case, so the Changed count covers only this case's SetStatus.
  for (const auto& c : cases) {
    pq::EditStatusBar bar;
    int changed = 0;
    bar.Changed = [&] { ++changed; };
    bar.SetStatus(c.status);
    EXPECT_EQ(bar.Icon(), c.icon) << c.text;
    EXPECT_EQ(bar.Text(), c.text);
    EXPECT_EQ(changed, 1);
  }
}

TEST(EditStatusBar, StartsBlankAndAnUnknownStatusKeepsTheSentence) {
  pq::EditStatusBar bar;
  EXPECT_EQ(bar.Icon(), EditStatusIcon::None);
  EXPECT_EQ(bar.Text(), "");
  bar.SetStatus(PageStatus::Editable);
  // Unknown clears the icon but keeps the previous status's sentence.
  bar.SetStatus(PageStatus::Unknown);
  EXPECT_EQ(bar.Icon(), EditStatusIcon::None);
  EXPECT_EQ(bar.Text(), "Changes to this page can be published");
  bar.SetStatus(PageStatus::NotEditable);
  EXPECT_EQ(bar.Icon(), EditStatusIcon::Cross);
}

// A page that will be refused whatever is changed says so at once, not after the password.
TEST(EditStatusBar, APageThatWillBeRefusedSaysWhy) {
  pq::EditStatusBar bar;
  bar.SetRefusal("it is stored in UTF-16LE");
  for (const PageStatus status : {PageStatus::Editable, PageStatus::Part}) {
    bar.SetStatus(status);
    EXPECT_EQ(bar.Icon(), EditStatusIcon::Cross);
    EXPECT_EQ(bar.Text(), "Changes to this page cannot be published: it is stored in UTF-16LE");
  }
  // NotEditable keeps its own sentence even while a refusal is set.
  bar.SetStatus(PageStatus::NotEditable);
  EXPECT_EQ(bar.Text(), "Changes cannot be published. Click \"Publish\" for more information");
  // An empty reason lifts the refusal, so Editable reads normally again.
  bar.SetRefusal("");
  bar.SetStatus(PageStatus::Editable);
  EXPECT_EQ(bar.Text(), "Changes to this page can be published");
}

}  // namespace
