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

# The page calls the game through functions marked EMSCRIPTEN_KEEPALIVE (src/app/main.cpp).
set(LH_WEB_EXPORTS _main _malloc _free)
list(JOIN LH_WEB_EXPORTS "," LH_WEB_EXPORT_LIST)
set_target_properties(lanehop PROPERTIES OUTPUT_NAME lanehop SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
target_link_options(lanehop PRIVATE
  -O2
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  -sEXIT_RUNTIME=0
  -lidbfs.js
  "-sEXPORTED_FUNCTIONS=${LH_WEB_EXPORT_LIST}"
  "-sEXPORTED_RUNTIME_METHODS=ccall,cwrap,FS,UTF8ToString,callMain"
  "--preload-file=${PROJECT_SOURCE_DIR}/assets@/assets"
  "--exclude-file=*.md"
  # The text's fonts where the desktop finds them; the game's texts are regular and bold only.
  "--preload-file=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "--preload-file=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
# The data file follows the assets: a changed sprite or level rebuilds it.
file(GLOB_RECURSE LH_WEB_ASSETS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
set_property(TARGET lanehop APPEND PROPERTY LINK_DEPENDS ${LH_WEB_ASSETS})

# The page, next to the program.
file(GLOB LH_WEB_PAGE CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
foreach(file IN LISTS LH_WEB_PAGE)
  get_filename_component(name ${file} NAME)
  configure_file(${file} ${CMAKE_BINARY_DIR}/${name} COPYONLY)
endforeach()
