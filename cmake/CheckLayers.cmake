# Fails when a source includes a layer above its own (house-style.md draws the layers):
#   cmake -DSOURCE_DIR=<tree> -DQT_WIDGETS_DIR=<folder of Qt's QtWidgets headers>
#         [-DFOLDERS=<folder,folder,...>] [-DSTAMP=<file written on success>] -P CheckLayers.cmake
# Includes are read as they are written, with their path from the top of the tree. FOLDERS, the folders
# the build adds, must each exist and have a rank.

cmake_minimum_required(VERSION 3.22)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: SOURCE_DIR is not set")
endif()

# Every folder with its rank, lowest first: a file may include its own folder and folders of a lower
# rank. The ranks go by layer (tens) and give every folder of a layer its own place, so that two
# folders never include each other; presets/ and looks/ are siblings of one rank that never include
# each other. The platform's layers rank among themselves (2.<n>); engines/ and faceengine/ form the
# lowest layer, over the cascade evaluator (cascade/) that both search with; below all, the worker places
# (workers/) that the engines' and the platform's parallel runs share.
set(vtl_ranked_folders
  "workers:8" "cascade:9" "engines:10" "faceengine:11"
  "platform/base:20" "platform/params:21" "platform/colour:22" "platform/io:23" "platform/raw:24"
  "platform/looks:25" "platform/engine:26" "platform/pipeline:27" "platform:28" "platform/tools:29"
  "environment:30" "usage:31" "singleinstance:32"
  "model:40"
  "presets:50" "looks:50"
  "document:60"
  "widgets:70"
  "resources:75"
  "views:80" "save:81" "browsers/presets:82" "browsers/looks:83" "panels:84"
  "app/raweditor:90" "app/mainwindow:91" "hostedition:92" "app/program:93" "app/facetool:94")

# The rank of a path (of its longest ranked folder), empty for a path outside every ranked folder.
function(vtl_layer_rank path out)
  set(rank "")
  set(best -1)
  foreach(entry IN LISTS vtl_ranked_folders)
    string(REPLACE ":" ";" pair "${entry}")
    list(GET pair 0 folder)
    list(GET pair 1 folder_rank)
    string(LENGTH "${folder}" length)
    if(path MATCHES "^${folder}/" AND length GREATER best)
      set(rank ${folder_rank})
      set(best ${length})
    endif()
  endforeach()
  set(${out} "${rank}" PARENT_SCOPE)
endfunction()

set(problems "")

# The folders the build adds: every one exists and is ranked, so that a folder in the list is never
# skipped and never escapes the check.
if(FOLDERS)
  string(REPLACE "," ";" folders "${FOLDERS}")
  foreach(folder IN LISTS folders)
    vtl_layer_rank("${folder}/x" rank)
    if(NOT IS_DIRECTORY "${SOURCE_DIR}/${folder}")
      string(APPEND problems "  ${folder}: a folder of the layer list that does not exist\n")
    elseif(rank STREQUAL "")
      string(APPEND problems "  ${folder}: a folder of the layer list without a rank\n")
    endif()
  endforeach()
endif()

# The headers of Qt's widget module, which the layers below the widgets must not include.
if(NOT IS_DIRECTORY "${QT_WIDGETS_DIR}")
  message(FATAL_ERROR "CheckLayers: QT_WIDGETS_DIR is not the folder of Qt's widget headers")
endif()
file(GLOB widget_headers RELATIVE "${QT_WIDGETS_DIR}" "${QT_WIDGETS_DIR}/Q*")
# Classes of the widget module that make no widget: the application object of the one-instance layer and
# the undo stack of the document.
set(singleinstance_widget_classes QApplication)
set(document_widget_classes QUndoCommand QUndoStack)

