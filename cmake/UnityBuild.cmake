# Batched sources: each target's own sources compile in batches, one generated source per
# batch that includes them. Most of a source's compile time goes to reading and instantiating
# the same headers (Qt, GoogleTest, the standard library), which a batch pays once; the
# window's library compiles in a quarter of the time. VELKOR_UNITY=OFF compiles every source
# alone, as a check that each source stands by itself.
#
# CMake's own unity build names the sources by their absolute paths, which makes every batch
# differ from one clone to the next for the compiler cache. These batches name them relative
# to the batch's folder, so that CI's fresh clone finds them in a warm cache.
option(VELKOR_UNITY "Compile each target's sources in batches" ON)
set(VELKOR_UNITY_BATCH 8 CACHE STRING "Sources per batch")

# A source keeps compiling alone when it is marked SKIP_UNITY_BUILD_INCLUSION, for example
# because its file-local names clash with those of another source of its target.

# velkor_unity_batches(TARGET): TARGET's .cpp sources of the source tree (not moc's or other
# generated ones) in batches of VELKOR_UNITY_BATCH.
function(velkor_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batch_dir ${binary_dir}/${target}.batches)
  set(batched)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${path} NORMALIZE in_tree)
    if(NOT path MATCHES "\\.cpp$" OR NOT in_tree)
      continue()
    endif()
    get_source_file_property(skip ${path} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(NOT skip)
      list(APPEND batched ${path})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES batched)
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()

  set(batch_sources)
  math(EXPR last "(${count} - 1) / ${VELKOR_UNITY_BATCH}")
  foreach(index RANGE ${last})
    math(EXPR first "${index} * ${VELKOR_UNITY_BATCH}")
    list(SUBLIST batched ${first} ${VELKOR_UNITY_BATCH} batch)
    set(text "// Generated: the sources of one batch of ${target}.\n")
    foreach(path IN LISTS batch)
      file(RELATIVE_PATH relative ${batch_dir} ${path})
      string(APPEND text "#include \"${relative}\"\n")
    endforeach()
    # Written only when it changes, so that configuring again rebuilds nothing.
    file(CONFIGURE OUTPUT ${batch_dir}/batch${index}.cpp CONTENT "${text}" @ONLY)
    list(APPEND batch_sources ${batch_dir}/batch${index}.cpp)
  endforeach()
  set_source_files_properties(${batched} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batch_sources})
endfunction()

# velkor_unity_everywhere(DIR): batches for every library and program defined in DIR and the
# folders below it.
function(velkor_unity_everywhere dir)
  if(NOT VELKOR_UNITY)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      velkor_unity_batches(${target})
    endif()
  endforeach()
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    velkor_unity_everywhere(${folder})
  endforeach()
endfunction()
