# Project-wide build settings and helpers.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(CLI11 REQUIRED)
pkg_check_modules(URIPARSER REQUIRED liburiparser)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)

# Static archives where Debian ships them: fewer shared objects to map at launch.
find_library(SQLITE3_STATIC NAMES libsqlite3.a REQUIRED)
add_library(shell_sqlite3 INTERFACE)
target_link_libraries(shell_sqlite3 INTERFACE ${SQLITE3_STATIC} Threads::Threads ${CMAKE_DL_LIBS} m)
# uriparser is loaded by its SONAME on the first URL parse (see platform/foundation/URL.cpp): a
# launch that parses no URL does not map it. Only its headers are used at build time.
find_library(URIPARSER_SHARED NAMES uriparser HINTS ${URIPARSER_LIBRARY_DIRS} REQUIRED)
execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${URIPARSER_SHARED} OUTPUT_VARIABLE URIPARSER_DYNAMIC)
if(NOT URIPARSER_DYNAMIC MATCHES "SONAME +([^ \n]+)")
  message(FATAL_ERROR "cannot read the SONAME of ${URIPARSER_SHARED}")
endif()
add_library(shell_uriparser INTERFACE)
target_include_directories(shell_uriparser INTERFACE ${URIPARSER_INCLUDE_DIRS})
target_compile_definitions(shell_uriparser INTERFACE URIPARSER_SONAME="${CMAKE_MATCH_1}")
target_link_libraries(shell_uriparser INTERFACE ${CMAKE_DL_LIBS})
# glog writes the runtime log from a shared object of its own, loaded on the first log call
# (see platform/react), so that a launch does not pay for glog's start-up.
find_library(GLOG_SHARED NAMES libglog.so REQUIRED)
add_library(shell_glog INTERFACE)
target_link_libraries(shell_glog INTERFACE ${GLOG_SHARED} Threads::Threads)

add_library(shell_options INTERFACE)
target_include_directories(shell_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(shell_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                               -Wold-style-cast -Wcast-align -Woverloaded-virtual)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports impossible overlaps in inlined std::string concatenation at -O3 (its bug 105329).
  target_compile_options(shell_options INTERFACE -Wno-restrict)
endif()
if(SHELL_WERROR)
  target_compile_options(shell_options INTERFACE -Werror)
endif()
target_compile_definitions(shell_options INTERFACE ASIO_NO_DEPRECATED)
# One section per function and object, so that the program's link can drop what nothing uses.
target_compile_options(shell_options INTERFACE -ffunction-sections -fdata-sections)

if(SHELL_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(SHELL_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC warns that TSan does not model atomic_thread_fence, which Asio uses; the queue's own
    # state is guarded by mutexes that TSan does see.
    add_compile_options(-Wno-tsan)
  endif()
  add_link_options(-fsanitize=thread)
elseif(NOT SHELL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "SHELL_SANITIZE must be empty, 'address' or 'thread'")
endif()

# The fuzzers bring their own sanitizers: the whole build is instrumented for libFuzzer's coverage.
if(SHELL_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SHELL_FUZZERS needs clang (configure with CXX=clang++)")
  endif()
  if(NOT SHELL_SANITIZE STREQUAL "")
    message(FATAL_ERROR "SHELL_FUZZERS brings its own sanitizers: leave SHELL_SANITIZE empty")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Libraries whose classes are found only by name (linked class descriptors, module registrations,
# class-load hooks) hold objects nothing refers to; a plain static link would drop them, so every
# link of them keeps the whole archive.
function(shell_link_class_image target scope)
  foreach(image IN LISTS ARGN)
    target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${image}>")
  endforeach()
endfunction()

# shell_library(name SOURCES ... DEPS ...)
function(shell_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC shell_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()
