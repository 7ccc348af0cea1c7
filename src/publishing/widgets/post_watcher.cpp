#include "publishing/widgets/post_watcher.h"

#include <algorithm>

namespace pq {

namespace {

constexpr guint kTickMs = 500;
constexpr auto kLongestLook = std::chrono::seconds(5);

}  // namespace

PostWatcher::PostWatcher(Look look, Report report)
    : look_(std::move(look)), report_(std::move(report)) {}

void PostWatcher::Watch(UncertainPost post) {
  const auto now = UncertainPost::Clock::now();
  posts_.push_back({std::move(post), now});
  if (!timer_.Active()) timer_.StartTimeout(kTickMs, &PostWatcher::OnTick, this);
}

gboolean PostWatcher::OnTick(gpointer data) {
  auto* self = static_cast<PostWatcher*>(data);
  self->Tick();
  if (!self->posts_.empty()) return G_SOURCE_CONTINUE;
  self->timer_.Reset();
  return G_SOURCE_REMOVE;
}

void PostWatcher::Tick() {
  // A look lets the main loop run: a tick meanwhile waits for the next one.
  if (ticking_) return;
  ticking_ = true;
  using Clock = UncertainPost::Clock;
  for (std::size_t i = 0; i < posts_.size(); ++i) {
    Entry& e = posts_[i];
    const auto now = Clock::now();
    if (!e.post.Final() && now >= e.next) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(e.post.LookUntil() - now);
      const auto bound = std::clamp<std::chrono::milliseconds>(left, std::chrono::seconds(1), kLongestLook);
      const std::optional<std::string> current = look_(e.post.Address(), bound);
      // The look may have taken the entry's place in the vector with it: find it again by index.
      Entry& again = posts_[i];
      again.post.Look(current, Clock::now());
      again.next = again.post.NextLook(Clock::now());
    }
  }
  // Final ones are reported, and forgotten once the user has been told.
  for (std::size_t i = 0; i < posts_.size();) {
    if (posts_[i].post.Final() && report_(posts_[i].post)) {
      posts_.erase(posts_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  ticking_ = false;
}

}  // namespace pq
