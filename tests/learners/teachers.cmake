# Teachers: a class in one command, grade sheets, exercises of their own.
python_test(learners.teachers ${CMAKE_CURRENT_SOURCE_DIR}/teachers_test.py
            --launcher ${LAUNCHER} --build ${CMAKE_BINARY_DIR}
            --learners ${CMAKE_CURRENT_BINARY_DIR} --source ${PROJECT_SOURCE_DIR})
