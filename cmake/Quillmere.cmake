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

# qm_test(<name> SOURCES <files>... DEPS <targets>... [QT] [LABEL <label>])
# One GoogleTest executable registered with CTest. QT tests get a QApplication (offscreen) and
# run with the silent audio output. The AccurateRip database is a closed port on 127.0.0.1
# unless a test serves its own. A LABEL marks every test of the executable (ctest -L <label>),
# and the target <label>-tests builds every executable with that label and what its tests run.
function(qm_test name)
  cmake_parse_arguments(ARG "QT" "LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE qm_qtestmain ${ARG_DEPS})
  else()
    target_link_libraries(${name} PRIVATE qm_gtestmain ${ARG_DEPS})
  endif()
  target_link_libraries(${name} PRIVATE qm_testsupport)
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  if(QUILLMERE_SANITIZE)
    # The libraries' own leaks that LeakSanitizer must not count, for the test and every program
    # it starts, without the count of them on standard error that tests of the output would see.
    list(APPEND properties ENVIRONMENT_MODIFICATION
      "LSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
  endif()
  if(ARG_LABEL)
    list(APPEND properties LABELS ${ARG_LABEL})
    if(NOT TARGET ${ARG_LABEL}-tests)
      add_custom_target(${ARG_LABEL}-tests)
    endif()
    add_dependencies(${ARG_LABEL}-tests ${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    # Each test's main() sets the rest of the test environment (tests/support/testenvironment.h):
    # a list as one property's value would keep only its first entry.
    PROPERTIES ${properties})
endfunction()
