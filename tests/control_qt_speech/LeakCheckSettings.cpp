// AddressSanitizer's leak check in this program. When no speech-dispatcher answers, libspeechd's
// spd_open2 formats an error text for its caller, and Qt's speechd engine never frees it: the
// leak is that library's, not ours, and is suppressed by its function. The text is made inside
// glibc and glib, which keep no frame pointers, so the leak's stack is walked from the unwind
// tables to reach the spd_open2 frame (the fast walk stops in glibc). Builds without the
// sanitizer never call these.
extern "C" const char* __lsan_default_suppressions() { return "leak:spd_open2\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
