# Submissions given as sources: compiled (or interpreted) by the checker.
python_test(learners.sources ${CMAKE_CURRENT_SOURCE_DIR}/sources_test.py
            --launcher ${LAUNCHER} --build ${CMAKE_BINARY_DIR}
            --learners ${CMAKE_CURRENT_BINARY_DIR} --source ${PROJECT_SOURCE_DIR})
# What it checks in its own process finds the sandbox's helper in this build, as the
# launcher's tools do.
set_property(TEST learners.sources APPEND PROPERTY ENVIRONMENT "EJERCICIOS_RAIZ=${CMAKE_BINARY_DIR}")