# What the platform may include of the face engine: the engine's entry and the modules' interfaces the
# adapter layer (platform/engine/) meets them through.
set(platform_face_headers
  faceengine/engine/faceengine.h faceengine/kit/beautyimage.h faceengine/eyecascade/eyecascade.h
  faceengine/detector/eyelocation.h)

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.hpp" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.c")
foreach(source IN LISTS sources)
  if(source MATCHES "^(build|tests|bench)[^/]*/")
    continue()
  endif()
  vtl_layer_rank("${source}" rank)
  if(rank STREQUAL "")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
      continue()
    endif()
    set(quote "${CMAKE_MATCH_1}")
    set(included "${CMAKE_MATCH_2}")
    set(why "")
    if(quote STREQUAL "\"")
      vtl_layer_rank("${included}" target)
      if(NOT target STREQUAL "")
        if(target GREATER rank)
          set(why "a layer above it")
        elseif(target EQUAL 8)
          # The worker places lie below every layer that runs workers.
        elseif(target EQUAL 9 AND rank LESS 20)
          # The cascade evaluator lies below the engines and the face engine.
        elseif(target EQUAL 9)
          set(why "the engines' cascade evaluator")
        elseif(rank LESS 20 AND NOT included MATCHES "^engines/")
          # The engines know nothing of their caller; the face engine sees only the engines' C edge.
          if(NOT (rank EQUAL 11 AND included MATCHES "^faceengine/"))
            set(why "outside engines/")
          elseif(included MATCHES "^faceengine/engine/" AND NOT source MATCHES "^faceengine/engine/")
            # The face engine sits above its modules; they meet it through faceengine/module/.
            set(why "the face engine above it")
          elseif(source MATCHES "^faceengine/(module|kit)/" AND NOT included MATCHES "^faceengine/(module|kit)/")
            # The module interface and the kit lie below every face module.
            set(why "a face module above it")
          endif()
        elseif(rank EQUAL 10 AND included MATCHES "^faceengine/")
          set(why "outside engines/")
        elseif(rank EQUAL 11 AND included MATCHES "^engines/" AND NOT included MATCHES "^engines/api/")
          set(why "an engine other than its C edge")
        elseif(rank GREATER_EQUAL 20 AND rank LESS 30 AND included MATCHES "^engines/" AND NOT included MATCHES "^engines/api/")
          set(why "an engine library past the engines' C edge")
        elseif(rank GREATER_EQUAL 20 AND rank LESS 30 AND included MATCHES "^faceengine/")
          if(NOT source MATCHES "^platform/engine/" OR NOT included IN_LIST platform_face_headers)
            set(why "the face engine past its module interface")
          endif()
        elseif(rank EQUAL 50 AND included MATCHES "^(presets|looks)/")
          string(REGEX MATCH "^[a-z]+" own "${source}")
          string(REGEX MATCH "^[a-z]+" other "${included}")
          if(NOT own STREQUAL other)
            set(why "its sibling ${other}/")
          endif()
        elseif(source MATCHES "^app/program/" AND included MATCHES "^hostedition/")
          # The two programs share the main window and never reach into each other.
          set(why "the other program")
        endif()
      endif()
      if(included STREQUAL "platform/colour/lcmsprofiles.h" AND NOT source MATCHES "^platform/colour/")
        set(why "the colour layer's own LittleCMS header")
      endif()
    else()
      if(rank LESS 30 AND included MATCHES "^Q[A-Za-z]*$|^Qt[A-Za-z]*/")
        set(why "Qt below the model")
      elseif(rank LESS 70 AND (included MATCHES "^QtWidgets/" OR included IN_LIST widget_headers))
        string(REGEX REPLACE "^QtWidgets/" "" class "${included}")
        string(REGEX MATCH "^[a-z]+" own "${source}")
        if(NOT class IN_LIST ${own}_widget_classes)
          set(why "Qt's widget module below the widgets")
        endif()
      elseif(included MATCHES "^lcms2" AND NOT source MATCHES "^platform/colour/.*\\.cpp$|^platform/colour/lcmsprofiles\\.h$")
        if(source MATCHES "^platform/")
          set(why "LittleCMS outside the colour layer's sources")
        endif()
      endif()
    endif()
    if(NOT why STREQUAL "")
      string(APPEND problems "  ${source} includes ${included}: ${why}\n")
    endif()
  endforeach()
endforeach()

if(NOT problems STREQUAL "")
  message(FATAL_ERROR "These folders and includes break the layers:\n${problems}")
endif()
if(STAMP)
  file(WRITE "${STAMP}" "layers checked\n")
endif()
