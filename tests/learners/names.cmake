# Case names: what users see and type.
python_test(learners.names ${CMAKE_CURRENT_SOURCE_DIR}/names_test.py
            --launcher ${LAUNCHER} --build ${CMAKE_BINARY_DIR})
