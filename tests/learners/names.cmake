# Case names: what users see and type.
add_test(NAME learners.names
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/names_test.py
                 --launcher ${LAUNCHER} --build ${CMAKE_BINARY_DIR})
