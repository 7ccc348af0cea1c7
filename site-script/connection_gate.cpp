/*
 * Accepts TCP connections and holds each in a waiting list until a full request has arrived, then
 * hands it to a pool of worker threads that call the serve callback. Run's poll loop owns the
 * waiting list, while workers hand connections back through the returned and finished lists under
 * the mutex and write to the wake pipe so poll returns at once. Open connections are counted per
 * address and in total, and a new connection past those limits displaces a waiting one. A
 * connection the worker will not keep lingers half-closed while its input is drained, so the reply
 * reaches the client.
 */
#include "site-script/connection_gate.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "site-script/request_form.h"
#include "site-script/request_head.h"

namespace pq::site {

namespace {

// Families other than IPv4 and IPv6 give "", so all such connections share one per-address count.
std::string AddressOf(const sockaddr_storage& addr) {
  char text[INET6_ADDRSTRLEN] = "";
  if (addr.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(addr).sin_addr, text, sizeof text);
  } else if (addr.ss_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(addr).sin6_addr, text, sizeof text);
  }
  return text;
}

// A request line the gate answers itself: an address longer than any the site answers (414),
// or one holding a raw byte that is no printable ASCII (400; a browser sends such bytes
// percent-encoded). "" when the line is fine or not all there yet.
std::string_view RequestLineRefusal(const std::string& pending) {
  // The Content-Length of 20 must match the body "@@Address too long@@" exactly.
  static constexpr std::string_view kTooLong =
      "HTTP/1.1 414 URI Too Long\r\nContent-Type: text/html; charset=utf-8\r\n"
      "Cache-Control: no-cache\r\nConnection: close\r\nContent-Length: 20\r\n\r\n"
      "@@Address too long@@";
  static constexpr std::string_view kBadByte =
      "HTTP/1.1 400 Bad Request\r\nContent-Type: text/html; charset=utf-8\r\n"
      "Cache-Control: no-cache\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
  const std::size_t eol = pending.find('\n');
  // With no newline yet, only a buffer already 64 bytes past the target limit is refused. A
  // shorter one may still turn out fine.
  if (eol == std::string::npos) return pending.size() > kMaxTarget + 64 ? kTooLong : "";
  std::string_view line(pending.data(), eol);
  if (line.ends_with('\r')) line.remove_suffix(1);
  const std::size_t first = line.find(' ');
  const std::size_t last = line.rfind(' ');
  // A line without two separate spaces is left for the worker to judge.
  if (first == std::string_view::npos || last <= first) return "";
  const std::string_view target = line.substr(first + 1, last - first - 1);
  if (target.size() > kMaxTarget) return kTooLong;
  for (const unsigned char c : target) {
    if (c <= 0x20 || c >= 0x7F) return kBadByte;
  }
  return "";
}

}  // namespace

// Returns true only when RequestReady accepts the buffer. Otherwise it may send "100 Continue", at
// most once per connection, which the continued flag ensures.
bool ConnectionGate::Ready(Waiting& w) {
  const std::string& pending = w.connection->pending;
  const RequestHead head = InspectRequestHead(pending, limits_.preread);
  if (!head.complete) return false;
  if (RequestReady(pending, limits_.preread)) return true;
  if (head.expectsContinue && !w.continued) {
    // The body is read here, before a worker is involved, so the client is asked for it
    // here too (the worker's own "100 Continue" later is one more interim reply, allowed).
    static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
    [[maybe_unused]] const auto n =
        send(w.connection->fd, kContinue, sizeof kContinue - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    w.continued = true;
  }
  return false;
}

ConnectionGate::ConnectionGate(int listenFd, Limits limits, Serve serve)
    : listenFd_(listenFd), limits_(limits), serve_(std::move(serve)) {
  // If the pipe fails, both ends are -1. Wake then does nothing, and poll ignores a negative
  // descriptor, so only the one-second timeout wakes Run.
  if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe_[0] = wakePipe_[1] = -1;
}

ConnectionGate::~ConnectionGate() {
  Stop();
  for (int fd : wakePipe_) {
    if (fd >= 0) close(fd);
  }
}

void ConnectionGate::Wake() {
  const char byte = 0;
  if (wakePipe_[1] < 0) return;
  [[maybe_unused]] const auto n = write(wakePipe_[1], &byte, 1);
}

void ConnectionGate::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  Wake();
}

// Used for connections that were admitted and counted. The per-address entry is erased at zero so
// the map holds only live addresses.
void ConnectionGate::Close(std::unique_ptr<Connection> connection) {
  shutdown(connection->fd, SHUT_RDWR);
  close(connection->fd);
  std::lock_guard lock(mutex_);
  if (--open_[connection->address] == 0) open_.erase(connection->address);
  --openTotal_;
}

