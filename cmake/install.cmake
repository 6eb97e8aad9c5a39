# The installed tree, and the build tree laid out the same way:
#   bin/ejercicios                      the launcher
#   libexec/ejercicios/NAME             the programs, out of PATH
#   libexec/ejercicios-aislado/vigia    the checker's helper around each run
#   share/ejercicios/                   programs.json, cases/, learners/, web/
#   share/man/man1/ejercicios.1         the manual page
#   share/bash-completion/completions/ejercicios
#   share/doc/ejercicios/               README, LICENSE, CHANGELOG, web.png, programas/
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/grammar.cmake)  # the tools' grammar, for man and completion

# The launcher finds the programs and its data as ../libexec and ../share from itself.
foreach(_dir BINDIR:bin LIBEXECDIR:libexec DATADIR:share)
  string(REPLACE ":" ";" _pair ${_dir})
  list(GET _pair 0 _var)
  list(GET _pair 1 _expected)
  if(NOT CMAKE_INSTALL_${_var} STREQUAL _expected)
    message(FATAL_ERROR "CMAKE_INSTALL_${_var} must stay '${_expected}': the ejercicios "
                        "launcher finds the programs relative to itself")
  endif()
endforeach()
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(EJERCICIOS_SHARE ${CMAKE_BINARY_DIR}/share/ejercicios)
# Read below with file(READ): an edit to them configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/man/ejercicios.1.in
             ${PROJECT_SOURCE_DIR}/README.md)

# The release date of this version, from the changelog: the manual page and the
# Debian changelog carry it, and a version with no entry there does not configure.
file(READ ${PROJECT_SOURCE_DIR}/CHANGELOG.md _changelog)
string(REPLACE "." "\\." _version_re ${PROJECT_VERSION})
if(NOT _changelog MATCHES "\n## ${_version_re} \\(([0-9]+-[0-9]+-[0-9]+)\\)")
  message(FATAL_ERROR "CHANGELOG.md has no entry '## ${PROJECT_VERSION} (YYYY-MM-DD)'")
endif()
set(EJERCICIOS_DATE ${CMAKE_MATCH_1})

# The program list as the build wrote it, for the manual page and the completion.
file(READ ${CMAKE_BINARY_DIR}/programs.json _json)
string(JSON _count LENGTH ${_json} programs)
math(EXPR _last "${_count} - 1")
set(EJERCICIOS_MAN_PROGRAMS "")
set(_group "")
foreach(_i RANGE ${_last})
  string(JSON _name GET ${_json} programs ${_i} name)
  string(JSON _title GET ${_json} programs ${_i} group)
  string(JSON _what GET ${_json} programs ${_i} description)
  if(NOT _title STREQUAL _group)
    set(_group ${_title})
    string(APPEND EJERCICIOS_MAN_PROGRAMS ".SS ${_title}\n")
  endif()
  string(REPLACE "\\" "\\e" _what "${_what}")  # roff: a backslash is written \e
  string(APPEND EJERCICIOS_MAN_PROGRAMS ".TP 12\n.B ${_name}\n\\&${_what}\n")
endforeach()
string(REPLACE ";" " " EJERCICIOS_NAMES "${PROGRAMS}")

# The page is written in UTF-8 and installed in ASCII: groff without preconv reads
# Latin-1, so every letter beyond ASCII becomes its escape. A letter missing from this
# table makes groff -ww warn, which the tests catch.
file(READ ${PROJECT_SOURCE_DIR}/man/ejercicios.1.in _page)
string(CONFIGURE "${_page}" _page @ONLY)
foreach(_pair á:00E1 é:00E9 í:00ED ó:00F3 ú:00FA ü:00FC ñ:00F1 Á:00C1 É:00C9 Í:00CD
              Ó:00D3 Ú:00DA Ü:00DC Ñ:00D1 ¿:00BF ¡:00A1 «:00AB »:00BB ·:00B7 ²:00B2
              ³:00B3 ×:00D7)
  string(REPLACE ":" ";" _pair ${_pair})
  list(GET _pair 0 _letter)
  list(GET _pair 1 _code)
  string(REPLACE "${_letter}" "\\[u${_code}]" _page "${_page}")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/share/man/man1/ejercicios.1 CONTENT "${_page}")
configure_file(${PROJECT_SOURCE_DIR}/completion/ejercicios.bash.in
               ${CMAKE_BINARY_DIR}/share/bash-completion/completions/ejercicios @ONLY)
configure_file(${CMAKE_BINARY_DIR}/programs.json ${EJERCICIOS_SHARE}/programs.json COPYONLY)

# The cases and the learners' tools are linked, not copied, into the build tree: an edit
# shows there at once, with no build step and no stale copy. The install copies them.
set(EJERCICIOS_CASES "")
foreach(_name ${PROGRAMS})
  list(APPEND EJERCICIOS_CASES ${PROJECT_SOURCE_DIR}/cases/${_name}.cases)
