# bexon_library(<name> [DEPS ...]): the library of every .cpp in the calling
# folder (recursively, excluding main/ and subfolders that are libraries of
# their own), in two forms built from one set of objects:
#   <name>          a shared library, linked by the test programs, the fuzz
#                   replays and the benchmarks;
#   <name>_static   a static library, linked into the installed executable.
# Each joins bexon_all (shared forms) and bexon_all_static.
if(NOT TARGET bexon_all)
  add_library(bexon_all INTERFACE)
  add_library(bexon_all_static INTERFACE)
endif()

# <name>_linkcheck: the shared library is linked against what it depends on
# and nothing else, with no symbol left undefined, so a call into a library
# it does not name fails its link. The sanitizer runtimes leave symbols
# undefined in shared objects: there the check is off.
option(BEXON_LINKCHECK "Link each library against its dependencies alone" ON)
if(BEXON_SANITIZE OR BEXON_TSAN)
  set(BEXON_LINKCHECK OFF)
endif()

# The static form of a list of link items: bexon_<x> becomes bexon_<x>_static.
function(bexon_static_items out)
  set(_items "")
  foreach(_item ${ARGN})
    if(_item MATCHES "^bexon_" AND NOT _item STREQUAL "bexon_common_deps")
      list(APPEND _items ${_item}_static)
    else()
      list(APPEND _items ${_item})
    endif()
  endforeach()
  set(${out} ${_items} PARENT_SCOPE)
endfunction()

function(bexon_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  # main/ holds the entry point of the executable, not library code.
  list(FILTER _srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/main/")
  # A subfolder with a CMakeLists.txt of its own is a library of its own.
  file(GLOB_RECURSE _sublists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(_sublist ${_sublists})
    get_filename_component(_subdir ${_sublist} DIRECTORY)
    list(FILTER _srcs EXCLUDE REGEX "^${_subdir}/")
  endforeach()
  bexon_static_items(_static_deps ${ARG_DEPS})
  if(_srcs)
    add_library(${name}_objects OBJECT ${_srcs})
    target_include_directories(${name}_objects PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name}_objects PUBLIC ${ARG_DEPS} bexon_common_deps)
    bexon_library_pch(${name}_objects)
    bexon_library_chunks(${name} ${_srcs})
    bexon_link_forms(${name} ${name}_objects "${ARG_DEPS}" "${_static_deps}")
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} bexon_common_deps)
    add_library(${name}_static INTERFACE)
    target_link_libraries(${name}_static INTERFACE ${name} ${_static_deps})
  endif()
endfunction()

# Unity build: the files of a library compile in chunks of
# BEXON_UNITY_BATCH files, each chunk one compiler run, so the headers they
# share are parsed once a chunk. BEXON_UNITY=OFF builds file by file.
option(BEXON_UNITY "Compile each library's files in chunks" ON)
set(BEXON_UNITY_BATCH 8 CACHE STRING "Files in one chunk of the unity build")

# bexon_library_chunks(<name> <files>...): the chunks of a library, its files
# in their order, BEXON_UNITY_BATCH a chunk. Each chunk is recorded (global
# property BEXON_UNITY_CHUNKS, an entry "<name>_static|<file>|...") for the
# libFuzzer build, which instruments whole chunks of the libraries it links.
function(bexon_library_chunks name)
  if(NOT BEXON_UNITY)
    return()
  endif()
  set_target_properties(${name}_objects PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set(_index 0)
  set(_chunk "")
  set(_files ${ARGN})
  list(LENGTH _files _count)
  # 0: the whole library one chunk.
  set(_batch ${BEXON_UNITY_BATCH})
  if(_batch LESS 1)
    set(_batch ${_count})
  endif()
  foreach(_file ${_files})
    list(APPEND _chunk ${_file})
    list(LENGTH _chunk _size)
    math(EXPR _index "${_index} + 1")
    if(_size EQUAL _batch OR _index EQUAL _count)
      math(EXPR _group "(${_index} - 1) / ${_batch}")
      set_source_files_properties(${_chunk} PROPERTIES UNITY_GROUP chunk_${_group})
      list(JOIN _chunk "|" _entry)
      set_property(GLOBAL APPEND PROPERTY BEXON_UNITY_CHUNKS "${name}_static|${_entry}")
      set(_chunk "")
    endif()
  endforeach()
  bexon_perfile(${name}_objects)
endfunction()

# bexon_unity(<target>): a test program's files in chunks of twice
# BEXON_UNITY_BATCH: test files are lighter than the libraries' and are
# changed one at a time less often.
function(bexon_unity target)
  if(BEXON_UNITY)
    math(EXPR _batch "2 * ${BEXON_UNITY_BATCH}")
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${_batch})
    # GCC takes a file a chunk includes for a header, where a class with a
    # base of an anonymous namespace (a test fixture) would be defined in
    # every file including it; a chunk includes each file once.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  bexon_perfile(${target})
endfunction()

