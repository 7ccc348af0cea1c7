#pragma once
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace pq {

// How long after the program stopped waiting a site script may still store a post it received:
// PHP's default max_execution_time is 30 s; the reference server waits up to 10 s for memory and
// gives the rest of a body 10 s of grace, then reads it at 8 KiB a second or more.
std::chrono::seconds SiteScriptTimeLimit(std::size_t postedBytes);

// What is known of a post that brought back no reply the site script wrote.
enum class PostState {
  NotYet,     // the website serves the page the edit was made on: the post may still be stored
  Unseen,     // the page could not be fetched at the last look
  Stored,     // the website serves exactly the bytes posted
  NotStored,  // at the site script's time limit, the website still serves the old page
  Replaced,   // the website serves another version, neither the old one nor the one posted
  Unknown,    // at the time limit, the page could not be fetched
};

// Looks at the page until its state is final: a single look at the old page says "not on the
// website yet", never "not published", while the site script may still store the post.
class UncertainPost {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kLookEvery{2};

  UncertainPost(std::string file, std::string address, std::string posted, std::string baseMD5,
                Clock::time_point lookUntil);

  // One look at the page as the website serves it now (nullopt: it could not be fetched).
  PostState Look(const std::optional<std::string>& current, Clock::time_point now);
  // Past the time limit without a look: what was last seen becomes final.
  PostState Expire(Clock::time_point now);

  PostState State() const { return state_; }
  bool Final() const;
  // When to look next; never after the time limit.
  Clock::time_point NextLook(Clock::time_point now) const;
  Clock::time_point LookUntil() const { return lookUntil_; }
  // Whole seconds left to look, at least 1 while not final.
  long SecondsLeft(Clock::time_point now) const;

  const std::string& File() const { return file_; }
  const std::string& Address() const { return address_; }
  const std::string& Posted() const { return posted_; }
  // The MD5 of the page last seen on the website; "" when none was.
  const std::string& SeenMD5() const { return seenMD5_; }

  // The final state in words for the user, naming the page; "" while not final.
  std::string Report() const;

 private:
  std::string file_;
  std::string address_;
  std::string posted_;
  std::string baseMD5_;
  Clock::time_point lookUntil_;
  PostState state_ = PostState::Unseen;
  std::string seenMD5_;
};

}  // namespace pq
