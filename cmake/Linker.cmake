# Links with lld when it is installed (VELKOR_LLD, on by default). The build links about a
# hundred programs, most of them tests carrying Qt or the sanitizers' runtime, and the default
# linker spends several times lld's time on each.
option(VELKOR_LLD "Link with lld when it is installed" ON)

if(VELKOR_LLD)
  find_program(VELKOR_LLD_PROGRAM ld.lld)
  if(VELKOR_LLD_PROGRAM)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
