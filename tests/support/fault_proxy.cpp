#include "support/fault_proxy.h"

#include <httplib.h>

#include <chrono>
#include <thread>

namespace pqtest {

namespace {

// A form body ("a=1&b=2") without the field `name`.
std::string WithoutField(const std::string& body, const std::string& name) {
  std::string out;
  std::size_t at = 0;
  // Using <= lets the field after the last "&" be handled too. For example, "a=1&base=2&b=3" with
  // name "base" gives "a=1&b=3". Only fields starting with name followed by "=" are removed, so
  // "basex=1" stays.
  while (at <= body.size()) {
    std::size_t end = body.find('&', at);
    if (end == std::string::npos) end = body.size();
    const std::string field = body.substr(at, end - at);
    // The "&" is added only between kept fields, so a leading empty field disappears from the
    // result.
    if (field.rfind(name + "=", 0) != 0) out += (out.empty() ? "" : "&") + field;
    at = end + 1;
  }
  return out;
}

}  // namespace

FaultProxy::FaultProxy(std::string target)
    : target_(std::move(target)), server_(std::make_unique<httplib::Server>()) {
  // Keeps a request unanswered until Release; bounded, so a forgotten one cannot hang a test.
  auto hold = [this](httplib::Response& res) {
    // held_ is counted before the wait, so a test can see that a request is being held while it
    // still hangs.
    ++held_;
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait ends on Release or after 60 seconds, and either way the reply is a 504 page.
    releasedChanged_.wait_for(lock, std::chrono::seconds(60), [this] { return released_; });
    res.status = 504;
    res.set_content("<html><body><h1>Gateway Timeout</h1></body></html>", "text/html");
  };
  auto pass = [this, hold](const httplib::Request& req, httplib::Response& res) {
    const bool publication = req.method == "POST" && req.path == "/pagequill/" &&
                             req.body.find("html=") != std::string::npos;
    const bool passKey = req.method == "GET" && req.path == "/pagequill/" &&
                         req.get_param_value("type") == "passkey";
    const Fault fault = fault_.load();
    // The dead state is checked first, so after StoreThenDie every request gets 502 until Revive,
    // whatever the fault.
    if (dead_) {
      res.status = 502;
      res.set_content("<html><body><h1>Bad Gateway</h1></body></html>", "text/html");
      return;
    }
    // Only GETs outside "/pagequill" count as page requests; site script requests still pass.
    if (fault == Fault::PagesUnavailable && req.method == "GET" && req.path.rfind("/pagequill", 0) != 0) {
      res.status = 503;
      res.set_content("<html><body><h1>Service Unavailable</h1></body></html>", "text/html");
      return;
    }
    if (publication && fault == Fault::LateStore) {
      ++held_;
      // This sleep runs on the handler's thread before forwarding, so the server stores the post
      // only after the delay.
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_.load()));
    }
    // Any POST with "action=" is refused here, whatever its path, before the hold checks.
    if (fault == Fault::UnknownAction && req.method == "POST" &&
        req.body.find("action=") != std::string::npos) {
      res.set_content("@@Unknown request@@", "text/html; charset=utf-8");
      return;
    }
    const bool restore = req.method == "POST" && req.path == "/pagequill/" &&
                         req.body.find("action=restore") != std::string::npos;
    if ((passKey && fault == Fault::HoldPassKey) || (publication && fault == Fault::HoldPost) ||
        (restore && fault == Fault::HoldRestore))
      return hold(res);
    httplib::Client client(target_);
    client.set_read_timeout(30, 0);
    httplib::Headers headers;
    // Only Content-Type and Cookie are passed on; other headers are dropped.
    for (const auto& [name, value] : req.headers)
      if (name == "Content-Type" || name == "Cookie") headers.emplace(name, value);
    // target keeps the query string, which path lacks, so type=passkey and the like reach the
    // server.
    const std::string path = req.target.empty() ? req.path : req.target;
    std::string body = req.body;
    if (publication && fault == Fault::DropBase) {
      const std::string without = WithoutField(body, "base");
      if (without != body) ++basesDropped_;
      body = without;
    }
    httplib::Result answer =
        req.method == "POST"
            ? client.Post(path, headers, body, req.get_header_value("Content-Type"))
            : client.Get(path, headers);
    if (!answer) {
      res.status = 502;
      return;
    }
    // A publication is counted once the server has answered, even when a fault below then spoils
    // the reply.
    if (publication) ++publications_;
    if (publication && fault == Fault::LateStore) ++lateStores_;
    if (publication && fault == Fault::StoreThenDie) {
      dead_ = true;
      // Headers, then the connection closes before the body: no reply the program can read.
      res.set_content_provider(64, "text/html", [](std::size_t, std::size_t, httplib::DataSink&) {
        return false;
      });
      return;
    }
    if (publication && fault == Fault::HoldReply) return hold(res);
    if (publication && fault == Fault::LoseReply) {
      res.status = 504;
      res.set_content("<html><body><h1>Gateway Timeout</h1></body></html>", "text/html");
      return;
    }
    res.status = answer->status;
    std::string reply = answer->body;
    // Only the first 4 bytes of the reply are kept.
    if (publication && fault == Fault::CutShort) reply = reply.substr(0, 4);
    res.set_content(reply, answer->get_header_value("Content-Type").c_str());
  };
  server_->Get(".*", pass);
  server_->Post(".*", pass);
  // Port 0 style binding picks a free port, and the url() reported to tests is built from it.
  port_ = server_->bind_to_any_port("127.0.0.1");
  // The socket listens from the bind on: requests wait for the thread, none is lost.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

void FaultProxy::Release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
  }
  releasedChanged_.notify_all();
}

// Releasing first lets held handlers return, so stop and join do not wait up to 60 seconds.
FaultProxy::~FaultProxy() {
  Release();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace pqtest
