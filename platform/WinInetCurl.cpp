// The WinINet operations over libcurl. A send drives its own curl multi
// handle and wakes at least every kPollMs, so an abort flag set on another
// thread is seen within that time, whatever the server does meanwhile.
#include "platform/WinInet.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>
#include <string>

#include "platform/WinInetTestHooks.h"

namespace {

constexpr long kPollMs = 10;

// Zero means no override. It is read when a request is opened, so a change leaves requests already
// made on their old port.
std::atomic<INTERNET_PORT> g_portOverride{0};
// Zero stands for the header's default (see TimeoutOr). Both timeouts are read at each send, so a
// request that is already open picks up a change.
std::atomic<DWORD> g_connectTimeoutMs{0};
std::atomic<DWORD> g_totalTimeoutMs{0};

enum class Kind { SESSION, CONNECTION, REQUEST };

}  // namespace

// One struct serves all three kinds. A child is copied from its parent and then relabelled, so the
// agent, proxy choice and abort pointer pass down at that moment; a later change to the parent
// does not reach it.
struct HINTERNET__ {
  Kind kind = Kind::SESSION;
  std::string agent;
  bool direct = false;
  // Borrowed, never freed here. Null means the transfer has no abort flag to watch.
  const std::atomic<bool>* abort = nullptr;
  // Connections and requests.
  std::string server;
  INTERNET_PORT port = 0;
  // Requests.
  bool post = false;
  std::string url;
  std::string reply;
  // Offset of the next unread byte. It never passes reply.size(), so the subtraction in
  // InternetReadFile cannot wrap.
  std::size_t readAt = 0;
  // True only after a transfer that ended well, so InternetReadFile never hands out part of a
  // broken reply.
  bool sent = false;
};

namespace {

bool IsKind(HINTERNET handle, Kind kind) { return handle && handle->kind == kind; }

bool Aborted(const HINTERNET__& handle) { return handle.abort && handle.abort->load(); }

// What one send gathers while curl runs.
struct Transfer {
  std::string* reply;
  const std::atomic<bool>* abort;
};

// curl calls this once for each piece of a reply, so the limit is held against the running total
// and not the single piece.
size_t OnReplyBytes(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  // Returning short makes curl stop with a write error: the send fails.
  if (bytes > kInternetMaxReplyBytes - transfer->reply->size()) return 0;
  // The check above subtracts from the limit instead of adding to the total: with 1,048,000 bytes
  // held, 576 more fit and 577 are refused. The total never exceeds the limit, so that subtraction
  // cannot wrap.
  transfer->reply->append(data, bytes);
  return bytes;
}

// A non-zero return makes curl end the transfer, so an abort is noticed inside curl_multi_perform
// as well as between the rounds in Perform.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* transfer = static_cast<Transfer*>(user);
  return transfer->abort && transfer->abort->load() ? 1 : 0;
}

// Runs the transfer to its end, or until the abort flag is set.
CURLcode Perform(CURL* easy, const std::atomic<bool>* abort) {
  CURLM* multi = curl_multi_init();
  if (!multi) return CURLE_OUT_OF_MEMORY;
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
    curl_multi_cleanup(multi);
    return CURLE_FAILED_INIT;
  }
  // The result that stands when the abort flag ends the loop before curl has reported one.
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  for (;;) {
    if (abort && abort->load()) break;
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    // The only transfer has ended, well or badly. Its outcome comes from the message queue, since
    // the return value of curl_multi_perform tells only of trouble with the multi handle itself.
    if (running == 0) {
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
          result = message->data.result;
      break;
    }
    // Sleeps until a socket is ready or kPollMs have passed. Without the wait the loop would spin;
    // a longer one would delay the abort check.
    if (curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
  }
  // The easy handle has to leave the multi handle before either is cleaned up. It still belongs to
  // the caller, who frees it.
  curl_multi_remove_handle(multi, easy);
  curl_multi_cleanup(multi);
  return result;
}

