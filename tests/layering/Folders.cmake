# cmake -DCASE=<case> -DLH_CMAKE_DIR=<cmake/> -DSCRATCH=<dir> -P Folders.cmake
# Lays out a scratch src/ tree with the project's own folders and one more, then sorts it into
# layers with the rule the build uses, and prints the game folders it found.
cmake_minimum_required(VERSION 3.25)
include(${LH_CMAKE_DIR}/LayerFolders.cmake)

file(REMOVE_RECURSE ${SCRATCH})
foreach(folder platform platform/sdl platform/web platform/web/compat/AL app persistence registry demo ui combat)
  file(MAKE_DIRECTORY ${SCRATCH}/src/${folder})
endforeach()
if(CASE STREQUAL "new_game_folder")
  file(MAKE_DIRECTORY ${SCRATCH}/src/newthing)
elseif(CASE STREQUAL "nested_folder")
  file(MAKE_DIRECTORY ${SCRATCH}/src/ui/widgets)
elseif(CASE STREQUAL "unknown_engine_folder")
  file(MAKE_DIRECTORY ${SCRATCH}/src/platform/metal)
else()
  message(FATAL_ERROR "Folders.cmake: unknown case ${CASE}")
endif()

lh_src_folders(${SCRATCH}/src game)
list(JOIN game ", " listed)
message("game folders: ${listed}")
