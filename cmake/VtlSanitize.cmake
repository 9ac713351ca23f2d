# The sanitizer builds: -DVTL_SANITIZE=address,undefined with Clang (scripts/sanitize.sh builds it in a
# folder of its own), or thread (scripts/tsan.sh). For address and undefined, the engine modules are
# linked with --no-undefined and loaded into every program, so the sanitizer runtime is the shared one,
# linked into programs and modules alike and found through the run path.
set(VTL_SANITIZE "" CACHE STRING "Sanitizers for the whole build, for example address,undefined (Clang only)")

if(VTL_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT CMAKE_C_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VTL_SANITIZE needs Clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=${VTL_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  if(VTL_SANITIZE MATCHES "thread")
    # Clang 14's shared ThreadSanitizer runtime crashes at start under glibc 2.36: the programs link
    # the static one and export it to the modules, which are left to find it there.
    add_link_options(-fsanitize=${VTL_SANITIZE})
    return()
  endif()
  add_link_options(-fsanitize=${VTL_SANITIZE} -shared-libsan)
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
    OUTPUT_VARIABLE vtl_sanitizer_runtime
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT EXISTS "${vtl_sanitizer_runtime}")
    message(FATAL_ERROR "No sanitizer runtime found (${vtl_sanitizer_runtime}): install libclang-rt-14-dev")
  endif()
  get_filename_component(vtl_sanitizer_runtime_dir "${vtl_sanitizer_runtime}" DIRECTORY)
  add_link_options("-Wl,-rpath,${vtl_sanitizer_runtime_dir}")
  # The RAW module brings two OpenMP runtimes whose worker threads outlive each development. Loaded
  # with the module they get dynamic thread-local blocks, on which Clang 14's LeakSanitizer crashes
  # under glibc 2.36; every program loads them at its start instead, where those blocks are static.
  foreach(runtime libomp.so.5 libgomp.so.1)
    execute_process(
      COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
      OUTPUT_VARIABLE vtl_openmp_runtime
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(EXISTS "${vtl_openmp_runtime}")
      string(APPEND CMAKE_EXE_LINKER_FLAGS " -Wl,--push-state,--no-as-needed ${vtl_openmp_runtime} -Wl,--pop-state")
    endif()
  endforeach()
  # With the fuzzers, everything they link is instrumented for coverage too.
  if(VTL_BUILD_FUZZERS)
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
endif()
