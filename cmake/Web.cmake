# The browser build (emcmake cmake -DLH_WEB=ON): the same engine, game and SDL2 backend, linked
# against static libraries that scripts/web-deps.sh builds with emscripten into a prefix of their
# own, never the machine's. The libraries the browser already has (OpenAL through Web Audio, the
# file system) come from emscripten itself.

if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "LH_WEB needs emscripten's toolchain: configure with `emcmake cmake -DLH_WEB=ON ...`")
endif()

if(NOT LH_WEB_PREFIX)
  if(DEFINED ENV{LH_WEB_PREFIX})
    set(LH_WEB_PREFIX "$ENV{LH_WEB_PREFIX}")
  elseif(DEFINED ENV{LH_WEB_CACHE})
    set(LH_WEB_PREFIX "$ENV{LH_WEB_CACHE}/prefix")
  else()
    set(LH_WEB_PREFIX "$ENV{HOME}/.cache/lanehop-web/prefix")
  endif()
endif()
set(LH_WEB_PREFIX "${LH_WEB_PREFIX}" CACHE PATH "Where scripts/web-deps.sh installed the web libraries")
if(NOT EXISTS "${LH_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No web libraries in ${LH_WEB_PREFIX}: run ./scripts/web-deps.sh (or `make web`) first")
endif()

# Emscripten's toolchain looks for packages only inside its sysroot: the prefix joins it.
list(PREPEND CMAKE_FIND_ROOT_PATH "${LH_WEB_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${LH_WEB_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${LH_WEB_PREFIX}/lib/pkgconfig:${LH_WEB_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Header-only libraries copied into the prefix may come without their CMake files.
function(lh_web_header_target target header)
  if(TARGET ${target})
    return()
  endif()
  find_path(_lh_dir ${header} PATHS "${LH_WEB_PREFIX}/include" NO_DEFAULT_PATH)
  if(NOT _lh_dir)
    message(FATAL_ERROR "${header} is not in ${LH_WEB_PREFIX}/include: run ./scripts/web-deps.sh")
  endif()
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_lh_dir}")
  unset(_lh_dir CACHE)
endfunction()
find_package(glm CONFIG QUIET)
lh_web_header_target(glm::glm glm/glm.hpp)
find_package(nlohmann_json CONFIG QUIET)
lh_web_header_target(nlohmann_json::nlohmann_json nlohmann/json.hpp)

# OpenAL is emscripten's own (Web Audio); libsndfile and its codecs link statically.
add_library(OpenAL::OpenAL INTERFACE IMPORTED)
set_target_properties(OpenAL::OpenAL PROPERTIES INTERFACE_LINK_LIBRARIES "-lopenal")
set(OpenAL_FOUND TRUE)

# Exceptions are part of the game (the level loader reports a broken file by catching);
# the browser's own wasm exceptions are the small and fast kind. The routines use the
# <coroutine> shim.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/src/platform/web/compat")
# Small and quick to load on a phone: built for size (emcc runs Debian's binaryen wasm-opt on
# the result at the same level). LH_WEB_OPT=-O2 builds for speed instead.
set(LH_WEB_OPT "-Os" CACHE STRING "emcc's optimisation level for the web build")
set(CMAKE_CXX_FLAGS_RELEASE "${LH_WEB_OPT} -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "${LH_WEB_OPT} -DNDEBUG")
