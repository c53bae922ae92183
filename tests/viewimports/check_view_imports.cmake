# Builds the fixture module twice (cmake -P): with its three views the build must fail
# and name both views that import what they may not, the first and the second of the
# module's files; with the clean view alone it must succeed.
#   -DSOURCE_DIR=<checkout> -DWORK_DIR=<scratch folder> -DGENERATOR=<generator>
cmake_minimum_required(VERSION 3.25)
set(_fixture ${CMAKE_CURRENT_LIST_DIR}/fixture)

function(build_fixture name only_clean result_var output_var)
    set(_build ${WORK_DIR}/${name})
    file(REMOVE_RECURSE ${_build})
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${_fixture} -B ${_build} -G ${GENERATOR}
                            -DTESSARO_SOURCE_DIR=${SOURCE_DIR} -DONLY_CLEAN=${only_clean}
                    RESULT_VARIABLE _configured OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
    if(NOT _configured EQUAL 0)
        message(FATAL_ERROR "The fixture did not configure:\n${_out}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${_build}
                    RESULT_VARIABLE _built OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
    set(${result_var} ${_built} PARENT_SCOPE)
    set(${output_var} "${_out}" PARENT_SCOPE)
endfunction()

build_fixture(forbidden OFF _result _output)
if(_result EQUAL 0)
    message(FATAL_ERROR "A module whose views import a feature and a folder was built:\n${_output}")
endif()
foreach(_expected "ImportsAFeature.qml: import Tessaro.Run" "ImportsAFolder.qml: import \"../effects\"")
    string(FIND "${_output}" "${_expected}" _at)
    if(_at EQUAL -1)
        message(FATAL_ERROR "The failed build does not name \"${_expected}\":\n${_output}")
    endif()
endforeach()

build_fixture(clean ON _result _output)
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "A module whose view imports only what it may was refused:\n${_output}")
endif()
message(STATUS "The import check refuses both faulty views and passes the clean one")