// The caller's header lines, then ours: an empty "Expect" and "Accept" keep
// curl from adding the lines WinINet never sends.
curl_slist* HeaderList(const char* headers, DWORD length) {
  std::string text;
  if (headers) text = length == INTERNET_HEADERS_TERMINATED ? std::string(headers)
                                                             : std::string(headers, length);
  curl_slist* list = nullptr;
  std::size_t start = 0;
  // curl wants each header without its line end. "A: 1\r\nB: 2" gives "A: 1" and "B: 2", and blank
  // lines are dropped. When no '\n' is left, end is the text's size, so start passes it and the
  // loop stops.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) list = curl_slist_append(list, line.c_str());
    start = end + 1;
  }
  list = curl_slist_append(list, "Expect:");
  list = curl_slist_append(list, "Accept:");
  return list;
}

// With settings of 200 and 0, a send gets 200 ms to connect and the default 30000 ms in all.
DWORD TimeoutOr(const std::atomic<DWORD>& setting, DWORD fallback) {
  const DWORD ms = setting.load();
  return ms ? ms : fallback;
}

}  // namespace

void InternetStartUp() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char*, const char*, DWORD) {
  if (accessType != INTERNET_OPEN_TYPE_PRECONFIG && accessType != INTERNET_OPEN_TYPE_DIRECT)
    return nullptr;
  auto* session = new HINTERNET__;
  session->agent = agent ? agent : "";
  session->direct = accessType == INTERNET_OPEN_TYPE_DIRECT;
  return session;
}

HINTERNET InternetConnectA(HINTERNET session, const char* server, INTERNET_PORT port,
                           const char* user, const char*, DWORD service, DWORD, DWORD_PTR) {
  // An empty user name counts as none, like null.
  if (!IsKind(session, Kind::SESSION) || !server || !*server || service != INTERNET_SERVICE_HTTP ||
      (user && *user))
    return nullptr;
  auto* connection = new HINTERNET__(*session);
  connection->kind = Kind::CONNECTION;
  connection->server = server;
  connection->port = port;
  return connection;
}

HINTERNET HttpOpenRequestA(HINTERNET connection, const char* verb, const char* object,
                           const char* version, const char*, const char**, DWORD, DWORD_PTR) {
  if (!IsKind(connection, Kind::CONNECTION)) return nullptr;
  // A null or empty verb means GET. The comparison is exact, so "post" is refused.
  const std::string method = verb && *verb ? verb : "GET";
  if (method != "POST" && method != "GET") return nullptr;
  if (version && *version && std::strcmp(version, "HTTP/1.1") != 0) return nullptr;
  std::string path = object ? object : "";
  // An empty path becomes "/" and "a/b" becomes "/a/b". The empty test comes first, so path[0] is
  // read only when there is one.
  if (path.empty() || path[0] != '/') path.insert(path.begin(), '/');
  const INTERNET_PORT port = g_portOverride.load() ? g_portOverride.load() : connection->port;

  // Set part by part, so that curl checks the server as a host name: a
  // server text holding '/', '@' or ':' cannot change where the request
  // goes.
  CURLU* parts = curl_url();
  if (!parts) return nullptr;
  char* url = nullptr;
  const bool made = curl_url_set(parts, CURLUPART_SCHEME, "http", 0) == CURLUE_OK &&
                    curl_url_set(parts, CURLUPART_HOST, connection->server.c_str(), 0) == CURLUE_OK &&
                    curl_url_set(parts, CURLUPART_PORT, std::to_string(port).c_str(), 0) == CURLUE_OK &&
                    curl_url_set(parts, CURLUPART_PATH, path.c_str(), 0) == CURLUE_OK &&
                    curl_url_get(parts, CURLUPART_URL, &url, 0) == CURLUE_OK;
  // curl_url_get hands out a string of its own, so the parts can go before url is used.
  curl_url_cleanup(parts);
  if (!made) {
    // url is still null when an earlier step was refused; curl_free accepts that.
    curl_free(url);
    return nullptr;
  }
  auto* request = new HINTERNET__(*connection);
  request->kind = Kind::REQUEST;
  request->post = method == "POST";
  request->url = url;
  curl_free(url);
  return request;
}

