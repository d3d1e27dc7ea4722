# bexon_library(<name> [DEPS ...]): a static library from every .cpp in the
# calling folder (recursively, excluding main/), linked into bexon_all.
if(NOT TARGET bexon_all)
  add_library(bexon_all INTERFACE)
endif()

function(bexon_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  # main/ holds the entry point of the executable, not library code.
  list(FILTER _srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/main/")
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
endfunction()

if(NOT TARGET bexon_common_deps)
  add_library(bexon_common_deps INTERFACE)
  target_link_libraries(bexon_common_deps INTERFACE
    Threads::Threads spdlog::spdlog fmt::fmt nlohmann_json::nlohmann_json)
endif()
