# Run by CPack on the staging tree before it builds the .deb: what Debian wants in a
# package beyond the installed files.
set(_usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
if(NOT IS_DIRECTORY "${_usr}")
  message(FATAL_ERROR "no usr/ in the staging tree ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
set(_doc "${_usr}/share/doc/ejercicios")

# No byte code in the package: its postinst compiles the tools there.
file(GLOB_RECURSE _bytecode LIST_DIRECTORIES true "${_usr}/share/ejercicios/learners/*")
list(FILTER _bytecode INCLUDE REGEX "/__pycache__$")
if(_bytecode)
  file(REMOVE_RECURSE ${_bytecode})
endif()

# The copyright file holds the licence; the changelog comes in Debian's format. The
# guide's links to them follow.
file(REMOVE "${_doc}/LICENSE" "${_doc}/CHANGELOG.md")
file(READ "${_doc}/README.md" _guide)
string(REPLACE "](LICENSE)" "](copyright)" _guide "${_guide}")
string(REPLACE "](CHANGELOG.md)" "](changelog.gz)" _guide "${_guide}")
file(WRITE "${_doc}/README.md" "${_guide}")
file(READ "${CPACK_EJERCICIOS_SOURCE_DIR}/LICENSE" _license)
string(REGEX REPLACE "^MIT License\n\nCopyright \\(c\\) [^\n]*\n\n" "" _license "${_license}")
string(REGEX REPLACE "\n\n" "\n.\n" _license "${_license}")
string(REGEX REPLACE "\n([^\n])" "\n \\1" _license "${_license}")
# The web page, when packaged, carries the terminal's files under their own notice.
set(_bundled "")
set(_terminal "${_usr}/share/ejercicios/web/xterm/LICENSE")
if(EXISTS "${_terminal}")
  file(STRINGS "${_terminal}" _notices REGEX "^Copyright" ENCODING UTF-8)
  list(TRANSFORM _notices REPLACE "^Copyright \\(c\\) " "")
  list(JOIN _notices "\n " _notices)
  set(_bundled "Files: usr/share/ejercicios/web/xterm/*\nCopyright: ${_notices}\nLicense: Expat\n\n")
endif()
file(WRITE "${_doc}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ejercicios

Files: *
Copyright: 2026 Los autores de ejercicios
License: Expat

${_bundled}License: Expat
 ${_license}")

# One Debian entry per version of CHANGELOG.md, its items as they stand.
# Without ENCODING, file(STRINGS) would split lines at every byte beyond ASCII.
file(STRINGS "${CPACK_EJERCICIOS_SOURCE_DIR}/CHANGELOG.md" _lines ENCODING UTF-8)
set(_entries "")
set(_version "")
macro(close_entry)
  if(_version)
    execute_process(COMMAND date -u -R -d "${_date} 12:00" OUTPUT_VARIABLE _when
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(APPEND _entries "ejercicios (${_version}) unstable; urgency=medium\n\n${_items}\n"
           " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${_when}\n\n")
  endif()
endmacro()
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^## ([0-9.]+) \\(([0-9-]+)\\)")
    close_entry()
    set(_version ${CMAKE_MATCH_1})
    set(_date ${CMAKE_MATCH_2})
    set(_items "")
  elseif(_version AND _line MATCHES "^- (.*)")
    string(APPEND _items "  * ${CMAKE_MATCH_1}\n")
  elseif(_version AND _line MATCHES "^  +(.*)")
    string(APPEND _items "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
close_entry()
string(STRIP "${_entries}" _entries)
file(WRITE "${_doc}/changelog" "${_entries}\n")

# Debian compresses manual pages and changelogs with gzip -9n.
foreach(_file "${_usr}/share/man/man1/ejercicios.1" "${_doc}/changelog")
  execute_process(COMMAND gzip -9nf "${_file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# The static link is deliberate (STATIC_PROGRAMS: faster start-up, nothing to depend on).
if(CPACK_EJERCICIOS_STATIC)
  file(WRITE "${_usr}/share/lintian/overrides/ejercicios"
"# Linked statically on purpose: faster start-up and no library to depend on.
ejercicios: statically-linked-binary [usr/bin/ejercicios]
ejercicios: statically-linked-binary [usr/libexec/ejercicios/*]
")
endif()
