/*
 * Follows a post whose outcome is unknown, deciding from later looks at the website's copy of the
 * page whether it was stored. The caller hands each fetched page, or nullopt when it could not be
 * fetched, to Look. Look compares it with the posted text and with the MD5 of the page the edit
 * was made on. Expire turns a pending state into a final one once lookUntil_ has passed, while
 * NextLook and SecondsLeft pace the looks. Report words the final state, and SiteScriptTimeLimit
 * gives how long to wait for a post of a given size.
 */
#include "publishing/uncertain_post.h"

#include <algorithm>

#include "publishing/md5.h"

namespace pq {

namespace {

constexpr std::chrono::seconds kScriptRunTime{30};
constexpr std::size_t kSlowestBodyRate = 8 * 1024;  // bytes a second
constexpr std::chrono::seconds kLongestLimit{300};

}  // namespace

// Thirty seconds of running plus the body's reading time at 8 KiB a second, capped at 300. For
// example, 81920 bytes gives 30 + 10 = 40 s, and 4 MiB gives 30 + 512, cut to 300.
std::chrono::seconds SiteScriptTimeLimit(std::size_t postedBytes) {
  const std::chrono::seconds reading(postedBytes / kSlowestBodyRate);
  return std::min(kScriptRunTime + reading, kLongestLimit);
}

UncertainPost::UncertainPost(std::string file, std::string address, std::string posted,
                             std::string baseMD5, Clock::time_point lookUntil)
    : file_(std::move(file)),
      address_(std::move(address)),
      posted_(std::move(posted)),
      baseMD5_(std::move(baseMD5)),
      lookUntil_(lookUntil) {}

// Stored, Replaced, NotStored and Unknown are final; once one is reached, Look and Expire return
// it unchanged.
bool UncertainPost::Final() const {
  return state_ != PostState::NotYet && state_ != PostState::Unseen;
}

PostState UncertainPost::Look(const std::optional<std::string>& current, Clock::time_point now) {
  if (Final()) return state_;
  if (current) {
    seenMD5_ = MD5HexOfBytes(*current);
    if (*current == posted_) {
      state_ = PostState::Stored;
      return state_;
    }
    // Anything but the page the edit was made on: the site script refuses a post on top of a
    // page changed meanwhile, so this one will not be stored later.
    if (seenMD5_ != baseMD5_) {
      state_ = PostState::Replaced;
      return state_;
    }
    state_ = PostState::NotYet;
  } else {
    state_ = PostState::Unseen;  // what the website holds now is not known
  }
  return Expire(now);
}

PostState UncertainPost::Expire(Clock::time_point now) {
  if (Final() || now < lookUntil_) return state_;
  // Past the deadline, a page last seen unchanged means not stored, and a page never seen means
  // unknown.
  state_ = state_ == PostState::NotYet ? PostState::NotStored : PostState::Unknown;
  return state_;
}

UncertainPost::Clock::time_point UncertainPost::NextLook(Clock::time_point now) const {
  // Looks come every kLookEvery but never past lookUntil_, so the last one falls on the deadline.
  return std::min(now + kLookEvery, lookUntil_);
}

long UncertainPost::SecondsLeft(Clock::time_point now) const {
  if (Final()) return 0;
  // Rounded up and kept at least 1 until the state is final, so 0.2 s left shows as 1.
  const auto left = std::chrono::ceil<std::chrono::seconds>(lookUntil_ - now).count();
  return std::max(1L, static_cast<long>(left));
}

std::string UncertainPost::Report() const {
  switch (state_) {
    case PostState::Stored:
      return "Your changes to " + file_ + " were published after all: the website has stored them.";
    case PostState::NotStored:
      return "Your changes to " + file_ + " were not published: the website still has the page "
             "as it was, and the time the website takes to store a page has passed.";
    case PostState::Replaced:
      return "Your changes to " + file_ + " were not published: the website now has another "
             "version of the page, neither yours nor the one your changes were made on.";
    case PostState::Unknown:
      return "Pagequill could not find out whether your changes to " + file_ + " were "
             "published: the website did not show the page. Open the page on the website to see "
             "which version it has; publishing again never overwrites a change made by someone "
             "else.";
    case PostState::NotYet:
    case PostState::Unseen:
      break;
  }
  return "";
}

}  // namespace pq
