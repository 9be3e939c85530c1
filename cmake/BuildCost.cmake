# What keeps a from-scratch build cheap: unity batches and precompiled headers shared across
# targets. Both can be switched off, e.g. to check that every file compiles on its own:
#   cmake -DVELMORANT_UNITY_BUILD=OFF -DVELMORANT_PRECOMPILED_HEADERS=OFF …
option(VELMORANT_UNITY_BUILD "Compile each target's sources in batches (unity build)" ON)
set(VELMORANT_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch")
option(VELMORANT_PRECOMPILED_HEADERS "Precompile the standard library, JSON, fmt, Qt and GoogleTest headers once per build" ON)

if(VELMORANT_UNITY_BUILD)
  # Targets created after this point batch their sources. A source with options of its own
  # (-O3, -mavx2, per-file definitions) is compiled alone by CMake.
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${VELMORANT_UNITY_BATCH_SIZE})
endif()
if(VELMORANT_PRECOMPILED_HEADERS)
  # A precompiled header that GCC cannot use (different options) is otherwise skipped silently.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
endif()

# LLVM's linker where it is installed (scripts/setup installs it): it links a test program in a
# fifth of the time GNU ld takes, and every test program is linked once per build.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VELMORANT_HAVE_LLD)
if(VELMORANT_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
  # Every test program carries the libraries' debug information, over 100 MB each uncompressed:
  # zlib sections make a build folder take half the disk (CI builds three), and lld compresses
  # them on all cores, so a link takes about as long. Debuggers and the sanitizers' symbolizer read
  # them as they are.
  check_linker_flag(CXX "-fuse-ld=lld;-Wl,--compress-debug-sections=zlib" VELMORANT_HAVE_COMPRESSED_DEBUG)
  if(VELMORANT_HAVE_COMPRESSED_DEBUG)
    add_link_options(-Wl,--compress-debug-sections=zlib)
  endif()
endif()

# Debug information of a RelWithDebInfo build (on top of its -g), by where it is read. The
# libraries under src/ and the application keep types, arguments and variables for a debugger,
# without variable tracking: its location lists cost a fifth more code generation, for values
# that -O2 keeps in registers. (Split DWARF would save links little with lld, and its .dwo files
# are looked up in the build folder that compiled them, another clone's on a ccache hit.) Tests,
# benchmarks and every target of a sanitizer build keep line tables: backtraces and sanitizer
# reports.
set(velmorant_library_debug_options -fno-var-tracking)
set(velmorant_lean_debug_options -g1)
# The libraries and programs of the AddressSanitizer build at -O1, as the sanitizers' guides
# advise: an instrumented library batch compiles in about 30% less time than at -O2, and the code
# stays fast enough for the tests' pixel and sound loops. Sources with a level of their own (-O3)
# keep it. The ThreadSanitizer build keeps -O2 (lean): -O1 leaves it more memory accesses to
# watch, and its stage has not been run so.
set(velmorant_instrumented_debug_options -g1 -O1)
# The tests' own code (the code under test is the libraries', at -O2) is optimised for debugging:
# -Og generates code in two thirds of the time -O2 takes for a batch of test files, and runs at
# about -O1's speed, which the fixtures' pixel loops need (-O0 would make them several times
# slower).
set(velmorant_test_debug_options -g1 -Og)

set(VELMORANT_LIBRARY_SOURCE_DIR ${PROJECT_SOURCE_DIR}/src)
set(VELMORANT_TEST_SOURCE_DIR ${PROJECT_SOURCE_DIR}/tests)
set(VELMORANT_FUZZ_SOURCE_DIR ${PROJECT_SOURCE_DIR}/fuzz)

# velmorant_debug_kind(<out> <target>): "testcode" for a target under tests/ or fuzz/,
# "instrumented" for any other of the AddressSanitizer build, "library" for one under src/ of a
# plain build, otherwise "lean"; "full" everywhere with VELMORANT_FULL_DEBUG_INFO.
function(velmorant_debug_kind out target)
  get_target_property(source_dir ${target} SOURCE_DIR)
  cmake_path(IS_PREFIX VELMORANT_TEST_SOURCE_DIR "${source_dir}" NORMALIZE test)
  cmake_path(IS_PREFIX VELMORANT_FUZZ_SOURCE_DIR "${source_dir}" NORMALIZE fuzz)
  if(VELMORANT_FULL_DEBUG_INFO)
    set(kind full)
  elseif(test OR fuzz)
    set(kind testcode)
  elseif(VELMORANT_SANITIZE)
    set(kind instrumented)
  elseif(VELMORANT_TSAN)
    set(kind lean)
  else()
    cmake_path(IS_PREFIX VELMORANT_LIBRARY_SOURCE_DIR "${source_dir}" NORMALIZE library)
    if(library)
      set(kind library)
    else()
      set(kind lean)
    endif()
  endif()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

# velmorant_debug_options(<target> <kind>): gives a target the debug options of its kind.
function(velmorant_debug_options target kind)
  if(kind STREQUAL "library")
    target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:${velmorant_library_debug_options}>")
  elseif(kind STREQUAL "lean")
    target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:${velmorant_lean_debug_options}>")
  elseif(kind STREQUAL "instrumented")
    target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:${velmorant_instrumented_debug_options}>")
  elseif(kind STREQUAL "testcode")
    target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:${velmorant_test_debug_options}>")
  endif()
endfunction()

# velmorant_debug_info(<dir>): the debug options of its kind for every compiled target below <dir>.
function(velmorant_debug_info dir)
  velmorant_targets_below(targets ${dir})
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      velmorant_debug_kind(kind ${target})
      velmorant_debug_options(${target} ${kind})
    endif()
  endforeach()
endfunction()

# The headers most translation units include, by kind of target.
set(velmorant_pch_engine_headers
  <algorithm> <array> <atomic> <chrono> <cmath> <compare> <condition_variable> <cstddef> <cstdint>
  <deque> <filesystem> <functional> <limits> <map> <memory> <mutex> <optional> <set> <span>
  <stdexcept> <string> <string_view> <system_error> <thread> <tuple> <unordered_map>
  <unordered_set> <utility> <variant> <vector> <nlohmann/json.hpp> <fmt/format.h>)
set(velmorant_pch_qtcore_headers <QByteArray> <QObject> <QPointer> <QString> <QStringList> <QTimer>)
set(velmorant_pch_widgets_headers
  <QAbstractButton> <QApplication> <QColor> <QFont> <QFrame> <QHBoxLayout> <QImage> <QLabel>
  <QLineEdit> <QMenu> <QPainter> <QPixmap> <QPushButton> <QRectF> <QToolButton> <QVBoxLayout> <QWidget>)
set(velmorant_pch_test_headers <gtest/gtest.h> <gmock/gmock.h>)

# The target whose precompiled header the targets of one kind share: it links what they all
# link and has their debug options, so its compile options and definitions are theirs. GCC
# uses a precompiled header only in compiles with the same kind of debug information.
function(velmorant_pch_host out kind debug)
  set(name ${kind})
  if(NOT debug STREQUAL "library")
    string(APPEND name _${debug})
  endif()
  set(host velmorant_pch_${name})
  if(NOT TARGET ${host})
    set(stub ${PROJECT_BINARY_DIR}/pch/${name}.cpp)
    file(WRITE ${stub} "// Builds the precompiled header the ${name} targets share.\n")
    add_library(${host} OBJECT ${stub})
    set_target_properties(${host} PROPERTIES UNITY_BUILD OFF)
    target_link_libraries(${host} PRIVATE nlohmann_json::nlohmann_json fmt::fmt)
    set(headers ${velmorant_pch_engine_headers})
    if(kind MATCHES "qtcore|widgets")
      target_link_libraries(${host} PRIVATE Qt6::Core)
      list(APPEND headers ${velmorant_pch_qtcore_headers})
    endif()
    if(kind MATCHES "widgets")
      target_link_libraries(${host} PRIVATE Qt6::Gui Qt6::Widgets)
      list(APPEND headers ${velmorant_pch_widgets_headers})
    endif()
    if(kind MATCHES "test")
      target_link_libraries(${host} PRIVATE GTest::gtest GTest::gmock)
      list(APPEND headers ${velmorant_pch_test_headers})
    endif()
    target_precompile_headers(${host} PRIVATE ${headers})
    velmorant_debug_options(${host} ${debug})
  endif()
  set(${out} ${host} PARENT_SCOPE)
endfunction()

# velmorant_share_precompiled_headers(<dir>): gives every C++ target below <dir> the shared
# precompiled header of its kind (engine, Qt Core or Qt Widgets; with or without GoogleTest;
# by debug options).
# Loadable modules (position-independent code of their own) and targets that do not link the
# project's libraries keep their plain compile. Sources with options of their own skip it: GCC
# refuses a header precompiled with other optimisation, target or sanitizer options.
function(velmorant_share_precompiled_headers dir)
  velmorant_targets_below(targets ${dir})
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" OR target MATCHES "^velmorant_pch_")
      continue()
    endif()
    get_target_property(deps ${target} LINK_LIBRARIES)
    if(NOT deps)
      continue()
    endif()
    velmorant_links_matching(uses_fmt "^fmt::fmt$" ${deps})
    if(NOT uses_fmt)
      continue()
    endif()
    velmorant_links_matching(widgets "^Qt6::Widgets$" ${deps})
    velmorant_links_matching(qt "^Qt6::" ${deps})
    velmorant_links_matching(gtest "^GTest::" ${deps})
    if(widgets)
      set(kind widgets)
    elseif(qt)
      set(kind qtcore)
    else()
      set(kind engine)
    endif()
    if(gtest)
      string(APPEND kind _test)
    endif()
    velmorant_debug_kind(debug ${target})
    velmorant_pch_host(host ${kind} ${debug})
    target_precompile_headers(${target} REUSE_FROM ${host})
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source ${sources})
      get_property(options SOURCE ${source} DIRECTORY ${source_dir} PROPERTY COMPILE_OPTIONS)
      if(options)
        set_property(SOURCE ${source} DIRECTORY ${source_dir} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endforeach()
endfunction()
