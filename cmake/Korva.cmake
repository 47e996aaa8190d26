# Project helpers. Each library takes every source of its folders, so that a new class is a
# new file and nothing else; CONFIGURE_DEPENDS makes a new file trigger a re-configure.

# korva_library(NAME DIRS dir... [EXCLUDE file...] [EXTRA file...] LIBS lib...)
function(korva_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;EXTRA;LIBS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  foreach(skip IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/${skip})
  endforeach()
  foreach(extra IN LISTS ARG_EXTRA)
    list(APPEND sources ${PROJECT_SOURCE_DIR}/${extra})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# korva_tests(DIR LIBS lib...): one GoogleTest program per *Test.cpp file in DIR, every case
# registered with CTest. Tests run headless, with HOME and KORVA_HOME pointing into the build
# tree so that no test can reach the user's real settings.
#
# SERIAL names test programs whose cases must not run at the same time as each other, because
# they share a resource of the whole machine (POSIX shared-memory names of this user).
function(korva_tests dir)
  cmake_parse_arguments(ARG "" "" "LIBS;SERIAL" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*Test.cpp)
  set(test_home ${CMAKE_BINARY_DIR}/test-home)
  file(MAKE_DIRECTORY ${test_home})
  foreach(file IN LISTS tests)
    get_filename_component(exe ${file} NAME_WE)
    add_executable(${exe} ${file})
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} korva_test_support GTest::gtest GTest::gmock)
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60)
    # The environment is set by a script that CTest runs after the discovered tests are added:
    # passed through gtest_discover_tests' PROPERTIES, a list value is split at its semicolons
    # and every variable but the first is lost.
    set(environment "QT_QPA_PLATFORM=offscreen;HOME=${test_home};XDG_DATA_HOME=${test_home}/.local/share;KORVA_HOME=${test_home}/korva;KORVA_PROGRAM_DIR=${KORVA_PROGRAM_DIR};ASAN_OPTIONS=allocator_may_return_null=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
    set(lock "")
    if(exe IN_LIST ARG_SERIAL)
      set(lock " RESOURCE_LOCK ${exe}")
    endif()
    set(environment_script ${CMAKE_CURRENT_BINARY_DIR}/${exe}_environment.cmake)
    file(WRITE ${environment_script}
      "if(${exe}_TESTS)\n  set_tests_properties(\${${exe}_TESTS} PROPERTIES ENVIRONMENT \"${environment}\"${lock})\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${environment_script})
  endforeach()
endfunction()

# korva_benchmarks(): one Google Benchmark program per *.cpp file in bench/.
function(korva_benchmarks)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(file IN LISTS benches)
    get_filename_component(exe ${file} NAME_WE)
    add_executable(${exe} ${file})
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  endforeach()
endfunction()
