# Which layer each folder under src/ belongs to. Included by Layers.cmake, and by the layering
# tests in script mode (on a scratch tree), so the rule is written once.
#
#   src/platform                 engine
#   src/platform/sdl             backend (the desktop)
#   src/platform/web             backend (the browser; built by the web build alone)
#   src/platform/web/compat/...  the browser backend's stand-ins for system headers emscripten lacks
#   src/persistence              persistence
#   src/registry                 registry (the game's classes by their level-file names)
#   src/demo                     demo (the engine's demo level)
#   src/app                      program
#   src/<any other name>         game: one folder per subsystem, directly under src/, no folders inside
#
# A folder that fits none of these stops the configure: a new game subsystem goes directly under
# src/ (and is then built with the game); anything else needs a line here first.

set(LH_LAYER_FOLDER_RULE "a game folder sits directly under src/ with no folders inside; the others are platform, platform/sdl, platform/web (and its compat/), persistence, registry, demo and app (see cmake/LayerFolders.cmake)")

# lh_src_folders(<src root> <out game folders>): sorts every folder below `root` into its layer
# and returns the game folders (names relative to `root`). A folder that fits no layer is a
# configure error naming the rule.
function(lh_src_folders root out_game)
  # A folder made or removed later re-runs the configure (not possible, nor needed, in script mode).
  set(watch CONFIGURE_DEPENDS)
  if(CMAKE_SCRIPT_MODE_FILE)
    set(watch)
  endif()
  file(GLOB_RECURSE entries LIST_DIRECTORIES true ${watch} ${root}/*)
  set(game)
  set(refused)
  foreach(entry IN LISTS entries)
    if(NOT IS_DIRECTORY ${entry})
      continue()
    endif()
    file(RELATIVE_PATH folder ${root} ${entry})
    if(folder MATCHES "^platform(/sdl|/web|/web/compat(/.*)?)?$" OR folder MATCHES "^(app|persistence|registry|demo)$")
      continue()
    elseif(folder MATCHES "^[A-Za-z0-9_]+$")
      list(APPEND game ${folder})
    else()
      list(APPEND refused ${folder})
    endif()
  endforeach()
  if(refused)
    list(JOIN refused ", src/" named)
    message(FATAL_ERROR "layering: src/${named} fits no layer: ${LH_LAYER_FOLDER_RULE}")
  endif()
  list(SORT game)
  set(${out_game} ${game} PARENT_SCOPE)
endfunction()
