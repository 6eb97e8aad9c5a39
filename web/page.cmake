# The page: every program built to WebAssembly into one folder, beside the page's own
# files, the terminal's and the program list; any static host can serve that folder.
set(PAGE_DIR ${CMAKE_BINARY_DIR}/share/ejercicios/web)
set(XTERM ${CMAKE_CURRENT_LIST_DIR}/node_modules/@xterm)
if(NOT EXISTS ${XTERM}/xterm/lib/xterm.js OR NOT EXISTS ${XTERM}/addon-fit/lib/addon-fit.js)
  message(FATAL_ERROR "The terminal's files are missing: run `npm ci` in ${CMAKE_CURRENT_LIST_DIR}")
endif()

# Each NAME.js defines createProgram (a factory for the page and for Node), reads wait
# through Asyncify, and the run ends with atexit work done, as on a system.
set(PAGE_LINK_OPTIONS
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384
    -sMODULARIZE -sEXPORT_NAME=createProgram
    -sEXIT_RUNTIME -sFILESYSTEM=0 -sENVIRONMENT=web,node)
foreach(program IN LISTS PROGRAMS)
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PAGE_DIR})
  target_link_options(${program} PRIVATE ${PAGE_LINK_OPTIONS})
endforeach()

set(page_files "")
foreach(pair IN ITEMS
        "${CMAKE_CURRENT_LIST_DIR}/index.html|index.html"
        "${CMAKE_CURRENT_LIST_DIR}/style.css|style.css"
        "${CMAKE_CURRENT_LIST_DIR}/page.js|page.js"
        "${CMAKE_CURRENT_LIST_DIR}/host.js|host.js"
        "${CMAKE_CURRENT_LIST_DIR}/line-discipline.js|line-discipline.js"
        "${XTERM}/xterm/lib/xterm.js|xterm/xterm.js"
        "${XTERM}/xterm/css/xterm.css|xterm/xterm.css"
        "${XTERM}/addon-fit/lib/addon-fit.js|xterm/addon-fit.js"
        "${XTERM}/xterm/LICENSE|xterm/LICENSE"
        "${CMAKE_BINARY_DIR}/programs.json|programs.json")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(OUTPUT ${PAGE_DIR}/${to}
                     COMMAND ${CMAKE_COMMAND} -E copy ${from} ${PAGE_DIR}/${to}
                     DEPENDS ${from} VERBATIM)
  list(APPEND page_files ${PAGE_DIR}/${to})
endforeach()
add_custom_target(page ALL DEPENDS ${page_files})

# The launcher starts programs on a system; it has no place in a page.
if(TARGET ejercicios)
  set_target_properties(ejercicios PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
