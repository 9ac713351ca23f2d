# Helpers that keep every folder's CMakeLists short.

set(VTL_WARNINGS -Wall -Wextra -Wpedantic -Wshadow)

function(vtl_warnings target)
  target_compile_options(${target} PRIVATE ${VTL_WARNINGS})
endfunction()

# vtl_library(<name> [QT] [LIBS <libs...>] [PUBLIC_LIBS <libs...>])
# One static library from every source file of the calling folder (not its sub-folders).
function(vtl_library name)
  cmake_parse_arguments(ARG "QT" "" "LIBS;PUBLIC_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.h" "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.ui")
  # A folder whose first sources are still to come builds an empty library, so its users link already.
  list(FILTER sources INCLUDE REGEX "\\.(cpp|c|h|qrc|ui)$")
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.(cpp|c)$")
  if(NOT compiled)
    set(placeholder "${CMAKE_CURRENT_BINARY_DIR}/${name}_placeholder.cpp")
    file(WRITE "${placeholder}" "// no sources yet\n")
    list(APPEND sources "${placeholder}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON AUTOUIC ON)
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_LIBS})
  vtl_warnings(${name})
endfunction()

# vtl_test(<name> [LIBS <libs...>] [MAIN <gtest main target>])
# One GoogleTest executable from every *_test.cpp of the calling folder, discovered by CTest.
function(vtl_test name)
  cmake_parse_arguments(ARG "" "MAIN" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  if(NOT ARG_MAIN)
    set(ARG_MAIN GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${ARG_MAIN} GTest::gtest GTest::gmock vtl_testsupport)
  target_compile_definitions(${name} PRIVATE
    VTL_PLUGIN_DIR="${VTL_PLUGIN_DIR}"
    VTL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  vtl_warnings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
