/*
 * Draws a two-stroke rounded focus indicator inside a widget's box, and turns a drawing area into
 * a control that the keyboard can operate. MakeKeyboardControl makes the area focusable and
 * connects key and focus handlers. Focus changes only queue a redraw, so the ring appears only if
 * the widget's own draw handler calls PaintFocusRing, which paints only while GTK reports visible
 * focus. Space and Enter pressed without modifiers go to RunAccessiblePress, so a keyboard press
 * uses the same callback as an accessibility press.
 */
#include "skin/widgets/focus_ring.h"

#include <cmath>

#include "engine/signal_connection.h"
#include "skin/widgets/accessible_area.h"

namespace pq::skin {

namespace {

// Traces a closed rounded rectangle as a new sub-path, with the corners clockwise from the top
// right. Each arc's centre is inset by r from both edges. Nothing is stroked here: the caller sets
// the line width and the source.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

gboolean OnKey(GtkWidget* widget, GdkEventKey* e, gpointer) {
  // Masking with the default modifier mask ignores lock keys such as Caps Lock, while Ctrl, Shift
  // or Alt make the key pass on unhandled.
  const guint mods = e->state & gtk_accelerator_get_default_mod_mask();
  if (mods != 0) return FALSE;
  switch (e->keyval) {
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      // The key is consumed only when RunAccessiblePress reports true; otherwise FALSE lets GTK go
      // on handling it.
      return RunAccessiblePress(widget) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

gboolean OnFocusChange(GtkWidget* widget, GdkEventFocus*, gpointer) {
  // Gaining or losing focus changes whether PaintFocusRing draws, so the widget is repainted;
  // FALSE keeps default focus handling.
  gtk_widget_queue_draw(widget);
  return FALSE;
}

}  // namespace

void PaintFocusRing(GtkWidget* widget, cairo_t* cr) {
  PaintFocusRingAround(widget, cr, 0, 0, gtk_widget_get_allocated_width(widget),
                       gtk_widget_get_allocated_height(widget));
}

void PaintFocusRingAround(GtkWidget* widget, cairo_t* cr, double x, double y, double w, double h) {
  // True only when the widget has focus and its window shows focus indicators.
  if (!gtk_widget_has_visible_focus(widget)) return;
  // Small areas get no ring: at w = 6 the inner path is already only 1 pixel wide.
  if (w < 6 || h < 6) return;
  // The save and restore leave the caller's line width and source unchanged.
  cairo_save(cr);
  cairo_set_line_width(cr, 2);
  // The 2-pixel stroke is centred on a path inset by 1, so it covers the box's outermost two
  // pixels.
  RoundedRect(cr, x + 1, y + 1, w - 2, h - 2, 4);
  cairo_set_source_rgb(cr, 16 / 255.0, 48 / 255.0, 44 / 255.0);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 1);
  // A 1-pixel stroke on the half-pixel path at 2.5 covers exactly pixel 2, just inside the dark
  // ring.
  RoundedRect(cr, x + 2.5, y + 2.5, w - 5, h - 5, 3);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void MakeKeyboardControl(GtkWidget* area) {
  // An area that is already focusable is left alone, so a second call does not connect the
  // handlers twice.
  if (gtk_widget_get_can_focus(area)) return;
  gtk_widget_set_can_focus(area, TRUE);
  // The handlers below fire only for events that are in the widget's mask.
  gtk_widget_add_events(area, GDK_KEY_PRESS_MASK | GDK_FOCUS_CHANGE_MASK);
  engine::ConnectWithoutData(area, "key-press-event", G_CALLBACK(OnKey));
  engine::ConnectWithoutData(area, "focus-in-event", G_CALLBACK(OnFocusChange));
  engine::ConnectWithoutData(area, "focus-out-event", G_CALLBACK(OnFocusChange));
}

}  // namespace pq::skin