endforeach()
function(link_into folder)
  file(MAKE_DIRECTORY ${folder})
  file(GLOB _old ${folder}/*)
  foreach(_file ${_old})
    if(IS_SYMLINK ${_file})
      file(REMOVE ${_file})
    endif()
  endforeach()
  foreach(_file ${ARGN})
    get_filename_component(_base ${_file} NAME)
    file(CREATE_LINK ${_file} ${folder}/${_base} SYMBOLIC)
  endforeach()
endfunction()
link_into(${EJERCICIOS_SHARE}/cases ${EJERCICIOS_CASES})
# The learners' package is one link to its folder (a tree of an older layout held a
# link per file: that folder goes first).
if(IS_DIRECTORY ${EJERCICIOS_SHARE}/learners AND NOT IS_SYMLINK ${EJERCICIOS_SHARE}/learners)
  file(REMOVE_RECURSE ${EJERCICIOS_SHARE}/learners)
endif()
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/learners ${EJERCICIOS_SHARE}/learners SYMBOLIC)
# The tools byte-compiled for their interpreter, where it is: a start then reads its
# modules' code instead of compiling some fifty of them (where Python writes no cache of
# its own: PYTHONDONTWRITEBYTECODE, or an installed tree a user cannot write). Checked by
# the source's hash, so that an edit, a copy or an install never leaves a stale one used.
if(EXISTS ${EJERCICIOS_PYTHON} AND NOT EMSCRIPTEN)
  file(GLOB_RECURSE _tools CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/learners/*.py)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/learners-bytecode.stamp
                     COMMAND ${EJERCICIOS_PYTHON} -m compileall -q --invalidation-mode checked-hash
                             ${PROJECT_SOURCE_DIR}/learners
                     COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/learners-bytecode.stamp
                     DEPENDS ${_tools} COMMENT "Byte-compiling the learners' tools")
  add_custom_target(learners_bytecode ALL DEPENDS ${CMAKE_BINARY_DIR}/learners-bytecode.stamp)
endif()
# Each program's page, and the picture the README shows, where the installed README is:
# the exports take a statement from its page, in the build tree as when installed.
set(EJERCICIOS_PAGES "")
foreach(_name ${PROGRAMS})
  list(APPEND EJERCICIOS_PAGES ${PROJECT_SOURCE_DIR}/docs/programas/${_name}.md)
endforeach()
link_into(${CMAKE_BINARY_DIR}/share/doc/ejercicios/programas ${EJERCICIOS_PAGES})
link_into(${CMAKE_BINARY_DIR}/share/doc/ejercicios ${PROJECT_SOURCE_DIR}/docs/web.png)
# The guide as installed: beside its pages and picture, and with the links to what only
# the repository holds (the developers' guide, the benchmark) written as plain names.
file(READ ${PROJECT_SOURCE_DIR}/README.md _guide)
string(REPLACE "[docs/programas/](docs/programas/)" "[programas/](programas/)" _guide "${_guide}")
string(REPLACE "](docs/web.png)" "](web.png)" _guide "${_guide}")
string(REGEX REPLACE "\\[([^]]*)\\]\\((CONTRIBUTING\\.md|bench/[^)]*)\\)" "`\\1` (en el repositorio)"
       _guide "${_guide}")
file(WRITE ${CMAKE_BINARY_DIR}/share/doc/ejercicios/README.md "${_guide}")

# The programs and the launcher, without the tests: what ./run builds.
add_custom_target(programs)
add_dependencies(programs ${PROGRAMS})
if(TARGET ejercicios)
  add_dependencies(programs ejercicios)
  install(TARGETS ejercicios RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS ${PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/ejercicios)
# The checker's helper, beside the programs but out of their folder (which a sandbox hides).
if(TARGET vigia)
  add_dependencies(programs vigia)
  install(TARGETS vigia RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/ejercicios-aislado)
endif()
install(FILES ${CMAKE_BINARY_DIR}/programs.json DESTINATION ${CMAKE_INSTALL_DATADIR}/ejercicios)
install(FILES ${EJERCICIOS_CASES} DESTINATION ${CMAKE_INSTALL_DATADIR}/ejercicios/cases)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/learners/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/ejercicios/learners
        USE_SOURCE_PERMISSIONS FILES_MATCHING PATTERN "*.py" PATTERN "*.json" PATTERN "*.pyc")
# The web page, when a build has made it: this tree's, or the web preset's named here.
set(EJERCICIOS_WEB_DIR ${EJERCICIOS_SHARE}/web CACHE PATH "The built web page to install")
install(DIRECTORY ${EJERCICIOS_WEB_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/ejercicios/web
        OPTIONAL)
install(FILES ${CMAKE_BINARY_DIR}/share/man/man1/ejercicios.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/share/bash-completion/completions/ejercicios
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${CMAKE_BINARY_DIR}/share/doc/ejercicios/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${EJERCICIOS_PAGES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/programas)
install(FILES ${PROJECT_SOURCE_DIR}/docs/web.png DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cmake --build BUILD --target uninstall: removes what the last install put in place.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -P ${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake
  COMMENT "Removing the files listed in install_manifest.txt")
