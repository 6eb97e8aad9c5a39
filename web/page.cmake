# The page: every program built to WebAssembly into one folder, beside the page's own
# files, the terminal's and the program list; any static host can serve that folder.
set(PAGE_DIR ${CMAKE_BINARY_DIR}/share/ejercicios/web)
set(XTERM ${CMAKE_CURRENT_LIST_DIR}/node_modules/@xterm)
set(ESBUILD ${CMAKE_CURRENT_LIST_DIR}/node_modules/.bin/esbuild)
set(CODEMIRROR ${CMAKE_CURRENT_LIST_DIR}/node_modules/codemirror)
if(NOT EXISTS ${XTERM}/xterm/lib/xterm.js OR NOT EXISTS ${XTERM}/addon-fit/lib/addon-fit.js
   OR NOT EXISTS ${ESBUILD} OR NOT EXISTS ${CODEMIRROR}/package.json)
  message(FATAL_ERROR "The terminal's or the editor's files are missing: run `npm ci` in ${CMAKE_CURRENT_LIST_DIR}")
endif()

# Each NAME.js defines createProgram (a factory for the page and for Node), reads and
# writes may wait through Asyncify (a write waits while the screen catches up:
# write-wait.js), and the run ends with atexit work done, as on a system. Memory starts
# small and grows when needed: the page keeps a run of every program chosen. Under Node a
# run leaves no handlers on the process (a run worker serves many runs).
set(WRITE_WAIT ${CMAKE_CURRENT_LIST_DIR}/write-wait.js)
set(PAGE_LINK_OPTIONS
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384 -sASYNCIFY_IMPORTS=consolaEntregar
    -sTOTAL_STACK=262144 -sINITIAL_MEMORY=1048576 -sALLOW_MEMORY_GROWTH
    --pre-js ${WRITE_WAIT}
    -sMODULARIZE -sEXPORT_NAME=createProgram
    -sEXIT_RUNTIME -sFILESYSTEM=0 -sENVIRONMENT=web,node
    -sNODEJS_CATCH_EXIT=0 -sNODEJS_CATCH_REJECTION=0)
foreach(program IN LISTS PROGRAMS)
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PAGE_DIR}
                                              LINK_DEPENDS ${WRITE_WAIT})
  target_link_options(${program} PRIVATE ${PAGE_LINK_OPTIONS})
endforeach()
# The launcher's rule for a mistyped name (launcher/parecidos.cpp), which the page asks.
set_target_properties(parecidos PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PAGE_DIR})

# The page's own files; its code and styles, the terminal's among them, are joined into
# one script and one style sheet. host.js is there on its own too, for web/run-node.js.
set(WEB ${CMAKE_CURRENT_LIST_DIR})
set(page_files "")
# Each "FROM|TO" copied to the page's folder as TO, one of the page's files.
macro(copy_into_page)
  foreach(pair IN ITEMS ${ARGN})
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    add_custom_command(OUTPUT ${PAGE_DIR}/${to}
                       COMMAND ${CMAKE_COMMAND} -E copy ${from} ${PAGE_DIR}/${to}
                       DEPENDS ${from} VERBATIM)
    list(APPEND page_files ${PAGE_DIR}/${to})
  endforeach()
endmacro()
copy_into_page(
        "${WEB}/index.html|index.html"
        "${WEB}/manifest.webmanifest|manifest.webmanifest"
        "${WEB}/icon.svg|icon.svg"
        "${WEB}/host.js|host.js"
        "${XTERM}/xterm/LICENSE|xterm/LICENSE"
        "${CODEMIRROR}/LICENSE|codemirror/LICENSE"
        "${CMAKE_BINARY_DIR}/programs.json|programs.json")
# The page's own scripts minified first (the terminal's come so): the fewer bytes before
# the first prompt, the sooner it comes on a slow line. The terminal's code is a script
# of its own, fetched first: it runs while the page's code is still on its way. The parts
# of the page (page/*.js, each adding one entry to PageParts) come in the order they use
# one another, before the teacher's page, which builds on them, and page.js, which puts
# them together.
set(MINIFIED ${CMAKE_BINARY_DIR}/minified)
set(page_parts dom loading fonts terminal list statement names offline updates drafts
               solution-panel controls keyboard)