// Past the limits, a waiting connection is shed and the newcomer takes its place, so openTotal_
// stays the same. The rank prefers lingering connections, then the address with the most open,
// then the oldest. For example, with A (3 open) and B (5 open), neither lingering, B is shed. When
// the new address is at its own limit, only its own waiting connections qualify. If there are
// none, the newcomer is refused.
bool ConnectionGate::Admit(const std::string& address) {
  std::unique_lock lock(mutex_);
  const auto mine = open_.find(address);
  const bool addressFull = mine != open_.end() && mine->second >= limits_.perAddress;
  if (!addressFull && openTotal_ < limits_.maxConnections) {
    ++open_[address];
    ++openTotal_;
    return true;
  }
  // One that is closing anyway goes first; then the oldest of the address holding the most (of
  // the new one's own address when that is at its limit).
  std::size_t victim = waiting_.size();
  auto rank = [&](const Waiting& w) {
    return std::make_tuple(w.lingering, open_[w.connection->address], w.since);
  };
  for (std::size_t i = 0; i < waiting_.size(); ++i) {
    const Waiting& w = waiting_[i];
    if (addressFull && w.connection->address != address) continue;
    if (victim == waiting_.size()) {
      victim = i;
      continue;
    }
    const auto [lingering, count, since] = rank(w);
    const auto [bestLingering, bestCount, bestSince] = rank(waiting_[victim]);
    if (std::tie(lingering, count) > std::tie(bestLingering, bestCount) ||
        (lingering == bestLingering && count == bestCount && since < bestSince)) {
      victim = i;
    }
  }
  if (victim == waiting_.size()) return false;
  std::unique_ptr<Connection> shed = std::move(waiting_[victim].connection);
  waiting_.erase(waiting_.begin() + static_cast<long>(victim));
  if (--open_[shed->address] == 0) open_.erase(shed->address);
  ++open_[address];
  // The shed socket is closed after the lock is released, so the system calls do not hold up the
  // workers.
  lock.unlock();
  shutdown(shed->fd, SHUT_RDWR);
  close(shed->fd);
  return true;
}

void ConnectionGate::Accept() {
  // At most 256 per call, so a flood of connections cannot starve the waiting connections. With
  // the listening socket non-blocking, EAGAIN ends the loop.
  for (int i = 0; i < 256; ++i) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    const int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_CLOEXEC);
    if (fd < 0) return;
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->address = AddressOf(addr);
    if (!Admit(connection->address)) {
      close(fd);
      continue;
    }
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    waiting_.push_back({std::move(connection), Clock::now() + limits_.headerTime, true});
  }
}

// True keeps the connection. That covers an interrupted or empty read, a ready request, or a
// request line to refuse, and Run then decides what to do. False closes it, on end of stream, an
// error, or a head still incomplete past maxHeaderBytes.
bool ConnectionGate::ReadAhead(Waiting& w) {
  Connection& c = *w.connection;
  char buf[16 * 1024];
  for (;;) {
    const ssize_t n = recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    c.pending.append(buf, static_cast<std::size_t>(n));
    if (!w.started) {
      w.started = true;
      w.deadline = Clock::now() + limits_.headerTime;
    }
    if (Ready(w)) return true;
    if (!RequestLineRefusal(c.pending).empty()) return true;
    if (c.pending.size() > limits_.maxHeaderBytes &&
        !InspectRequestHead(c.pending, limits_.preread).complete) {
      return false;
    }
  }
}

// Discards whatever the client sends after its reply. False ends the linger on end of stream or
// once more than lingerBytes have come.
bool ConnectionGate::Drain(Waiting& w) {
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = recv(w.connection->fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    w.drained += static_cast<std::size_t>(n);
    if (w.drained > limits_.lingerBytes) return false;
  }
}

void ConnectionGate::Dispatch(std::unique_ptr<Connection> connection) {
  {
    std::lock_guard lock(mutex_);
    readyQueue_.push_back(std::move(connection));
  }
  ready_.notify_all();
}

// A worker takes the first queued connection whose address has fewer than busyPerAddress requests
// in service. The serve callback runs outside the lock.
void ConnectionGate::WorkerLoop() {
  for (;;) {
    std::unique_ptr<Connection> connection;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] {
        if (stopping_) return true;
        return std::any_of(readyQueue_.begin(), readyQueue_.end(),
                           [&](const auto& c) { return MayServe(c->address); });
      });
      if (stopping_) return;
      auto it = std::find_if(readyQueue_.begin(), readyQueue_.end(),
                             [&](const auto& c) { return MayServe(c->address); });
      connection = std::move(*it);
      readyQueue_.erase(it);
      ++busy_[connection->address];
    }
    ++connection->served;
    const bool keep = serve_(*connection);
    {
      std::lock_guard lock(mutex_);
      if (--busy_[connection->address] == 0) busy_.erase(connection->address);
    }
    // Connections from this address that were skipped may now qualify, so every worker is woken.
    ready_.notify_all();  // this address may have more waiting
    if (!keep) {
      // The reply is on its way; the rest of what the client sends is drained by the gate.
      shutdown(connection->fd, SHUT_WR);
      {
        std::lock_guard lock(mutex_);
        finished_.push_back(std::move(connection));
      }
      Wake();
      continue;
    }
    {
      std::lock_guard lock(mutex_);
      returned_.push_back(std::move(connection));
    }
    Wake();
  }
}

