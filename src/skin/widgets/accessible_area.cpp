/*
 * Registers a drawing-area subclass whose accessible object offers one ATK action, "press", and
 * reports selectable and selected states when its role is page tab. The press callback, its data,
 * the selected flag and the queue of pending presses are stored on the widget as object data under
 * the keys below. The accessible reads them back through its widget, so a widget with no press set
 * offers no action. An action request only queues the press and returns; the press itself runs
 * later from an idle, while RunAccessiblePress calls it at once.
 */
#include "skin/widgets/accessible_area.h"

#include <gtk/gtk-a11y.h>

#include "engine/source_id.h"

namespace {

// Object-data keys on the area widget, distinct from one another because all four are stored on
// the same object.
constexpr const char* kPress = "pq-a11y-press";
constexpr const char* kPressData = "pq-a11y-press-data";
constexpr const char* kSelected = "pq-a11y-selected";
constexpr const char* kPressIdle = "pq-a11y-press-idle";

// --- the area: a drawing area whose accessible is PqAreaAccessible

struct PqArea {
  // The parent instance must be the first member for GObject's type system.
  GtkDrawingArea parent;
};
struct PqAreaClass {
  GtkDrawingAreaClass parent_class;
};

// --- its accessible: a widget accessible with one action, "press"

struct PqAreaAccessible {
  GtkWidgetAccessible parent;
};
struct PqAreaAccessibleClass {
  GtkWidgetAccessibleClass parent_class;
};

// The action init is named in the type definition below, so it has to be declared before it.
GType pq_area_accessible_get_type();
void pq_area_accessible_action_init(AtkActionIface* iface);

// Also defines pq_area_accessible_parent_class, which RefStateSet chains to.
G_DEFINE_TYPE_WITH_CODE(PqAreaAccessible, pq_area_accessible, GTK_TYPE_WIDGET_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, pq_area_accessible_action_init))

G_DEFINE_TYPE(PqArea, pq_area, GTK_TYPE_DRAWING_AREA)

GtkWidget* WidgetOf(gpointer accessible) {
  // Null once the accessible no longer has a widget; every caller checks for this.
  return gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
}

// Presses asked for and not yet run. They belong to the widget: they go when it does.
struct PendingPresses {
  GtkWidget* widget = nullptr;
  // Presses requested but not yet run; the idle keeps running while this is above zero.
  int count = 0;
  pq::engine::SourceId idle;
};

