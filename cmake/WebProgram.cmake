# The browser program: lanehop.js + lanehop.wasm + lanehop.data (the assets, preloaded into the
# in-memory file system at /assets) and the page (web/) that starts it, all in the build directory.

file(GLOB LH_WEB_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp)
add_library(lh_web STATIC ${LH_WEB_SOURCES})
target_link_libraries(lh_web PUBLIC lh_platform PRIVATE SDL2::SDL2)
lh_layer(lh_web backend)
target_link_libraries(lanehop PRIVATE lh_web)

# libsndfile and its codecs, static: pkg-config's private libraries too.
if(SNDFILE_STATIC_LIBRARIES)
  target_link_directories(lanehop PRIVATE ${SNDFILE_STATIC_LIBRARY_DIRS})
  target_link_libraries(lanehop PRIVATE ${SNDFILE_STATIC_LIBRARIES})
endif()

# The page calls the game through functions marked EMSCRIPTEN_KEEPALIVE (src/platform/web/WebPage.cpp,
# src/app/WebGlue.cpp).
set(LH_WEB_EXPORTS _main _malloc _free)
list(JOIN LH_WEB_EXPORTS "," LH_WEB_EXPORT_LIST)

# The files as the browser loads them (scripts/web-assets.py): sounds as Ogg Vorbis, pictures
# and level files without comments, the fonts cut down to the characters the game draws. Debian's
# python3, for its fonttools.
find_program(LH_WEB_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT LH_WEB_PYTHON)
  message(FATAL_ERROR "/usr/bin/python3 is missing: run ./scripts/setup-web.sh")
endif()
set(LH_WEB_FONTS /usr/share/fonts/truetype/dejavu)
set(LH_WEB_FILES ${CMAKE_BINARY_DIR}/web-files)
file(GLOB_RECURSE LH_WEB_ASSETS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
file(GLOB_RECURSE LH_WEB_TEXT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h)
add_custom_command(OUTPUT ${LH_WEB_FILES}/stamp
  COMMAND ${LH_WEB_PYTHON} ${PROJECT_SOURCE_DIR}/scripts/web-assets.py --assets ${PROJECT_SOURCE_DIR}/assets
          --fonts ${LH_WEB_FONTS} --sources ${PROJECT_SOURCE_DIR}/src --out ${LH_WEB_FILES}
  COMMAND ${CMAKE_COMMAND} -E touch ${LH_WEB_FILES}/stamp
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/web-assets.py ${LH_WEB_ASSETS} ${LH_WEB_TEXT_SOURCES}
          ${LH_WEB_FONTS}/DejaVuSans.ttf ${LH_WEB_FONTS}/DejaVuSans-Bold.ttf
  COMMENT "Making the web build's assets and fonts small" VERBATIM)
add_custom_target(lanehop_web_files DEPENDS ${LH_WEB_FILES}/stamp)
add_dependencies(lanehop lanehop_web_files)
set_property(TARGET lanehop APPEND PROPERTY LINK_DEPENDS ${LH_WEB_FILES}/stamp)

set_target_properties(lanehop PROPERTIES OUTPUT_NAME lanehop SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
target_link_options(lanehop PRIVATE
  ${LH_WEB_OPT}
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  -sEXIT_RUNTIME=0
  -lidbfs.js
  "-sEXPORTED_FUNCTIONS=${LH_WEB_EXPORT_LIST}"
  "-sEXPORTED_RUNTIME_METHODS=ccall,cwrap,FS,UTF8ToString,callMain"
  "--preload-file=${LH_WEB_FILES}/assets@/assets"
  # The text's fonts where the desktop finds them, with their licence; the game's texts are
  # regular and bold only.
  "--preload-file=${LH_WEB_FILES}/fonts@${LH_WEB_FONTS}")

# After the link: the page beside the program, the icons, the service worker with the build's
# version and every file's hash, the manifest, and gzipped copies for the server
# (scripts/web-package.py). The icons come from the desktop's icon tool (tools/icon.cpp), built
# natively: `make web` passes it.
set(LH_WEB_ICON_TOOL "" CACHE FILEPATH "The desktop build's lanehop_icon, for the web app's icons")
if(NOT LH_WEB_ICON_TOOL)
  message(FATAL_ERROR "LH_WEB_ICON_TOOL is not set: build the desktop's lanehop_icon and pass it (make web does)")
endif()
file(GLOB LH_WEB_PAGE CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
add_custom_command(TARGET lanehop POST_BUILD
  COMMAND ${LH_WEB_PYTHON} ${PROJECT_SOURCE_DIR}/scripts/web-package.py --page ${PROJECT_SOURCE_DIR}/web
          --out ${CMAKE_BINARY_DIR} --icon-tool ${LH_WEB_ICON_TOOL} --icon ${PROJECT_SOURCE_DIR}/assets/sprites/hero.svg
          --game-version ${PROJECT_VERSION}
  COMMENT "Packaging the page: icons, manifest, service worker, gzipped copies" VERBATIM)
# A changed page file packages again.
set_property(TARGET lanehop APPEND PROPERTY LINK_DEPENDS ${LH_WEB_PAGE} ${PROJECT_SOURCE_DIR}/scripts/web-package.py)
