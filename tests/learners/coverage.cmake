# The random dialogues reach what the cases reach: every program built again with gcov's
# counters (its own copy of the console, so that each program's counts are its own), with
# the flags of the build itself plus --coverage, and at -O0 so that each source line keeps
# its own code and its own count. Only with GCC and a gcov that reads its files.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  return()
endif()
string(REGEX MATCH "^[0-9]+" _gcc_major ${CMAKE_CXX_COMPILER_VERSION})
find_program(GCOV NAMES gcov-${_gcc_major} gcov)
if(NOT GCOV)
  return()
endif()

get_target_property(_console_sources console SOURCES)
get_target_property(_console_dir console SOURCE_DIR)
list(TRANSFORM _console_sources PREPEND ${_console_dir}/)
foreach(name ${PROGRAMS})
  get_target_property(_sources ${name} SOURCES)
  add_executable(coverage_${name} ${_sources} ${_console_sources})
  target_include_directories(coverage_${name} PRIVATE
                             $<TARGET_PROPERTY:console,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_options(coverage_${name} PRIVATE --coverage -O0)
  target_link_options(coverage_${name} PRIVATE --coverage)
  set_target_properties(coverage_${name} PROPERTIES OUTPUT_NAME ${name}
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/coverage)
  python_test(learners.coverage.${name} ${CMAKE_CURRENT_SOURCE_DIR}/coverage_test.py
              --programa $<TARGET_FILE:coverage_${name}> --gcov ${GCOV}
              --casos ${PROJECT_SOURCE_DIR}/cases/${name}.cases --fuentes ${PROJECT_SOURCE_DIR}/src
              --objetos "$<TARGET_OBJECTS:coverage_${name}>")
endforeach()
