// Whether this test program runs under AddressSanitizer: memory is then
// shadowed and freed blocks held back, and unoptimised code runs several
// times slower, so bounds on resident memory and generous time bounds must
// know it. Test-only.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool SanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool SanitizerBuild = true;
#else
inline constexpr bool SanitizerBuild = false;
#endif
#else
inline constexpr bool SanitizerBuild = false;
#endif
