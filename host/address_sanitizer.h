// VEMO_ADDRESS_SANITIZER is defined when the host is built with
// AddressSanitizer: gcc says so with __SANITIZE_ADDRESS__, clang only through
// __has_feature.
#pragma once
#if defined(__SANITIZE_ADDRESS__)
#define VEMO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEMO_ADDRESS_SANITIZER 1
#endif
#endif
