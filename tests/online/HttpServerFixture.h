// A small HTTP server of the tests' own on 127.0.0.1 at an ephemeral port.
// It takes a bounded number of connections, one request each, records every
// request, answers each with the next scripted reply, and stops by itself
// after the last one (later connections are refused), after kLifetime, or
// when destroyed.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace onlinetest {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Long enough for a loaded machine; a test that gets this far has failed.
constexpr milliseconds kWait{30000};

// Polls the condition until it holds or the time is up.
template <class Condition>
bool WaitUntil(Condition done, milliseconds limit = kWait) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return true;
}

class ScriptedHttpServer {
 public:
  static constexpr milliseconds kLifetime{90000};
  // A request larger than this is not read further.
  static constexpr std::size_t kMaxRequestBytes = 4u << 20;

  struct Reply {
    // Sent as they are, then the connection is closed; a silent reply
    // sends nothing and holds the connection until the client closes it.
    std::string bytes;
    bool silent = false;

    // A complete answer with that status and body.
    static Reply Http(const std::string& body, int status = 200) {
      return Raw("HTTP/1.1 " + std::to_string(status) + " Whatever\r\nContent-Length: " +
                 std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    }
    // Headers that announce more body than is sent before the close.
    static Reply CutShort(const std::string& body, std::size_t announced) {
      return Raw("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(announced) +
                 "\r\nConnection: close\r\n\r\n" + body);
    }
    static Reply Raw(std::string bytes) {
      Reply r;
      r.bytes = std::move(bytes);
      return r;
    }
    static Reply Silent() {
      Reply r;
      r.silent = true;
      return r;
    }
  };

  struct Request {
    std::string method, target, version;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of the first header of that name (any letter case), or "".
    std::string Header(const std::string& name) const {
      for (const auto& [key, value] : headers)
        if (SameName(key, name)) return value;
      return std::string();
    }
    bool HasHeader(const std::string& name) const {
      return std::any_of(headers.begin(), headers.end(),
                         [&](const auto& h) { return SameName(h.first, name); });
    }
  };

  explicit ScriptedHttpServer(std::vector<Reply> replies) : replies_(std::move(replies)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe2(wake_, O_CLOEXEC) != 0) {
      Close(listener_);
      stopped_ = true;
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread(&ScriptedHttpServer::Serve, this);
  }

  ~ScriptedHttpServer() {
    if (wake_[1] >= 0) {
      const char stop = 's';
      (void)!write(wake_[1], &stop, 1);
    }
    if (thread_.joinable()) thread_.join();
    Close(listener_);
    Close(wake_[0]);
    Close(wake_[1]);
  }

  ScriptedHttpServer(const ScriptedHttpServer&) = delete;
  ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

  // 0 when the server could not start.
  std::uint16_t Port() const { return port_; }

  bool WaitForRequests(std::size_t count, milliseconds limit = kWait) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, limit, [&] { return requests_.size() >= count || stopped_; }) &&
           requests_.size() >= count;
  }
  // Until every reply has been given and the listener is closed.
  bool WaitUntilStopped(milliseconds limit = kWait) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, limit, [&] { return stopped_; });
  }
  std::vector<Request> Requests() const {
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
  }
  // Silent replies whose connection the client closed.
  int ClosedByClient() const {
    std::lock_guard<std::mutex> hold(lock_);
    return closedByClient_;
  }

 private:
  static bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) ==
                    std::tolower(static_cast<unsigned char>(y));
           });
  }
  static void Close(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }

  // Waits for fd to be readable; false on stop or the end of the lifetime.
  bool WaitReadable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (;;) {
      const auto left = std::chrono::duration_cast<milliseconds>(deadline_ - Clock::now()).count();
      if (left <= 0) return false;
      const int ready = poll(fds, 2, static_cast<int>(std::min<long long>(left, 1000)));
      if (ready < 0 && errno != EINTR) return false;
      if (fds[1].revents) return false;
      if (ready > 0 && fds[0].revents) return true;
    }
  }

  // One request: the head up to its blank line, then Content-Length bytes.
  bool ReadRequest(int fd, Request* request) {
    std::string data;
    std::size_t headEnd = std::string::npos, bodyLength = 0;
    char buffer[16384];
    for (;;) {
      if (headEnd == std::string::npos) {
        headEnd = data.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
          ParseHead(data.substr(0, headEnd), request);
          bodyLength = static_cast<std::size_t>(std::strtoull(request->Header("Content-Length").c_str(), nullptr, 10));
        }
      }
      if (headEnd != std::string::npos && data.size() - (headEnd + 4) >= bodyLength) {
        request->body = data.substr(headEnd + 4, bodyLength);
        return true;
      }
      if (data.size() > kMaxRequestBytes || !WaitReadable(fd)) return false;
      const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) return false;
      data.append(buffer, static_cast<std::size_t>(got));
    }
  }

  static void ParseHead(const std::string& head, Request* request) {
    std::size_t start = 0;
    bool first = true;
    while (start <= head.size()) {
      std::size_t end = head.find("\r\n", start);
      if (end == std::string::npos) end = head.size();
      const std::string line = head.substr(start, end - start);
      if (first) {
        const std::size_t a = line.find(' '), b = line.rfind(' ');
        if (a != std::string::npos && b > a) {
          request->method = line.substr(0, a);
          request->target = line.substr(a + 1, b - a - 1);
          request->version = line.substr(b + 1);
        }
        first = false;
      } else if (const std::size_t colon = line.find(':'); colon != std::string::npos) {
        std::size_t value = colon + 1;
        while (value < line.size() && line[value] == ' ') ++value;
        request->headers.emplace_back(line.substr(0, colon), line.substr(value));
      }
      start = end + 2;
    }
  }

  void Serve() {
    deadline_ = Clock::now() + kLifetime;
    for (const Reply& reply : replies_) {
      if (!WaitReadable(listener_)) break;
      int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) break;
      Request request;
      if (ReadRequest(connection, &request)) {
        std::lock_guard<std::mutex> hold(lock_);
        requests_.push_back(request);
      }
      changed_.notify_all();
      if (reply.silent) {
        char byte;
        // Readable with nothing to read: the client has closed its end.
        if (WaitReadable(connection) && recv(connection, &byte, 1, 0) <= 0) {
          std::lock_guard<std::mutex> hold(lock_);
          ++closedByClient_;
        }
      } else {
        std::size_t sent = 0;
        while (sent < reply.bytes.size()) {
          const ssize_t n = send(connection, reply.bytes.data() + sent, reply.bytes.size() - sent, MSG_NOSIGNAL);
          if (n <= 0) break;
          sent += static_cast<std::size_t>(n);
        }
      }
      Close(connection);
    }
    // Later connections are refused from here on.
    {
      std::lock_guard<std::mutex> hold(lock_);
      Close(listener_);
      stopped_ = true;
    }
    changed_.notify_all();
  }

  std::vector<Reply> replies_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  Clock::time_point deadline_;
  std::thread thread_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Request> requests_;
  int closedByClient_ = 0;
  bool stopped_ = false;
};

}  // namespace onlinetest
