# Run at build time (cmake -P), before a layer's target compiles: checks its sources and headers
# for what an include path cannot stop.
#
#   -DLH_FILES=<file>   a file listing the sources and headers to check, one a line
#   -DLH_CHECKS=<list>  relative: no include by a relative path ("../"), which finds a header
#                                 beside the including file before any include path is searched
#                       backend: no SDL, SDL_image, SDL_ttf or OpenAL call or declaration
#                       box2d: no Box2D name
#   -DLH_LAYER=<text>   the layer's rule, for the message
#   -DLH_STAMP=<file>   written when every file passes
#   -DLH_ROOT=<dir>     file names in messages are given relative to it

cmake_minimum_required(VERSION 3.25)

set(patterns)
set(reasons)
if("relative" IN_LIST LH_CHECKS)
  list(APPEND patterns "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
  list(APPEND reasons "includes by a relative path (name every header from src/, as \"folder/Header.h\": the layer's include path decides what it may use)")
endif()
if("backend" IN_LIST LH_CHECKS)
  list(APPEND patterns "(^|[^A-Za-z0-9_])(SDL|IMG|TTF|Mix)_[A-Za-z0-9_]+[ \t]*\\(|(^|[^A-Za-z0-9_.>:])alc?[A-Z][A-Za-z0-9]*[ \t]*\\(")
  list(APPEND reasons "names an SDL or OpenAL function, which belong to the desktop backend (src/platform/sdl)")
endif()
if("box2d" IN_LIST LH_CHECKS)
  list(APPEND patterns "(^|[^A-Za-z0-9_])b2[A-Z][A-Za-z0-9_]*")
  list(APPEND reasons "names a Box2D type or function, which stay inside the engine (src/platform/Physics2D)")
endif()

file(STRINGS ${LH_FILES} files)
set(problems)
foreach(source IN LISTS files)
  if(NOT EXISTS ${source})
    continue()
  endif()
  set(index 0)
  foreach(pattern IN LISTS patterns)
    list(GET reasons ${index} reason)
    math(EXPR index "${index} + 1")
    # One quick pass; the line numbers only for a file that has a match.
    file(STRINGS ${source} hits REGEX "${pattern}")
    if(NOT hits)
      continue()
    endif()
    # Split into lines by hand: a CMake list would also split at semicolons and join across brackets.
    file(READ ${source} content)
    string(REPLACE ";" "<semicolon>" content "${content}")
    string(REPLACE "[" "<open>" content "${content}")
    string(REPLACE "]" "<close>" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(line MATCHES "${pattern}")
        file(RELATIVE_PATH shown ${LH_ROOT} ${source})
        string(STRIP "${line}" line)
        list(APPEND problems "layering: ${LH_LAYER}: ${shown}:${number} ${reason}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n" text)
  string(REPLACE "<semicolon>" ";" text "${text}")
  string(REPLACE "<open>" "[" text "${text}")
  string(REPLACE "<close>" "]" text "${text}")
  message(FATAL_ERROR "${text}")
endif()
file(TOUCH ${LH_STAMP})