// The caller must hold mutex_.
bool ConnectionGate::MayServe(const std::string& address) const {
  const auto it = busy_.find(address);
  return it == busy_.end() || it->second < limits_.busyPerAddress;
}

void ConnectionGate::Run() {
  // Accept depends on this, so that accept4 fails with EAGAIN instead of blocking.
  fcntl(listenFd_, F_SETFL, fcntl(listenFd_, F_GETFL) | O_NONBLOCK);
  for (int i = 0; i < limits_.workers; ++i) workers_.emplace_back([this] { WorkerLoop(); });
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      for (auto& c : returned_) {
        // What the client sent ahead may already hold its next request.
        const bool started = !c->pending.empty();
        // A returned connection that already holds bytes gets the header deadline. An empty one
        // gets the idle deadline.
        Waiting w{std::move(c), Clock::now() + (started ? limits_.headerTime : limits_.idleTime),
                  started};
        // A pipelined request that is already complete and acceptable skips the poll and goes
        // straight to the queue.
        if (Ready(w) && RequestLineRefusal(w.connection->pending).empty()) {
          readyQueue_.push_back(std::move(w.connection));
          ready_.notify_one();
          continue;
        }
        waiting_.push_back(std::move(w));
      }
      returned_.clear();
      for (auto& c : finished_) {
        waiting_.push_back({std::move(c), Clock::now() + limits_.lingerTime, false, true});
      }
      finished_.clear();
    }
    std::vector<pollfd> fds;
    // Index 0 is the listener and index 1 is the wake pipe, so waiting_[i] is fds[i + 2]. waiting_
    // must not change until the scan below, and that is why Accept runs after it.
    fds.push_back({listenFd_, POLLIN, 0});
    fds.push_back({wakePipe_[0], POLLIN, 0});
    bool pressed = false;
    {
      std::lock_guard lock(mutex_);
      // Pressure starts at half the limit. With maxConnections 100, it begins at 50 open.
      pressed = openTotal_ * 2 >= limits_.maxConnections;
    }
    // Under pressure an idle connection, or a head that is slow to come, is held shorter.
    auto deadlineOf = [&](const Waiting& w) {
      if (!pressed || w.lingering) return w.deadline;
      return std::min(w.deadline, w.since + (w.connection->pending.empty() ? limits_.pressedIdleTime
                                                                           : limits_.pressedHeaderTime));
    };
    auto next = Clock::now() + std::chrono::seconds(1);
    for (const auto& w : waiting_) {
      fds.push_back({w.connection->fd, POLLIN, 0});
      next = std::min(next, deadlineOf(w));
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
    // Adding 1 ms keeps truncation from waking poll just before a deadline. A deadline already
    // past gives 0, which means an immediate return.
    const int n = poll(fds.data(), fds.size(), static_cast<int>(std::max<long>(wait.count() + 1, 0)));
    if (n < 0 && errno != EINTR) break;
    if (fds[1].revents & POLLIN) {
      char drain[64];
      while (read(wakePipe_[0], drain, sizeof drain) > 0) {
      }
    }
    // Each waiting connection: read what came, hand it on when complete, drop it when late.
    const auto now = Clock::now();
    std::vector<Waiting> still;
    for (std::size_t i = 0; i < waiting_.size(); ++i) {
      Waiting& w = waiting_[i];
      bool alive = true;
      if (fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) {
        alive = w.lingering ? Drain(w) : ReadAhead(w);
      }
      // The refusal is checked before RequestReady, so a bad request line is answered even when
      // the request is complete.
      if (const auto refusal = alive && !w.lingering ? RequestLineRefusal(w.connection->pending)
                                                     : std::string_view();
          !refusal.empty()) {
        // Answered here and drained until the client stops, so the reply reaches it.
        [[maybe_unused]] const auto n = send(w.connection->fd, refusal.data(), refusal.size(),
                                             MSG_DONTWAIT | MSG_NOSIGNAL);
        shutdown(w.connection->fd, SHUT_WR);
        w.lingering = true;
        // The connection now lingers under lingerTime instead of the header deadline.
        w.deadline = now + limits_.lingerTime;
        still.push_back(std::move(w));
      } else if (alive && !w.lingering && RequestReady(w.connection->pending, limits_.preread)) {
        Dispatch(std::move(w.connection));
      } else if (!alive || now >= deadlineOf(w)) {
        Close(std::move(w.connection));
      } else {
        still.push_back(std::move(w));
      }
    }
    waiting_ = std::move(still);
    if (fds[0].revents & POLLIN) Accept();
  }
  // Stop is repeated here because a poll error breaks the loop without it, and the workers must be
  // released before they are joined.
  Stop();
  for (auto& t : workers_) t.join();
  workers_.clear();
  // With the workers joined, nothing else touches these lists. The lock is still taken for the
  // queues the workers shared.
  for (auto& w : waiting_) Close(std::move(w.connection));
  waiting_.clear();
  std::lock_guard lock(mutex_);
  for (auto& c : readyQueue_) close(c->fd);
  for (auto& c : returned_) close(c->fd);
  for (auto& c : finished_) close(c->fd);
  readyQueue_.clear();
  returned_.clear();
  finished_.clear();
}

}  // namespace pq::site
