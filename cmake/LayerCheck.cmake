# Fails when a source under src/ includes a header from a folder that its own folder does not
# stand on: host -> text -> filelist -> logscan, bulk -> app, and bulk -> top -> app. Run by the
# build (src/CMakeLists.txt) before any library, with SOURCE_DIR (src/) and STAMP, the file it
# touches once every include is in order.

cmake_minimum_required(VERSION 3.25)

# Each folder and the folders right below it; a folder stands on those and on all below them.
# A new folder under src/ gets its line here, or the check stops at its first source.
set(layers host text filelist logscan bulk top app)
set(below_host "")
set(below_text host)
set(below_filelist text)
set(below_logscan filelist)
set(below_bulk filelist)
set(below_top bulk)
set(below_app logscan bulk top)

function(folders_seen_by folder out)
  set(seen ${folder})
  set(todo ${below_${folder}})
  while(todo)
    list(POP_FRONT todo next)
    if(NOT next IN_LIST seen)
      list(APPEND seen ${next})
      list(APPEND todo ${below_${next}})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(faults "")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" folder "${source}")
  if(NOT source MATCHES "/" OR NOT folder IN_LIST layers)
    string(APPEND faults "\n  src/${source}: not in a layer (cmake/LayerCheck.cmake)")
    continue()
  endif()
  folders_seen_by(${folder} seen)
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
      continue()
    endif()
    set(header ${CMAKE_MATCH_1})
    # The way up by a relative path goes round the check: never taken.
    if(header MATCHES "(^|/)\\.\\.(/|$)")
      string(APPEND faults "\n  src/${source}: includes ${header}, a relative path upward")
    elseif(header MATCHES "^([^/]+)/" AND CMAKE_MATCH_1 IN_LIST layers
           AND NOT CMAKE_MATCH_1 IN_LIST seen)
      string(APPEND faults
             "\n  src/${source}: includes ${header}, which ${folder} does not stand on")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "An include runs against the layers:${faults}")
endif()
file(TOUCH ${STAMP})
