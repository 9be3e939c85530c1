// libx265 does not free everything it allocates when an encoder closes (opening and closing
// one shows it); those leaks are the library's own, so the leak checker leaves them out.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }
