# Runs LayerCheck.cmake on a small tree of its own and fails unless it refuses a product
# class that includes automation, and passes the same tree when only app does:
#   cmake -DCHECK=<LayerCheck.cmake> -DWORK=<scratch folder> "-DLAYERS=<the table>" -P LayerCheckTest.cmake

cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/src/automation/Steps.h "#pragma once\n#include \"browser/Grid.h\"\n")
file(WRITE ${WORK}/src/app/main.cpp "#include \"automation/Steps.h\"\n")
file(WRITE ${WORK}/src/browser/Grid.h "#pragma once\n")

function(check expect_pass)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} "-DLAYERS=${LAYERS}" -P ${CHECK}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect_pass AND NOT status EQUAL 0)
    message(FATAL_ERROR "a tree whose includes keep to the layers was refused:\n${out}")
  elseif(NOT expect_pass AND (status EQUAL 0 OR NOT out MATCHES "src/browser/Grid.cpp: #include \"automation/Steps.h\" reaches automation"))
    message(FATAL_ERROR "a browser file that includes automation was not refused:\n${out}")
  endif()
endfunction()

check(TRUE)
file(WRITE ${WORK}/src/browser/Grid.cpp "#include \"browser/Grid.h\"\n#include \"automation/Steps.h\"\n")
check(FALSE)
file(REMOVE_RECURSE ${WORK})
message(STATUS "the layer check refuses a product class that includes automation")
