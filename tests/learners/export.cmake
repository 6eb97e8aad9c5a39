# The exports to Moodle: VPL cases files and CodeRunner questions.
# Only the exit status is wrong: the output is right, so only a check of both catches it.
faulty(cmdline_status cmdline [[return 1;]] [[return 0;]])
python_test(learners.export ${CMAKE_CURRENT_SOURCE_DIR}/export_test.py
            --launcher ${LAUNCHER} --build ${CMAKE_BINARY_DIR}
            --learners ${CMAKE_CURRENT_BINARY_DIR} --source ${PROJECT_SOURCE_DIR})
