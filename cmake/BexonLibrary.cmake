# bexon_library(<name> [DEPS ...]): a static library from every .cpp in the
# calling folder (recursively, excluding main/ and subfolders that are
# libraries of their own), linked into bexon_all.
if(NOT TARGET bexon_all)
  add_library(bexon_all INTERFACE)
endif()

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
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
  endif()
  get_target_property(_type ${name} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} bexon_common_deps)
  else()
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} bexon_common_deps)
  endif()
  target_link_libraries(bexon_all INTERFACE ${name})
  if(BEXON_LINKCHECK AND NOT _type STREQUAL "INTERFACE_LIBRARY")
    bexon_linkcheck(${name} ${ARG_DEPS})
  endif()
endfunction()

# <name>_linkcheck: the whole library linked into a shared object against
# what it depends on and nothing else, with no symbol left undefined. A call
# into a library it does not name fails this link.
option(BEXON_LINKCHECK "Link each library whole against its dependencies alone" ON)
if(BEXON_SANITIZE OR BEXON_TSAN)
  set(BEXON_LINKCHECK OFF)
endif()
function(bexon_linkcheck name)
  set(_deps ${ARGN})
  set(_empty ${PROJECT_BINARY_DIR}/linkcheck_empty.cpp)
  if(NOT EXISTS ${_empty})
    file(WRITE ${_empty} "// The objects come from the library linked whole.\n")
  endif()
  add_library(${name}_linkcheck SHARED ${_empty})
  add_dependencies(${name}_linkcheck ${name})
  target_link_libraries(${name}_linkcheck PRIVATE
    -Wl,--whole-archive "$<TARGET_FILE:${name}>" -Wl,--no-whole-archive
    ${_deps} bexon_common_deps)
  target_link_options(${name}_linkcheck PRIVATE LINKER:--no-undefined)
endfunction()

if(NOT TARGET bexon_common_deps)
  add_library(bexon_common_deps INTERFACE)
  target_link_libraries(bexon_common_deps INTERFACE
    Threads::Threads spdlog::spdlog fmt::fmt nlohmann_json::nlohmann_json)
endif()
