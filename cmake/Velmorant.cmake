# velmorant_module(<name> [DEPS <targets>...])
# One static library per folder under src/, sources gathered from the folder (and its
# non-module subfolders listed in SUBDIRS). Explicit DEPS keep the dependency direction visible.
function(velmorant_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;SUBDIRS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub ${ARG_SUBDIRS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  add_library(velmorant_${name} STATIC ${sources})
  target_include_directories(velmorant_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(velmorant_${name} PUBLIC ${ARG_DEPS})
endfunction()

# velmorant_linked_closure(<out> <targets>...): the targets and everything they link, directly
# or through the velmorant_* libraries they link (each library's closure is worked out once).
function(velmorant_linked_closure out)
  set(result)
  foreach(target ${ARGN})
    list(APPEND result ${target})
    if(target MATCHES "^velmorant_" AND TARGET ${target})
      get_property(known GLOBAL PROPERTY VELMORANT_CLOSURE_${target} SET)
      if(NOT known)
        get_target_property(deps ${target} LINK_LIBRARIES)
        set(nested)
        if(deps)
          velmorant_linked_closure(nested ${deps})
        endif()
        set_property(GLOBAL PROPERTY VELMORANT_CLOSURE_${target} "${nested}")
      endif()
      get_property(nested GLOBAL PROPERTY VELMORANT_CLOSURE_${target})
      list(APPEND result ${nested})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# velmorant_links_matching(<out> <regex> <targets>...): whether any of the targets is, or links
# (directly or through the velmorant_* libraries it links), a target whose name matches <regex>.
function(velmorant_links_matching out regex)
  velmorant_linked_closure(closure ${ARGN})
  list(FILTER closure INCLUDE REGEX "${regex}")
  if(closure)
    set(${out} ON PARENT_SCOPE)
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()

# velmorant_test(<module> [NO_WIDGETS | QT_THREADS] [DEPS <targets>...]): tests/<module>/*.cpp
# as test_<module>. A module whose tests do not link Qt is an engine module: its tests join the
# target engine_tests, which is all that a VELMORANT_ENGINE_TESTS_ONLY build (ThreadSanitizer's,
# and the sanitizer run in CI) adds to CTest. NO_WIDGETS: the tests link Qt but make no widget
# and run no Qt thread, so they join engine_tests too. QT_THREADS: they make no widget but run
# Qt's own threads (a QThread, Qt's painter pool), so the ThreadSanitizer build leaves them out:
# Qt hands work between its threads through futexes inside the uninstrumented Qt libraries,
# which ThreadSanitizer cannot see, and Qt's frames sit on the stack of every call it makes into
# our code, so no suppression could tell its hand-offs from ours. ASan and UBSan run them.
function(velmorant_test module)
  cmake_parse_arguments(ARG "NO_WIDGETS;QT_THREADS" "" "DEPS" ${ARGN})
  velmorant_links_matching(qt "^Qt6::" velmorant_${module} ${ARG_DEPS})
  if(ARG_NO_WIDGETS OR ARG_QT_THREADS)
    set(qt OFF)
  endif()
  if(VELMORANT_ENGINE_TESTS_ONLY AND qt)
    return()
  endif()
  if(VELMORANT_TSAN AND ARG_QT_THREADS)
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${module}/*.cpp)
  add_executable(test_${module} ${sources})
  # A test module may cover a library named otherwise (passed in DEPS).
  if(TARGET velmorant_${module})
    target_link_libraries(test_${module} PRIVATE velmorant_${module})
  endif()
  target_link_libraries(test_${module} PRIVATE ${ARG_DEPS} velmorant_testsupport GTest::gtest GTest::gmock
                        GTest::gtest_main)
  gtest_discover_tests(test_${module} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(NOT qt)
    if(NOT TARGET engine_tests)
      add_custom_target(engine_tests)
    endif()
    add_dependencies(engine_tests test_${module})
  endif()
endfunction()

# velmorant_bench(<module> [DEPS <targets>...]): bench/<module>/*.cpp as bench_<module>.
function(velmorant_bench module)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${module}/*.cpp)
  add_executable(bench_${module} ${sources})
  # A bench folder may measure a library of a subfolder only (passed in DEPS).
  if(TARGET velmorant_${module})
    target_link_libraries(bench_${module} PRIVATE velmorant_${module})
  endif()
  target_link_libraries(bench_${module} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# velmorant_targets_below(<out> <dir>): the build system targets of <dir> and its subdirectories.
function(velmorant_targets_below out dir)
  get_property(result DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    velmorant_targets_below(nested ${sub})
    list(APPEND result ${nested})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# velmorant_uninstrumented_target_clones(<dir>): under ThreadSanitizer, builds every source of
# the targets below <dir> that uses target_clones without instrumentation. The dynamic loader
# calls the clones' resolvers before the TSan runtime is set up, and GCC's instrumented
# resolvers crash there. Those files hold plain picture loops over buffers handed in.
function(velmorant_uninstrumented_target_clones dir)
  velmorant_targets_below(targets ${dir})
  foreach(target ${targets})
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source ${sources})
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
      # Sources generated at build time (Qt resources) do not exist yet and hold no clones.
      if(source MATCHES "\\.cpp$" AND EXISTS "${source}")
        file(STRINGS ${source} clones REGEX "target_clones")
        if(clones)
          set_property(SOURCE ${source} DIRECTORY ${source_dir} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=thread)
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()
