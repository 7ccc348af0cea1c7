#pragma once
#include <gtk/gtk.h>

namespace pq::skin {

// The skin's own focus ring around a control it draws: a dark rounded line with a light one
// inside, so that it shows on the green strip, on the title band and on white alike. Painted
// only while the control has the focus and the keyboard is in use.
void PaintFocusRing(GtkWidget* widget, cairo_t* cr);
// The same ring around one part of a widget (x, y, w, h in its coordinates).
void PaintFocusRingAround(GtkWidget* widget, cairo_t* cr, double x, double y, double w, double h);

// The control takes the focus with Tab and runs its accessible press (SetAccessiblePress) on
// Space, Enter or the keypad's Enter; its focus ring is repainted as the focus comes and goes.
void MakeKeyboardControl(GtkWidget* area);

}  // namespace pq::skin
