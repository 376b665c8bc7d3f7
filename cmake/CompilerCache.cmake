# Compiles through ccache when it is installed (VELKOR_CCACHE, on by default), so that a build
# folder made anew, another clone or CI on the same machine compiles only what changed.
#
# Paths under the source tree are hashed relative to it, and the working folder is left out,
# so that two clones, and two build folders at the same depth (build/, build-package/), share
# their results. Precompiled headers need the sloppiness below: their defines and the
# headers' times are checked by the compiler itself when it reads the header.
option(VELKOR_CCACHE "Compile through ccache when it is installed" ON)

if(VELKOR_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(VELKOR_CCACHE_PROGRAM ccache)
  if(VELKOR_CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env
        CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
        CCACHE_NOHASHDIR=true
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${VELKOR_CCACHE_PROGRAM})
  endif()
endif()
