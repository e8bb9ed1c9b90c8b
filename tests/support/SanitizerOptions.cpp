// The sanitizers' settings for every test binary, compiled in rather than
// given through CTest: the discovered tests' ENVIRONMENT property keeps only
// the first entry of a list, so settings given that way never reached most of
// them. The same settings go into the environment for the programs that
// tests start, which are built with the sanitizers too.
#include <cstdlib>

#ifndef KES_SOURCE_DIR
#define KES_SOURCE_DIR "."
#endif

namespace {
// No __tls_get_addr interception: GCC 12's leak checker then guesses where
// each dynamic TLS block lies from the 16 bytes before it, and a block that
// malloc put 16 bytes past a page start hands it a range at a small
// constant address, so the checker's tracer dies on signal 11 after a test
// that passed ("Tracer caught signal 11: addr=0x1178"). Which test meets it
// depends only on the heap's layout, so a build in another folder can fail
// where this one passed. Without it the dynamic TLS of loaded libraries
// (Mesa's) is not a root; their leaks are suppressed anyway.
constexpr const char* kAsanOptions = "detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0";
constexpr const char* kLsanOptions =
    "suppressions=" KES_SOURCE_DIR "/tests/support/lsan.supp:print_suppressions=0";
constexpr const char* kUbsanOptions = "print_stacktrace=1:halt_on_error=1";
}  // namespace

extern "C" const char* __asan_default_options() { return kAsanOptions; }
extern "C" const char* __lsan_default_options() { return kLsanOptions; }
extern "C" const char* __ubsan_default_options() { return kUbsanOptions; }

namespace testenv {

// Settings the caller gave in the environment win, as they do for the
// sanitizers themselves.
void ExportSanitizerOptions() {
  setenv("ASAN_OPTIONS", kAsanOptions, 0);
  setenv("LSAN_OPTIONS", kLsanOptions, 0);
  setenv("UBSAN_OPTIONS", kUbsanOptions, 0);
}

}  // namespace testenv