list(TRANSFORM page_parts PREPEND page/)
list(TRANSFORM page_parts APPEND .js)
set(page_scripts host.js line-discipline.js solution.js report-view.js ${page_parts} teacher.js page.js)
foreach(name IN LISTS page_scripts)
  add_custom_command(OUTPUT ${MINIFIED}/${name}
                     COMMAND ${ESBUILD} ${WEB}/${name} --minify --target=es2020 --log-level=warning
                             --outfile=${MINIFIED}/${name}
                     DEPENDS ${WEB}/${name} ${WEB}/package-lock.json VERBATIM)
endforeach()
list(TRANSFORM page_scripts PREPEND ${MINIFIED}/ OUTPUT_VARIABLE minified_scripts)
foreach(bundle IN ITEMS
        "xterm.js|${XTERM}/xterm/lib/xterm.js;${XTERM}/addon-fit/lib/addon-fit.js"
        "ejercicios.js|${minified_scripts}"
        "ejercicios.css|${XTERM}/xterm/css/xterm.css;${WEB}/style.css;${WEB}/teacher.css")
  string(REPLACE "|" ";" bundle "${bundle}")
  list(POP_FRONT bundle to)
  string(REPLACE ";" "\\;" inputs "${bundle}")
  add_custom_command(OUTPUT ${PAGE_DIR}/${to}
                     COMMAND ${CMAKE_COMMAND} -DOUTPUT=${PAGE_DIR}/${to} -DINPUTS=${inputs}
                             -P ${WEB}/bundle.cmake
                     DEPENDS ${bundle} ${WEB}/bundle.cmake VERBATIM)
  list(APPEND page_files ${PAGE_DIR}/${to})
endforeach()

# Each program's statement, from its page docs/programas/NAME.md (statements.py, through
# the Moodle export's converter, run by the Python the tools run with, which has its
# Markdown library): statements/NAME.html, shown beside the terminal.
set(PYTHON3_PROGRAM ${EJERCICIOS_PYTHON})
set(statement_pages "")
set(statement_files "")
foreach(program IN LISTS PROGRAMS)
  list(APPEND statement_pages ${PROJECT_SOURCE_DIR}/docs/programas/${program}.md)
  list(APPEND statement_files ${PAGE_DIR}/statements/${program}.html)
