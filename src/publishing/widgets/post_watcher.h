#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/source_id.h"
#include "publishing/uncertain_post.h"

namespace pq {

// Looks, behind the window, at the pages of posts whose fate was not known when their
// publication ended, a few seconds apart, until each is known, and reports each then.
class PostWatcher {
 public:
  // The page at an address as the website serves it now, given up after `bound`; nullopt when
  // it could not be fetched.
  using Look = std::function<std::optional<std::string>(const std::string& address,
                                                        std::chrono::milliseconds bound)>;
  // Tells the user a final state; false to be asked again a moment later (a publication is
  // under way, say).
  using Report = std::function<bool(const UncertainPost& post)>;

  PostWatcher(Look look, Report report);
  PostWatcher(const PostWatcher&) = delete;
  PostWatcher& operator=(const PostWatcher&) = delete;

  void Watch(UncertainPost post);
  std::size_t Watching() const { return posts_.size(); }

 private:
  static gboolean OnTick(gpointer data);
  void Tick();

  Look look_;
  Report report_;
  struct Entry {
    UncertainPost post;
    UncertainPost::Clock::time_point next;
  };
  std::vector<Entry> posts_;
  engine::SourceId timer_;
  bool ticking_ = false;
};

}  // namespace pq
