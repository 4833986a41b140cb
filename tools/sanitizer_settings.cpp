// Linked into every program of the sanitizer flavour, so that its settings
// hold wherever it runs: under CTest, by hand, or started by another program.
// An ASAN_OPTIONS or UBSAN_OPTIONS in the environment adds to them.

extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return KEELFORM_ASAN_OPTIONS;
}
extern "C" __attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
    return KEELFORM_UBSAN_OPTIONS;
}

// The leak check runs once the libraries' static objects are gone. A runtime
// linked into the program checks when the program itself is finalised, before
// the libraries' destructors run, and memory a live global then still owns
// through a pointer that does not point at its block (Open CASCADE's arrays
// keep theirs offset by the lower bound) would be reported as leaked. The
// settings turn that check off; this one belongs to no library and is
// registered before the loader's own finalisation, so it runs after it.
extern "C" void __lsan_do_leak_check();
extern "C" int __cxa_atexit(void (*)(void*), void*, void*);

namespace {
void CheckLeaksLast(void*) { __lsan_do_leak_check(); }
void RegisterLeakCheck() { __cxa_atexit(CheckLeaksLast, nullptr, nullptr); }
__attribute__((section(".preinit_array"), used)) void (*const registerLeakCheck)() = RegisterLeakCheck;
}  // namespace
