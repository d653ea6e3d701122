# Warnings are errors in our own code only.
set(QUILLORA_WARNINGS -Wall -Wextra -Wpedantic -Werror)
# GCC 12 at -O3 reports overlapping copies and overflows inside std::string and std::vector
# code that cannot happen (known false positives of that release), which would break the Release build
# of correct code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND QUILLORA_WARNINGS -Wno-restrict -Wno-stringop-overflow)
endif()

# quillora_library(<name> [DEPS <targets...>])
# Builds every .cpp below the current folder into the static library quillora_<name>.
function(quillora_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # A developer knob for building while other folders are mid-edit: a regex of sources to leave out.
  if(QUILLORA_SKIP_SOURCES)
    list(FILTER sources EXCLUDE REGEX "${QUILLORA_SKIP_SOURCES}")
  endif()
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(sources)
    add_library(quillora_${name} STATIC ${sources})
    target_include_directories(quillora_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(quillora_${name} PRIVATE ${QUILLORA_WARNINGS})
    target_link_libraries(quillora_${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(quillora_${name} INTERFACE)
    target_include_directories(quillora_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(quillora_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# quillora_tests(<folder> [LIBS <targets...>] [PROPERTIES ...])
# One test executable per top-level folder; every case becomes a ctest test.
function(quillora_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(QUILLORA_SKIP_SOURCES)
    list(FILTER sources EXCLUDE REGEX "${QUILLORA_SKIP_SOURCES}")
  endif()
  if(NOT sources)
    return()
  endif()
  set(target quillora_${folder}_tests)
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${QUILLORA_WARNINGS})
  target_compile_definitions(${target} PRIVATE
    QUILLORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUILLORA_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} quillora_testsupport GTest::gmock)
  # One label per executable: list-valued properties do not survive discovery at test time.
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${folder})
endfunction()