// Runs one queued press per idle dispatch. With two requests before the loop runs, count is 2: the
// first dispatch leaves 1 and continues, and the second leaves 0, resets the idle and removes the
// source. The count drops and the idle is reset before the callback runs, so a press queued from
// inside the callback starts a new idle.
gboolean RunPress(gpointer data) {
  auto* pending = static_cast<PendingPresses*>(data);
  GtkWidget* widget = pending->widget;
  const bool more = --pending->count > 0;
  if (!more) pending->idle.Reset();
  // Looked up again at run time, so clearing the press with SetAccessiblePress after a request
  // cancels it. A press skipped because the widget is insensitive or unmapped still uses up its
  // count.
  auto press = reinterpret_cast<void (*)(gpointer)>(g_object_get_data(G_OBJECT(widget), kPress));
  if (press && gtk_widget_is_sensitive(widget) && gtk_widget_get_mapped(widget))
    press(g_object_get_data(G_OBJECT(widget), kPressData));
  return more ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

// Creates the queue the first time it is needed and gives it to the widget, which deletes it when
// the widget is finalized.
void QueuePress(GtkWidget* widget) {
  auto* pending = static_cast<PendingPresses*>(g_object_get_data(G_OBJECT(widget), kPressIdle));
  if (!pending) {
    pending = new PendingPresses;
    pending->widget = widget;
    g_object_set_data_full(G_OBJECT(widget), kPressIdle, pending,
                           [](gpointer p) { delete static_cast<PendingPresses*>(p); });
  }
  // Only the first pending press starts the idle; later requests just add to the count.
  if (pending->count++ == 0) pending->idle.StartIdle(RunPress, pending);
}

// Only action 0 exists. The request fails when the widget is gone or insensitive, or when no press
// is set.
gboolean DoAction(AtkAction* action, gint i) {
  GtkWidget* widget = WidgetOf(action);
  if (i != 0 || !widget || !gtk_widget_is_sensitive(widget)) return FALSE;
  if (!g_object_get_data(G_OBJECT(widget), kPress)) return FALSE;
  // Answer the request first: a press may open a modal dialog.
  QueuePress(widget);
  return TRUE;
}
gint NActions(AtkAction* action) {
  GtkWidget* widget = WidgetOf(action);
  // Reports no action when no press is set, so assistive tools don't offer one.
  return widget && g_object_get_data(G_OBJECT(widget), kPress) ? 1 : 0;
}
const gchar* ActionName(AtkAction*, gint i) { return i == 0 ? "press" : nullptr; }
const gchar* ActionDescription(AtkAction*, gint i) { return i == 0 ? "Presses the control" : nullptr; }

void pq_area_accessible_action_init(AtkActionIface* iface) {
  iface->do_action = DoAction;
  iface->get_n_actions = NActions;
  iface->get_name = ActionName;
  iface->get_description = ActionDescription;
}

// Chains to the parent's states, then adds SELECTABLE (when sensitive) and SELECTED (when flagged)
// only for the page tab role.
AtkStateSet* RefStateSet(AtkObject* object) {
  AtkStateSet* set = ATK_OBJECT_CLASS(pq_area_accessible_parent_class)->ref_state_set(object);
  GtkWidget* widget = WidgetOf(object);
  if (widget && atk_object_get_role(object) == ATK_ROLE_PAGE_TAB) {
    if (gtk_widget_is_sensitive(widget)) atk_state_set_add_state(set, ATK_STATE_SELECTABLE);
    if (g_object_get_data(G_OBJECT(widget), kSelected))
      atk_state_set_add_state(set, ATK_STATE_SELECTED);
  }
  return set;
}

void pq_area_accessible_class_init(PqAreaAccessibleClass* klass) {
  ATK_OBJECT_CLASS(klass)->ref_state_set = RefStateSet;
}
void pq_area_accessible_init(PqAreaAccessible*) {}

void pq_area_class_init(PqAreaClass* klass) {
  // Makes GTK create a PqAreaAccessible for each PqArea.
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), pq_area_accessible_get_type());
}
void pq_area_init(PqArea*) {}

}  // namespace

namespace pq::skin {

GtkWidget* NewAccessibleArea() { return GTK_WIDGET(g_object_new(pq_area_get_type(), nullptr)); }

void SetAccessibleRole(GtkWidget* area, AtkRole role, const std::string& name) {
  AtkObject* a = gtk_widget_get_accessible(area);
  atk_object_set_role(a, role);
  atk_object_set_name(a, name.c_str());
}

void SetAccessibleName(GtkWidget* area, const std::string& name) {
  atk_object_set_name(gtk_widget_get_accessible(area), name.c_str());
}

void SetAccessiblePress(GtkWidget* area, void (*press)(gpointer), gpointer data) {
  // The function pointer is stored as a gpointer, and RunPress and RunAccessiblePress cast it back
  // to the same type.
  g_object_set_data(G_OBJECT(area), kPress, reinterpret_cast<gpointer>(press));
  // The data is cleared together with the press, so no stale data stays behind a null press.
  g_object_set_data(G_OBJECT(area), kPressData, press ? data : nullptr);
}

// Unlike an action request, this runs at once and does not check whether the area is mapped.
bool RunAccessiblePress(GtkWidget* area) {
  auto press = reinterpret_cast<void (*)(gpointer)>(g_object_get_data(G_OBJECT(area), kPress));
  if (!press || !gtk_widget_is_sensitive(area)) return false;
  press(g_object_get_data(G_OBJECT(area), kPressData));
  return true;
}

void SetAccessibleSelected(GtkWidget* area, bool selected) {
  // Returns early when nothing changes, so assistive tools get no repeated state-change events.
  if (static_cast<bool>(g_object_get_data(G_OBJECT(area), kSelected)) == selected) return;
  // Any non-null pointer marks the area selected; 1 is used as that marker.
  g_object_set_data(G_OBJECT(area), kSelected, selected ? GINT_TO_POINTER(1) : nullptr);
  atk_object_notify_state_change(gtk_widget_get_accessible(area), ATK_STATE_SELECTED, selected);
}

}  // namespace pq::skin
