// Hooks for tests of the HTTP transport and its callers: a server of the
// tests' own on an ephemeral port, and timeouts short enough to wait out.
#pragma once

#include "platform/WinInet.h"

namespace platformtest {

// Every connection goes to this port instead of the one asked for; 0
// restores the asked port.
void SetInternetPort(INTERNET_PORT port);

// The connect and total timeouts, in milliseconds, for requests sent from
// now on; 0 restores kInternetConnectTimeoutMs or kInternetTotalTimeoutMs.
void SetInternetTimeouts(DWORD connectMs, DWORD totalMs);

}  // namespace platformtest