# The per-file check: with BEXON_PERFILE_CHECK=ON the target
# bexon_perfile_check compiles each file of every chunked target on its own,
# with the target's flags and -fsyntax-only, so that a file which builds only
# beside the files of its chunk (a missing include, a name another file
# declared) fails. CI runs it after the test suite (.ci/run).
option(BEXON_PERFILE_CHECK "Add the target bexon_perfile_check" OFF)
function(bexon_perfile target)
  if(NOT BEXON_UNITY OR NOT BEXON_PERFILE_CHECK)
    return()
  endif()
  if(NOT TARGET bexon_perfile_check)
    add_custom_target(bexon_perfile_check)
  endif()
  get_target_property(_srcs ${target} SOURCES)
  list(FILTER _srcs INCLUDE REGEX "\\.(cpp|cc)$")
  add_library(${target}_perfile OBJECT EXCLUDE_FROM_ALL ${_srcs})
  set_target_properties(${target}_perfile PROPERTIES UNITY_BUILD OFF)
  target_compile_options(${target}_perfile PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS> -fsyntax-only)
  target_compile_definitions(${target}_perfile PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  target_include_directories(${target}_perfile PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  get_target_property(_libs ${target} LINK_LIBRARIES)
  if(_libs)
    target_link_libraries(${target}_perfile PRIVATE ${_libs})
  endif()
  get_target_property(_pch ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(_pch)
    target_precompile_headers(${target}_perfile REUSE_FROM ${_pch})
  endif()
  # After the target itself: its generated headers are there.
  add_dependencies(${target}_perfile ${target})
  add_dependencies(bexon_perfile_check ${target}_perfile)
endfunction()

# bexon_link_forms(<name> <objects> <deps> <static deps>): the shared and the
# static library of one object library.
function(bexon_link_forms name objects deps static_deps)
  add_library(${name} SHARED $<TARGET_OBJECTS:${objects}>)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${deps} bexon_common_deps)
  add_library(${name}_static STATIC $<TARGET_OBJECTS:${objects}>)
  target_include_directories(${name}_static PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name}_static PUBLIC ${static_deps} bexon_common_deps)
  if(BEXON_LINKCHECK)
    target_link_options(${name} PRIVATE LINKER:--no-undefined)
    add_custom_target(${name}_linkcheck DEPENDS ${name})
  endif()
  target_link_libraries(bexon_all INTERFACE ${name})
  target_link_libraries(bexon_all_static INTERFACE ${name}_static)
endfunction()

if(NOT TARGET bexon_common_deps)
  add_library(bexon_common_deps INTERFACE)
  target_link_libraries(bexon_common_deps INTERFACE
    Threads::Threads spdlog::spdlog fmt::fmt nlohmann_json::nlohmann_json)
endif()

# Precompiled headers: the standard and third-party headers most files
# include, parsed once. One header for the library objects (position
# independent), one for the tests (with GoogleTest) and one for the
# benchmarks (without it: a build without the tests needs no GoogleTest).
option(BEXON_PCH "Precompile the common third-party headers" ON)
include(${CMAKE_CURRENT_LIST_DIR}/BexonPch.cmake)
set(_pch_source ${PROJECT_BINARY_DIR}/bexon_pch.cpp)
if(NOT EXISTS ${_pch_source})
  file(WRITE ${_pch_source} "// Builds the precompiled header.\n")
endif()
if(BEXON_PCH AND NOT TARGET bexon_pch_library)
  add_library(bexon_pch_library OBJECT ${_pch_source})
  target_link_libraries(bexon_pch_library PRIVATE bexon_common_deps protobuf::libprotobuf)
  target_precompile_headers(bexon_pch_library PRIVATE ${BEXON_PCH_HEADERS})
endif()
function(bexon_library_pch target)
  if(BEXON_PCH)
    target_precompile_headers(${target} REUSE_FROM bexon_pch_library)
  endif()
endfunction()

# The programs' headers are built by programs of their own, so that they are
# compiled as programs are (position independent executable code): one for
# the tests, with GoogleTest, and one for the benchmarks, without it (a
# build without the tests needs no GoogleTest). benchmark.h stays out: it
# defines a static initialiser.
# bexon_program_pch(<target> <header program> [LIBS <libraries>...]
#   [HEADERS <headers>...]): <target> reuses the header of <header program>,
#   which precompiles the common headers and HEADERS, linking LIBS.
function(bexon_program_pch target pch)
  if(NOT BEXON_PCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
  if(NOT TARGET ${pch})
    set(_main ${PROJECT_BINARY_DIR}/${pch}_main.cpp)
    if(NOT EXISTS ${_main})
      file(WRITE ${_main} "// Builds a precompiled header of the programs.\nint main() { return 0; }\n")
    endif()
    add_executable(${pch} ${_main})
    target_link_libraries(${pch} PRIVATE bexon_common_deps protobuf::libprotobuf ${ARG_LIBS})
    # Qt asks its users for -fPIC: every program is compiled so.
    target_compile_options(${pch} PRIVATE -fPIC)
    target_precompile_headers(${pch} PRIVATE ${BEXON_PCH_HEADERS} ${ARG_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
  target_compile_options(${target} PRIVATE -fPIC)
endfunction()