BOOL HttpSendRequestA(HINTERNET request, const char* headers, DWORD headersLength, void* body,
                      DWORD bodyLength) {
  // A body length without a body is refused. A GET ignores any body it is given.
  if (!IsKind(request, Kind::REQUEST) || (bodyLength && !body)) return FALSE;
  // The last send's reply is dropped first, so a request can be sent again, and a resend that
  // fails leaves nothing to read.
  request->reply.clear();
  request->readAt = 0;
  request->sent = false;
  if (Aborted(*request)) return FALSE;
  CURL* easy = curl_easy_init();
  if (!easy) return FALSE;

  // Lives on this stack frame, which is enough because Perform returns only when curl is done with
  // the callbacks.
  Transfer transfer{&request->reply, request->abort};
  curl_slist* lines = HeaderList(headers, headersLength);
  curl_easy_setopt(easy, CURLOPT_URL, request->url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
  // Otherwise curl may use signals to time out name lookups, which does not suit a program with
  // several threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  if (!request->agent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, request->agent.c_str());
  // Without a proxy option curl takes the environment's, as PRECONFIG asks.
  if (request->direct) curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, lines);
  if (request->post) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodyLength));
    // curl keeps this pointer without copying, so the body must stay put until Perform returns. An
    // empty body is passed as "" because a null pointer would make curl ask a read callback for
    // the data.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, bodyLength ? body : "");
  }
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(TimeoutOr(g_connectTimeoutMs, kInternetConnectTimeoutMs)));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                   static_cast<long>(TimeoutOr(g_totalTimeoutMs, kInternetTotalTimeoutMs)));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnReplyBytes);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
  // curl calls OnProgress only when this is switched to 0.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

  const CURLcode result = Perform(easy, request->abort);
  curl_easy_cleanup(easy);
  // The easy handle refers to this list without copying it, so the list is freed after the handle.
  curl_slist_free_all(lines);
  // CURLE_OK covers any HTTP status, 404 included, because curl is not asked to fail on error
  // statuses.
  if (result != CURLE_OK) {
    request->reply.clear();
    return FALSE;
  }
  request->sent = true;
  return TRUE;
}

BOOL InternetReadFile(HINTERNET request, void* buffer, DWORD toRead, DWORD* read) {
  // Zeroed before the checks, so a caller that overlooks FALSE still sees no bytes.
  if (read) *read = 0;
  if (!IsKind(request, Kind::REQUEST) || !request->sent || !read || (toRead && !buffer))
    return FALSE;
  const std::size_t left = request->reply.size() - request->readAt;
  // With 10 bytes left and toRead 4, successive calls give 4, 4, 2 and then 0, each returning
  // TRUE.
  const std::size_t n = left < toRead ? left : toRead;
  if (n) std::memcpy(buffer, request->reply.data() + request->readAt, n);
  request->readAt += n;
  *read = static_cast<DWORD>(n);
  return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle) {
  if (!handle) return FALSE;
  delete handle;
  return TRUE;
}

BOOL InternetSetOptionA(HINTERNET handle, DWORD option, void* buffer, DWORD length) {
  if (!handle || option != INTERNET_OPTION_APP_ABORT_FLAG || !buffer ||
      length != sizeof(std::atomic<bool>))
    return FALSE;
  // The handle keeps the address of the caller's flag, not its value. Set it on a session before
  // connecting to cover the handles made from it.
  handle->abort = static_cast<const std::atomic<bool>*>(buffer);
  return TRUE;
}

namespace platformtest {
void SetInternetPort(INTERNET_PORT port) { g_portOverride = port; }
void SetInternetTimeouts(DWORD connectMs, DWORD totalMs) {
  g_connectTimeoutMs = connectMs;
  g_totalTimeoutMs = totalMs;
}
}  // namespace platformtest
