# The web preset includes this right after project(): once the whole tree has been read
# (so every program is declared), page.cmake builds the page from them. EVAL fixes the
# path now; a deferred call would expand it only when it runs.
cmake_language(EVAL CODE
  "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL include [[${CMAKE_CURRENT_LIST_DIR}/page.cmake]])")
