# The layers of the code and what each may include, made a fact of the build.
#
#   engine  (src/platform)      the engine as the game sees it; Box2D, libsndfile and JSON inside it
#   backend (src/platform/sdl)  SDL and OpenAL; the engine below it
#   persistence (src/persistence) the save file; the engine only (the game builds its record)
#   game    (src/<subsystem>)   behaviours; the engine only (and glm)
#   program (src/app, tests)    everything
#
# A layer's targets get, first on their include path, a folder of stand-in headers: one for every
# header the layer may not use, each stopping the compile with a message that names the rule. The
# real headers stay where they are, so an allowed include finds them as before.

set(LH_GAME_DIRS gameflow combat player spawning movement persistence shop ui audio scenery feedback)
set(LH_LAYER_GUARDS ${CMAKE_BINARY_DIR}/layer-guards)

# Writes stand-ins into `guard` for every header in `directory` (seen as `prefix/<name>`).
function(_lh_guard_folder guard prefix directory rule)
  file(GLOB headers CONFIGURE_DEPENDS ${directory}/*.h ${directory}/*.hpp)
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CONFIGURE OUTPUT ${guard}/${prefix}/${name}
         CONTENT "#error \"layering: ${rule} (${prefix}/${name})\"\n" @ONLY)
  endforeach()
endfunction()

function(_lh_guard_game guard rule)
  foreach(dir IN LISTS LH_GAME_DIRS)
    _lh_guard_folder(${guard} ${dir} ${PROJECT_SOURCE_DIR}/src/${dir} "${rule}")
  endforeach()
  _lh_guard_folder(${guard} app ${PROJECT_SOURCE_DIR}/src/app "${rule}")
endfunction()

function(_lh_guard_system guard prefix rule)
  if(EXISTS /usr/include/${prefix})
    _lh_guard_folder(${guard} ${prefix} /usr/include/${prefix} "${rule}")
  endif()
endfunction()

# lh_layer(<target> engine|backend|game): puts the target in a layer.
function(lh_layer target layer)
  set(guard ${LH_LAYER_GUARDS}/${layer})
  if(layer STREQUAL "engine")
    set(rule "the engine must not use the game, the program or the desktop backend")
    _lh_guard_game(${guard} "${rule}")
    _lh_guard_folder(${guard} platform/sdl ${PROJECT_SOURCE_DIR}/src/platform/sdl "${rule}")
    _lh_guard_system(${guard} SDL2 "${rule}")
    _lh_guard_system(${guard} AL "${rule}")
  elseif(layer STREQUAL "backend")
    set(rule "the desktop backend must not use the game, the program or Box2D")
    _lh_guard_game(${guard} "${rule}")
    _lh_guard_system(${guard} box2d "${rule}")
  elseif(layer STREQUAL "persistence")
    set(rule "the save code uses only the engine; the game builds the record it saves")
    foreach(dir IN LISTS LH_GAME_DIRS)
      if(NOT dir STREQUAL "persistence")
        _lh_guard_folder(${guard} ${dir} ${PROJECT_SOURCE_DIR}/src/${dir} "${rule}")
      endif()
    endforeach()
    _lh_guard_folder(${guard} app ${PROJECT_SOURCE_DIR}/src/app "${rule}")
    _lh_guard_folder(${guard} platform/sdl ${PROJECT_SOURCE_DIR}/src/platform/sdl "${rule}")
    foreach(prefix SDL2 AL box2d nlohmann)
      _lh_guard_system(${guard} ${prefix} "${rule}")
    endforeach()
  elseif(layer STREQUAL "game")
    set(rule "game code uses only the engine (src/platform) and its own headers")
    _lh_guard_folder(${guard} platform/sdl ${PROJECT_SOURCE_DIR}/src/platform/sdl "${rule}")
    _lh_guard_folder(${guard} app ${PROJECT_SOURCE_DIR}/src/app "${rule}")
    foreach(prefix SDL2 AL box2d nlohmann)
      _lh_guard_system(${guard} ${prefix} "${rule}")
    endforeach()
    foreach(header sndfile.h sndfile.hh)
      file(CONFIGURE OUTPUT ${guard}/${header} CONTENT "#error \"layering: ${rule} (${header})\"\n" @ONLY)
    endforeach()
  else()
    message(FATAL_ERROR "lh_layer: unknown layer ${layer}")
  endif()
  target_include_directories(${target} BEFORE PRIVATE ${guard})
endfunction()
