# Precompiled headers for the targets whose sources spend most of their compile time reading the
# same large headers: the window (Qt Widgets and QCustomPlot, some 8 of a UI source's 10 s), the
# GoogleTest programs, and the standard library everywhere they are used. VELKOR_PCH=OFF builds
# without them, as a check that every source includes what it uses.
option(VELKOR_PCH "Precompile the heaviest headers" ON)

set(VELKOR_PCH_STANDARD
  <algorithm> <array> <chrono> <cstdint> <filesystem> <functional> <map> <memory> <optional>
  <string> <string_view> <vector>)

if(VELKOR_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # A precompiled header that GCC cannot use is read as text without a word; with this, a
  # target that reuses another's header with other flags fails the build instead of going slow.
  target_compile_options(velkor_warnings INTERFACE -Winvalid-pch)
endif()

# Clang stamps a precompiled header with its files' times, which makes every build's header
# differ for the compiler cache; without the stamp the header is the same for the same input.
function(velkor_pch_stamp_off target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

# velkor_precompile(TARGET [HEADER...]): TARGET's sources compile against one precompiled header
# of the standard headers above and the given ones.
function(velkor_precompile target)
  if(VELKOR_PCH)
    target_precompile_headers(${target} PRIVATE ${VELKOR_PCH_STANDARD} ${ARGN})
    velkor_pch_stamp_off(${target})
  endif()
endfunction()

# velkor_precompile_like(TARGET FROM): TARGET, built with the same flags as FROM, uses FROM's
# precompiled header rather than making its own (one-source programs such as the window's tests).
function(velkor_precompile_like target from)
  if(VELKOR_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
    velkor_pch_stamp_off(${target})
  endif()
endfunction()
