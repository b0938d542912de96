# qv_add_module(<name> SOURCES ... PUBLIC_LIBS ... PRIVATE_LIBS ...)
# One library target per folder of src/, named qv_<name>, so the layering is enforced by the linker.
function(qv_add_module name)
  cmake_parse_arguments(M "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(qv_${name} STATIC ${M_SOURCES})
  target_include_directories(qv_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(qv_${name} PUBLIC ${M_PUBLIC_LIBS} PRIVATE ${M_PRIVATE_LIBS})
endfunction()

# qv_add_test(<name> SOURCES ... LIBS ... LABELS ... [SERVER])
# Registers one Qt Test executable with CTest. GUI tests run offscreen.
# SERVER registers the same executable a second time as <name>_server, labelled `server`,
# pointed at the loopback Firebird server that the fb_server fixture starts and stops.
function(qv_add_test name)
  cmake_parse_arguments(T "SERVER" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} qv_testsupport Qt6::Test)
  set(env "QT_QPA_PLATFORM=offscreen;QV_SOURCE_DIR=${CMAKE_SOURCE_DIR};QV_TEST_FB_SERVER=")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${env}" TIMEOUT 600)
  if(T_SERVER)
    add_test(NAME ${name}_server COMMAND ${name})
    set_tests_properties(${name}_server PROPERTIES
      LABELS "server"
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QV_SOURCE_DIR=${CMAKE_SOURCE_DIR};QV_TEST_FB_SERVER=127.0.0.1/${QV_FB_SERVER_PORT}"
      FIXTURES_REQUIRED fb_server
      TIMEOUT 900)
  endif()
endfunction()