endforeach()
file(GLOB_RECURSE moodle_export CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/learners/*.py)
add_custom_command(OUTPUT ${statement_files}
                   COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${PROJECT_SOURCE_DIR}
                           ${PYTHON3_PROGRAM} ${WEB}/statements.py ${PAGE_DIR}/statements
                           ${statement_pages}
                   DEPENDS ${statement_pages} ${WEB}/statements.py ${moodle_export} VERBATIM)
list(APPEND page_files ${statement_files})

# The editor of «Mi solución» (CodeMirror), one script loaded when the panel opens.
file(GLOB editor_sources CONFIGURE_DEPENDS ${WEB}/editor/*.js)
add_custom_command(OUTPUT ${PAGE_DIR}/editor.js
                   COMMAND ${ESBUILD} ${WEB}/editor/editor.js --bundle --minify --format=iife
                           --target=es2020 --legal-comments=none --log-level=warning
                           --outfile=${PAGE_DIR}/editor.js
                   DEPENDS ${editor_sources} ${WEB}/package-lock.json VERBATIM)
list(APPEND page_files ${PAGE_DIR}/editor.js)

# The engine that compiles, runs and checks a learner's C on the page (solution.js loads
# it when first asked): its workers, clang's and Pyodide's files as their packages ship
# them, and the learners' package with the cases and the program list, one zip that
# Pyodide unpacks.
set(CLANG_DIR ${WEB}/node_modules/@yowasp/clang/gen)
set(PYODIDE_DIR ${WEB}/node_modules/pyodide)
if(NOT EXISTS ${CLANG_DIR}/bundle.js OR NOT EXISTS ${PYODIDE_DIR}/pyodide.mjs)
  message(FATAL_ERROR "clang's or Pyodide's files are missing: run `npm ci` in ${WEB}")
endif()
set(engine_pairs "")
foreach(name IN ITEMS motor.js run.js compiler.js checker.js checker-module.mjs worker-base.js
                     node-worker.js python.js python-module.mjs python-runs.js)
  list(APPEND engine_pairs "${WEB}/engine/${name}|engine/${name}")
endforeach()
# Each ES module of the page is a .mjs (clang's bundle.js is one) and the page's folder
# says its .js are CommonJS, so that Node reads each as what it is under any folder,
# whatever a package.json above it says (npm init writes one there).
list(APPEND engine_pairs "${CLANG_DIR}/bundle.js|clang/bundle.mjs")
# (llvm.core.wasm is made below with its memory limit; llvm-resources.tar, cut.)
foreach(name IN ITEMS llvm.core2.wasm llvm.core3.wasm llvm.core4.wasm)
  list(APPEND engine_pairs "${CLANG_DIR}/${name}|clang/${name}")
endforeach()
foreach(name IN ITEMS pyodide.mjs pyodide.asm.mjs pyodide.asm.wasm pyodide-lock.json LICENSE)
  if(EXISTS ${PYODIDE_DIR}/${name})
    list(APPEND engine_pairs "${PYODIDE_DIR}/${name}|pyodide/${name}")
  endif()
endforeach()
copy_into_page(${engine_pairs})
# clang's core module with a compile's memory limit, the native one (clang_memory.py).
add_custom_command(OUTPUT ${PAGE_DIR}/clang/llvm.core.wasm
                   COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${PROJECT_SOURCE_DIR}
                           ${PYTHON3_PROGRAM} ${WEB}/engine/clang_memory.py ${CLANG_DIR}/llvm.core.wasm
                           ${PAGE_DIR}/clang/llvm.core.wasm
                   DEPENDS ${CLANG_DIR}/llvm.core.wasm ${WEB}/engine/clang_memory.py
                           ${PROJECT_SOURCE_DIR}/learners/ejecucion/limites.py VERBATIM)
list(APPEND page_files ${PAGE_DIR}/clang/llvm.core.wasm)
list(APPEND engine_pairs "|clang/llvm.core.wasm") # for the offline list below
# clang's resources and Python's standard library, cut to what the engine reads
# (lighten.py): the headers and libraries a C compile and link can read, as clang itself
# lists them (clang_reads.mjs), and the modules the checker imports (python-files.txt).
find_program(NODE_PROGRAM NAMES node nodejs REQUIRED)
set(CLANG_READS ${CMAKE_BINARY_DIR}/engine-clang-reads.txt)
add_custom_command(OUTPUT ${PAGE_DIR}/clang/llvm-resources.tar
                   COMMAND ${NODE_PROGRAM} ${WEB}/engine/clang_reads.mjs ${CLANG_DIR} ${CLANG_READS}
                   COMMAND ${PYTHON3_PROGRAM} ${WEB}/engine/lighten.py tar
                           ${CLANG_DIR}/llvm-resources.tar ${CLANG_READS}
                           ${PAGE_DIR}/clang/llvm-resources.tar
                   DEPENDS ${CLANG_DIR}/llvm-resources.tar ${CLANG_DIR}/bundle.js
                           ${WEB}/engine/clang_reads.mjs ${WEB}/engine/lighten.py VERBATIM)
add_custom_command(OUTPUT ${PAGE_DIR}/pyodide/python_stdlib.zip
                   COMMAND ${PYTHON3_PROGRAM} ${WEB}/engine/lighten.py zip
                           ${PYODIDE_DIR}/python_stdlib.zip ${WEB}/engine/python-files.txt
                           ${PAGE_DIR}/pyodide/python_stdlib.zip
                   DEPENDS ${PYODIDE_DIR}/python_stdlib.zip ${WEB}/engine/python-files.txt
                           ${WEB}/engine/lighten.py VERBATIM)
list(APPEND page_files ${PAGE_DIR}/clang/llvm-resources.tar ${PAGE_DIR}/pyodide/python_stdlib.zip)
list(APPEND engine_pairs "|clang/llvm-resources.tar" "|pyodide/python_stdlib.zip")
file(GLOB_RECURSE learner_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/learners/*.py
     ${CMAKE_SOURCE_DIR}/learners/*.json)
file(GLOB case_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cases/*.cases)
add_custom_command(OUTPUT ${PAGE_DIR}/engine/ejercicios.zip
                   COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}
                           -DPROGRAMS=${CMAKE_BINARY_DIR}/programs.json
                           -DSTAGE=${CMAKE_BINARY_DIR}/engine-zip
                           -DOUTPUT=${PAGE_DIR}/engine/ejercicios.zip -P ${WEB}/engine/zip.cmake
                   DEPENDS ${learner_files} ${case_files} ${CMAKE_BINARY_DIR}/programs.json
                           ${WEB}/engine/zip.cmake VERBATIM)
list(APPEND page_files ${PAGE_DIR}/engine/ejercicios.zip)
# The checker's memory once its package is imported, which a class's checker starts from
# (snapshot.mjs): fetched by the teacher's page alone, and so neither kept with the
# engine's files for offline use nor counted in what the engine loads.
add_custom_command(OUTPUT ${PAGE_DIR}/engine/checker-memory.bin
                   COMMAND ${NODE_PROGRAM} ${WEB}/engine/snapshot.mjs ${PAGE_DIR}
                           ${PAGE_DIR}/engine/checker-memory.bin
                   DEPENDS ${PAGE_DIR}/engine/ejercicios.zip ${PAGE_DIR}/pyodide/python_stdlib.zip
                           ${PAGE_DIR}/engine/checker.js ${PAGE_DIR}/engine/node-worker.js
                           ${PAGE_DIR}/engine/worker-base.js ${PAGE_DIR}/pyodide/pyodide.mjs
                           ${PAGE_DIR}/pyodide/pyodide.asm.mjs ${PAGE_DIR}/pyodide/pyodide.asm.wasm
                           ${WEB}/engine/snapshot.mjs VERBATIM)
list(APPEND page_files ${PAGE_DIR}/engine/checker-memory.bin)
# What the page keeps for offline use once the engine has been loaded: every file of it
# but Node's own.
# engine/sizes.json, written last (finish.cmake), has each file's bytes as it is and
# compressed, for the page to tell what it has received of the files the engine loads
# (all but the licence).
set(offline "\"engine/ejercicios.zip\",\n  \"engine/sizes.json\"")
set(engine_loads engine/ejercicios.zip)
foreach(pair IN LISTS engine_pairs)
  string(REGEX REPLACE "^.*\\|" "" to "${pair}")
  if(NOT to STREQUAL "engine/node-worker.js")
    string(APPEND offline ",\n  \"${to}\"")
    if(NOT to MATCHES "LICENSE$")
      list(APPEND engine_loads ${to})
    endif()
  endif()
endforeach()
file(CONFIGURE OUTPUT ${PAGE_DIR}/engine/files.json CONTENT "[\n  ${offline}\n]\n")
file(CONFIGURE OUTPUT ${PAGE_DIR}/package.json CONTENT "{ \"type\": \"commonjs\" }\n")
string(REPLACE ";" "," engine_loads "${engine_loads}")

# Last, once every program and file is there: the service worker and the compressed
# copies.
find_program(GZIP_PROGRAM gzip REQUIRED)
find_program(BROTLI_PROGRAM brotli)
if(NOT BROTLI_PROGRAM)
  message(STATUS "brotli not found: the page gets gzip copies only")
  set(BROTLI_PROGRAM "")
endif()
add_custom_command(OUTPUT ${PAGE_DIR}/sw.js
                   COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${PAGE_DIR}
                           -DSERVICE_WORKER=${WEB}/sw.js -DGZIP=${GZIP_PROGRAM}
                           -DBROTLI=${BROTLI_PROGRAM} -DENGINE_LOADS=${engine_loads}
                           -P ${WEB}/finish.cmake
                   DEPENDS ${page_files} ${PROGRAMS} parecidos ${WEB}/sw.js ${WEB}/finish.cmake
                   VERBATIM)
add_custom_target(page ALL DEPENDS ${page_files} ${PAGE_DIR}/sw.js)

# The launcher starts programs on a system; it has no place in a page.
if(TARGET ejercicios)
  set_target_properties(ejercicios PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
