/*
 * Gives the edit status bar the picture and sentence of a page status; a set refusal overrides
 * only the publishable statuses, and the widget is told after every call.
 */
#include "editor/edit_status_bar.h"

namespace pq {

void EditStatusBar::SetStatus(PageStatus status) {
  icon_ = EditStatusIcon::None;
  switch (status) {
    case PageStatus::Editable:
      icon_ = EditStatusIcon::Tick;
      text_ = kEditableText;
      break;
    case PageStatus::NotEditable:
      icon_ = EditStatusIcon::Cross;
      text_ = kNotEditableText;
      break;
    case PageStatus::Part:
      icon_ = EditStatusIcon::Exclamation;
      text_ = kPartText;
      break;
    case PageStatus::Unknown:
      break;
  }
  // NotEditable and Unknown stay as set above, so a refusal never hides an already unpublishable
  // page.
  if (!refusal_.empty() && (status == PageStatus::Editable || status == PageStatus::Part)) {
    icon_ = EditStatusIcon::Cross;
    text_ = kRefusedText + refusal_;
  }
  if (Changed) Changed();
}

}  // namespace pq
