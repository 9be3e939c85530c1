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

# velmorant_test(<module> [DEPS <targets>...]): tests/<module>/*.cpp as test_<module>.
function(velmorant_test module)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${module}/*.cpp)
  add_executable(test_${module} ${sources})
  target_link_libraries(test_${module} PRIVATE velmorant_${module} ${ARG_DEPS} velmorant_testsupport
                        GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(test_${module} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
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
