# Helpers for our own engine libraries (engines/ and faceengine/): plain C++ that knows nothing of its
# caller. Every include carries its path from the top of the tree ("engines/common/srgb.h"); the only
# records shared with the caller are in engines/api.

set(VTL_ENGINE_AVX_FLAGS -mavx2 -mfma)

# vtl_engine_static(<name> <sources...>): a hidden-visibility static library for the engines, with a
# twin <name>_avx built with AVX2 and FMA.
function(vtl_engine_static name)
  foreach(variant "" "_avx")
    add_library(${name}${variant} STATIC ${ARGN})
    target_include_directories(${name}${variant} PUBLIC "${PROJECT_SOURCE_DIR}")
    set_target_properties(${name}${variant} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    if(variant STREQUAL "_avx")
      target_compile_options(${name}${variant} PRIVATE ${VTL_ENGINE_AVX_FLAGS})
    endif()
    add_dependencies(${name}${variant} vtl_layer_check)
    vtl_warnings(${name}${variant})
  endforeach()
endfunction()

# vtl_engine_module(<name> <sources...>): one shared library in the plug-in folder, named as the
# platform loads it (no "lib" prefix), exporting only its C entry points. It joins vtl_plugins, which
# every program, test and benchmark depends on.
function(vtl_engine_module name)
  add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY "${VTL_PLUGIN_DIR}"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${name} PRIVATE "-Wl,--exclude-libs,ALL")
  if(NOT VTL_SANITIZE MATCHES "thread")
    target_link_options(${name} PRIVATE "-Wl,--no-undefined")
  endif()
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  add_dependencies(${name} vtl_layer_check)
  add_dependencies(vtl_plugins ${name})
  vtl_warnings(${name})
endfunction()

# The sources of the calling engine folder, without its entry points (which only the module compiles).
function(vtl_engine_sources out)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  list(FILTER sources EXCLUDE REGEX "entrypoints\\.cpp$")
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
