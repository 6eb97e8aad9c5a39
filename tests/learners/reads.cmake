# Dialogues shown as they happened: every case's typed lines where its program waited.
python_test(learners.reads ${CMAKE_CURRENT_SOURCE_DIR}/reads_test.py --build ${CMAKE_BINARY_DIR})
