// The WinINet operations the high-score client calls, over libcurl. A
// request handle makes one HTTP request: HttpSendRequestA sends it whole and
// buffers the reply, which InternetReadFile then hands out piece by piece.
//
// Handles are heap objects of three kinds (session, connection, request); a
// handle of the wrong kind is refused like a null one. Each handle copies
// what it needs from its parent, so they may be closed in any order. A
// handle is used by one thread at a time.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/Win32.h"

struct HINTERNET__;
using HINTERNET = HINTERNET__*;
using INTERNET_PORT = WORD;
using DWORD_PTR = std::uintptr_t;

// The proxy as the system has it set up: here the environment's http_proxy
// and no_proxy, as libcurl reads them.
constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
// No proxy at all.
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr DWORD INTERNET_SERVICE_HTTP = 3;
// Kept for the caller's sake: every request here is HTTP/1.1, which keeps
// its connection unless told otherwise.
constexpr DWORD INTERNET_FLAG_KEEP_CONNECTION = 0x00400000u;
// A headers length that means "up to the terminator".
constexpr DWORD INTERNET_HEADERS_TERMINATED = 0xFFFFFFFFu;

// Private to the platform layer, not WinINet's: the buffer is a
// std::atomic<bool> that, once true, makes a transfer of this handle (and of
// the handles later made from it) give up at once, as a failed send. The
// flag is read, never written, and must outlive those handles.
constexpr DWORD INTERNET_OPTION_APP_ABORT_FLAG = 0x8001;

// What the transport allows without being told otherwise: a connection is
// given up after the connect timeout, a whole request (connect, send and
// reply) after the total timeout.
constexpr DWORD kInternetConnectTimeoutMs = 10000;
constexpr DWORD kInternetTotalTimeoutMs = 30000;
// A reply longer than this is no high-score table: the transfer stops and
// the send counts as failed. It also bounds what a hostile server can make
// the program hold.
constexpr std::size_t kInternetMaxReplyBytes = 1u << 20;

// Readies the transport: libcurl's global start-up, which may not run on
// two threads at once. Ours, not WinINet's: called once on the main thread
// before any other thread makes a handle; later calls do nothing.
void InternetStartUp();

// A session with the given user agent; accessType PRECONFIG or DIRECT (the
// proxy arguments are not used). Null for another access type.
HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char* proxy,
                        const char* proxyBypass, DWORD flags);
// A connection to server:port for HTTP; nothing is sent yet, so a server
// that cannot be reached shows when the request is sent. Null for an empty
// server, a service other than HTTP or a user name.
HINTERNET InternetConnectA(HINTERNET session, const char* server, INTERNET_PORT port,
                           const char* user, const char* password, DWORD service, DWORD flags,
                           DWORD_PTR context);
// A request for the object path (a leading '/' is added when missing). Only
// "POST" and "GET" are known; version null or "HTTP/1.1". Null when the
// server and path make no URL.
HINTERNET HttpOpenRequestA(HINTERNET connection, const char* verb, const char* object,
                           const char* version, const char* referrer, const char** acceptTypes,
                           DWORD flags, DWORD_PTR context);
// Sends the request with the extra headers (lines ended by "\r\n"; length
// INTERNET_HEADERS_TERMINATED for a terminated text) and the body, and
// reads the whole reply. TRUE once the server has answered with any HTTP
// status; FALSE for a transport error, a timeout, an abort, or a reply
// longer than kInternetMaxReplyBytes. No "Expect: 100-continue" is sent,
// nor an "Accept" line, and redirects are not followed.
BOOL HttpSendRequestA(HINTERNET request, const char* headers, DWORD headersLength, void* body,
                      DWORD bodyLength);
// The next at most toRead bytes of the reply's body; TRUE with *read 0 at
// its end. FALSE before a successful send.
BOOL InternetReadFile(HINTERNET request, void* buffer, DWORD toRead, DWORD* read);
// Frees the handle; FALSE for null.
BOOL InternetCloseHandle(HINTERNET handle);
// Only INTERNET_OPTION_APP_ABORT_FLAG is known; FALSE for any other.
BOOL InternetSetOptionA(HINTERNET handle, DWORD option, void* buffer, DWORD length);
