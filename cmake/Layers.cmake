# The layers of the code and what each may include, made a fact of the build.
#
#   engine      (src/platform)      the engine as the game sees it; Box2D, libsndfile and JSON inside it
#   backend     (src/platform/sdl,  SDL and OpenAL (the desktop), or the browser; the engine below it
#                src/platform/web)
#   persistence (src/persistence)   the save file; the engine only (the game builds its record)
#   game        (src/<subsystem>)   behaviours; the engine, the save file (and glm)
#   registry    (src/registry)      the game's classes by their level-file names; the game below it
#   demo        (src/demo)          the engine's demo level; the engine only
#   program     (src/app, tests)    everything
#
# Which folder is in which layer: cmake/LayerFolders.cmake (a folder that fits no rule stops the
# configure). A layer's targets get, first on their include path, a folder of stand-in headers:
# one for every header the layer may not use, each stopping the compile with a message that names
# the rule. The real headers stay where they are, so an allowed include finds them as before.
# What an include path cannot stop is checked over the sources before each target compiles
# (cmake/CheckSources.cmake): an include by a relative path, which finds the header beside the
# file first, in every layer; an SDL or OpenAL call declared by hand, outside the backends; a
# Box2D name outside the engine. Which edges the game's folders may have among themselves is
# tests/layering/FolderEdges_test.cpp.

include(${CMAKE_CURRENT_LIST_DIR}/LayerFolders.cmake)
lh_src_folders(${PROJECT_SOURCE_DIR}/src LH_GAME_DIRS)
set(LH_LAYER_GUARDS ${CMAKE_BINARY_DIR}/layer-guards)
set(LH_LAYER_CHECKS ${CMAKE_BINARY_DIR}/layer-checks)

