# qm_subsystem(<target> [DEPS <targets>...])
# A static library of the .cpp files in the current folder (not in sub-folders), public headers
# beside them.
function(qm_subsystem target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# qm_test(<name> SOURCES <files>... DEPS <targets>... [QT])
# One GoogleTest executable registered with CTest. QT tests get a QApplication (offscreen) and
# run with the silent audio output. The AccurateRip database is a closed port on 127.0.0.1
# unless a test serves its own.
function(qm_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE qm_qtestmain ${ARG_DEPS})
  else()
    target_link_libraries(${name} PRIVATE qm_gtestmain ${ARG_DEPS})
  endif()
  target_link_libraries(${name} PRIVATE qm_testsupport)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    # Each test's main() sets the rest of the test environment (tests/support/testenvironment.h):
    # a list here would keep only its first entry.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT 300)
endfunction()
