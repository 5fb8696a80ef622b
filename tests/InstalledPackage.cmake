# Installs the built tree into a scratch prefix, then configures, builds and runs a tiny host project outside
# the tree that finds the package, links Quorvel_Zunta::Quorvel_Zunta and includes <Quorvel_Zunta.h>.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix
                RESULT_VARIABLE rc)
if(rc)
    message(FATAL_ERROR "install failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/host -B ${WORK_DIR}/build -G Ninja
                        -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix
                RESULT_VARIABLE rc)
if(rc)
    message(FATAL_ERROR "configuring the host project failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build RESULT_VARIABLE rc)
if(rc)
    message(FATAL_ERROR "building the host project failed")
endif()
execute_process(COMMAND ${WORK_DIR}/build/host RESULT_VARIABLE rc OUTPUT_VARIABLE out)
message("${out}")
if(rc OR NOT out MATCHES "host: 3 packets")
    message(FATAL_ERROR "the host program failed")
endif()
if(DEFINED ENV{DISPLAY} AND NOT out MATCHES "host: window made")
    message(FATAL_ERROR "the installed class library made no window")
endif()