# Writes stand-ins into `guard` for every header in `directory` (seen as `prefix/<name>`).
function(_lh_guard_folder guard prefix directory rule)
  file(GLOB headers CONFIGURE_DEPENDS ${directory}/*.h ${directory}/*.hpp)
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CONFIGURE OUTPUT ${guard}/${prefix}/${name}
         CONTENT "#error \"layering: ${rule} (${prefix}/${name})\"\n" @ONLY)
  endforeach()
endfunction()

# Stand-ins for every folder named after `rule` (names under src/).
function(_lh_guard_src guard rule)
  foreach(dir IN LISTS ARGN)
    _lh_guard_folder(${guard} ${dir} ${PROJECT_SOURCE_DIR}/src/${dir} "${rule}")
  endforeach()
endfunction()

function(_lh_guard_system guard prefix rule)
  if(EXISTS /usr/include/${prefix})
    _lh_guard_folder(${guard} ${prefix} /usr/include/${prefix} "${rule}")
  endif()
endfunction()

# Before `target` compiles, its sources, the headers beside them and the headers of the folders
# after `checks` (a folder may hold headers alone) pass CheckSources.cmake.
function(_lh_check_sources target layer rule checks)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(files)
  set(dirs)
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE ${source})
      set(source ${source_dir}/${source})
    endif()
    list(APPEND files ${source})
    get_filename_component(dir ${source} DIRECTORY)
    list(APPEND dirs ${dir})
  endforeach()
  list(APPEND dirs ${ARGN})
  list(REMOVE_DUPLICATES dirs)
  foreach(dir IN LISTS dirs)
    file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.hpp)
    list(APPEND files ${headers})
  endforeach()
  list(JOIN files "\n" listed)
  file(CONFIGURE OUTPUT ${LH_LAYER_CHECKS}/${target}.files CONTENT "${listed}\n" @ONLY)
  set(stamp ${LH_LAYER_CHECKS}/${target}.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLH_FILES=${LH_LAYER_CHECKS}/${target}.files "-DLH_CHECKS=${checks}"
            "-DLH_LAYER=${rule}" -DLH_STAMP=${stamp} -DLH_ROOT=${PROJECT_SOURCE_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckSources.cmake
    DEPENDS ${files} ${LH_LAYER_CHECKS}/${target}.files ${PROJECT_SOURCE_DIR}/cmake/CheckSources.cmake
    COMMENT "Checking the ${layer} layer's sources of ${target}" VERBATIM)
  add_custom_target(${target}_layer_check DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layer_check)
endfunction()

# lh_layer(<target> engine|backend|persistence|game|registry|demo|program [FOLDERS <dir>...]):
# puts the target in a layer. FOLDERS (under src/) are checked whole, headers and all.
function(lh_layer target layer)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "FOLDERS")
  list(TRANSFORM arg_FOLDERS PREPEND ${PROJECT_SOURCE_DIR}/src/)
  set(guard ${LH_LAYER_GUARDS}/${layer})
  set(backends platform/sdl platform/web)
  set(above registry demo app)
  set(checks relative)
  if(layer STREQUAL "engine")
    set(rule "the engine must not use the game, the program or a backend")
    _lh_guard_src(${guard} "${rule}" ${LH_GAME_DIRS} persistence ${above} ${backends})
    _lh_guard_system(${guard} SDL2 "${rule}")
    _lh_guard_system(${guard} AL "${rule}")
    list(APPEND checks backend)
  elseif(layer STREQUAL "backend")
    set(rule "a backend must not use the game, the program or Box2D")
    _lh_guard_src(${guard} "${rule}" ${LH_GAME_DIRS} persistence ${above})
    _lh_guard_system(${guard} box2d "${rule}")
    list(APPEND checks box2d)
  elseif(layer STREQUAL "persistence")
    set(rule "the save code uses only the engine; the game builds the record it saves")
    _lh_guard_src(${guard} "${rule}" ${LH_GAME_DIRS} ${above} ${backends})
    foreach(prefix SDL2 AL box2d nlohmann)
      _lh_guard_system(${guard} ${prefix} "${rule}")
    endforeach()
    list(APPEND checks backend box2d)
  elseif(layer STREQUAL "game" OR layer STREQUAL "registry" OR layer STREQUAL "demo")
    if(layer STREQUAL "game")
      set(rule "game code uses only the engine (src/platform), the save file and its own headers")
      _lh_guard_src(${guard} "${rule}" ${above} ${backends})
    elseif(layer STREQUAL "registry")
      set(rule "the class registry uses the game and the engine, never a backend or the program")
      _lh_guard_src(${guard} "${rule}" demo app ${backends})
    else()
      set(rule "the demo uses only the engine (src/platform)")
      _lh_guard_src(${guard} "${rule}" ${LH_GAME_DIRS} persistence registry app ${backends})
    endif()
    foreach(prefix SDL2 AL box2d nlohmann)
      _lh_guard_system(${guard} ${prefix} "${rule}")
    endforeach()
    foreach(header sndfile.h sndfile.hh)
      file(CONFIGURE OUTPUT ${guard}/${header} CONTENT "#error \"layering: ${rule} (${header})\"\n" @ONLY)
    endforeach()
    list(APPEND checks backend box2d)
  elseif(layer STREQUAL "program")
    set(rule "the program may use every layer")
  else()
    message(FATAL_ERROR "lh_layer: unknown layer ${layer}")
  endif()
  if(NOT layer STREQUAL "program")
    target_include_directories(${target} BEFORE PRIVATE ${guard})
  endif()
  _lh_check_sources(${target} ${layer} "${rule}" "${checks}" ${arg_FOLDERS})
endfunction()

# lh_no_backend_link(<target>): fails the configure when `target` links SDL or OpenAL, directly or
# through the targets it links, so game code that declares a backend function by hand cannot link.
# Checked once the whole project is configured, so a link added further down counts too.
function(lh_no_backend_link target)
  # A deferred call reads its arguments when it runs: the name goes in written out.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${PROJECT_SOURCE_DIR}\" CALL _lh_no_backend_link_now [[${target}]])")
endfunction()

function(_lh_no_backend_link_now target)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(current MATCHES "^(SDL2|SDL2_image|SDL2_ttf|OpenAL)::" OR current MATCHES "(^|/)lib(SDL2|openal)")
      message(FATAL_ERROR "layering: ${target} links ${current}: the game and the engine link no backend library")
    endif()
    if(TARGET ${current})
      get_target_property(links ${current} LINK_LIBRARIES)
      get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
      foreach(link IN LISTS links interface)
        if(link AND NOT link MATCHES "NOTFOUND$")
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
          list(APPEND queue ${link})
        endif()
      endforeach()
    endif()
  endwhile()
endfunction()
