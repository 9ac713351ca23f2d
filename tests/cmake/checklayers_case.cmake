# One case of the layer check: a tree of one file with one include, checked (with the folder list
# CASE_FOLDERS when given); the outcome must be EXPECT, and a refusal must name CASE_NAMED.
cmake_minimum_required(VERSION 3.22)
file(REMOVE_RECURSE "${WORK}")
if(CASE_INCLUDE MATCHES "^q:(.*)$")
  set(line "#include \"${CMAKE_MATCH_1}\"")
elseif(CASE_INCLUDE MATCHES "^a:(.*)$")
  set(line "#include <${CMAKE_MATCH_1}>")
else()
  message(FATAL_ERROR "bad include ${CASE_INCLUDE}")
endif()
file(WRITE "${WORK}/${CASE_FILE}" "#pragma once\n\n${line}\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK} -DQT_WIDGETS_DIR=${QT_WIDGETS_DIR} -DFOLDERS=${CASE_FOLDERS}
                        -P "${CHECK}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(EXPECT STREQUAL "pass" AND NOT result EQUAL 0)
  message(FATAL_ERROR "${CASE_FILE} with ${line} was refused:\n${output}")
elseif(EXPECT STREQUAL "fail" AND result EQUAL 0)
  message(FATAL_ERROR "${CASE_FILE} with ${line} was accepted")
elseif(EXPECT STREQUAL "fail" AND NOT output MATCHES "${CASE_NAMED}")
  message(FATAL_ERROR "the refusal does not name ${CASE_NAMED}:\n${output}")
endif()
