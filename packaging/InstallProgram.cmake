# velkor_install_program(TARGET [NO_HELP])
#
# The one line with which a program joins `cmake --install` and the Debian package: the
# executable goes to bin, its man page docs/man/TARGET.1 to share/man/man1. With the tests,
# a test (label install) checks that the man page and `TARGET --help` name the same long
# options; NO_HELP skips it for a program without --help (the window) or whose options are
# its subcommands' (velkor24-archive, whose top-level --help names only a few).
function(velkor_install_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_HELP" "" "")
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # For the AppStream metainfo's <provides> and the install tree's test.
  set_property(GLOBAL APPEND PROPERTY VELKOR_INSTALLED_PROGRAMS ${target})

  set(page ${PROJECT_SOURCE_DIR}/docs/man/${target}.1)
  if(NOT EXISTS ${page})
    message(AUTHOR_WARNING "${target} has no man page: write docs/man/${target}.1")
    return()
  endif()
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  if(VELKOR_BUILD_TESTS AND NOT arg_NO_HELP)
    add_test(NAME install.man_page.${target}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DPAGE=${page}
              -P ${PROJECT_SOURCE_DIR}/packaging/CheckManPage.cmake)
    set_tests_properties(install.man_page.${target} PROPERTIES LABELS install TIMEOUT 60)
  endif()
endfunction()
