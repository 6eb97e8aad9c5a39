# The last step of the page's build: the service worker gets the build's version (a hash
# of every file it may cache), then every file gets its compressed copies beside it
# (NAME.gz always, NAME.br when brotli is there) for a server to send as they are.
# Then engine/sizes.json: the bytes of each file the engine loads (ENGINE_LOADS, comma
# separated), as it is and in each compressed copy, for the page's progress.
#   cmake -DPAGE_DIR=DIR -DSERVICE_WORKER=sw.js -DGZIP=... [-DBROTLI=...] [-DENGINE_LOADS=...]
#         -P finish.cmake
file(GLOB files LIST_DIRECTORIES false RELATIVE ${PAGE_DIR}
     ${PAGE_DIR}/*.html ${PAGE_DIR}/*.css ${PAGE_DIR}/*.js ${PAGE_DIR}/*.json
     ${PAGE_DIR}/*.wasm ${PAGE_DIR}/*.svg ${PAGE_DIR}/*.webmanifest
     ${PAGE_DIR}/statements/*.html ${PAGE_DIR}/engine/* ${PAGE_DIR}/clang/* ${PAGE_DIR}/pyodide/*)
list(FILTER files EXCLUDE REGEX "\\.(gz|br)$")
list(REMOVE_ITEM files sw.js engine/sizes.json) # sizes.json follows from the others
list(SORT files)
set(hashes "")
foreach(file IN LISTS files)
  file(SHA256 ${PAGE_DIR}/${file} hash)
  string(APPEND hashes "${file} ${hash}\n")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 VERSION)
configure_file(${SERVICE_WORKER} ${PAGE_DIR}/sw.js @ONLY)

foreach(file IN LISTS files ITEMS sw.js)
  set(path ${PAGE_DIR}/${file})
  if(NOT EXISTS ${path}.gz OR ${path} IS_NEWER_THAN ${path}.gz)
    execute_process(COMMAND ${GZIP} -9 -n -k -f ${path} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  if(BROTLI AND (NOT EXISTS ${path}.br OR ${path} IS_NEWER_THAN ${path}.br))
    # Every file at brotli's best but the compiler's 74 MB, at the quality below it: a
    # minute, not two, for 3 % more.
    file(SIZE ${path} size)
    set(quality 11)
    if(size GREATER 33554432)
      set(quality 10)
    endif()
    execute_process(COMMAND ${BROTLI} -q ${quality} -k -f ${path} COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

if(ENGINE_LOADS)
  string(REPLACE "," ";" loads "${ENGINE_LOADS}")
  set(sizes "")
  foreach(file IN LISTS loads)
    set(path ${PAGE_DIR}/${file})
    file(SIZE ${path} raw)
    file(SIZE ${path}.gz gz)
    set(br ${raw})
    if(EXISTS ${path}.br)
      file(SIZE ${path}.br br)
    endif()
    if(sizes)
      string(APPEND sizes ",\n")
    endif()
    string(APPEND sizes "  \"${file}\": {\"\": ${raw}, \"gzip\": ${gz}, \"br\": ${br}}")
  endforeach()
  set(path ${PAGE_DIR}/engine/sizes.json)
  file(WRITE ${path} "{\n${sizes}\n}\n")
  execute_process(COMMAND ${GZIP} -9 -n -k -f ${path} COMMAND_ERROR_IS_FATAL ANY)
  if(BROTLI)
    execute_process(COMMAND ${BROTLI} -q 11 -k -f ${path} COMMAND_ERROR_IS_FATAL ANY)
  endif()
endif()
