# The learners' package, the program list and the cases as the page's Pyodide finds
# them: one zip laid out as an installation's share/ejercicios.
file(REMOVE_RECURSE ${STAGE})
set(share ${STAGE}/share/ejercicios)
file(COPY ${SOURCE}/learners DESTINATION ${share} FILES_MATCHING PATTERN "*.py" PATTERN "*.json"
     PATTERN "__pycache__" EXCLUDE)
file(COPY ${SOURCE}/cases DESTINATION ${share} FILES_MATCHING PATTERN "*.cases")
file(COPY ${PROGRAMS} DESTINATION ${share})
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT} --format=zip share
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not make ${OUTPUT}")
endif()
