# The Debian package: cpack -G DEB in a release build gives
# ejercicios_<version>_<arch>.deb, installed under /usr.
set(EJERCICIOS_MAINTAINER "Los autores de ejercicios <ejercicios@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_NAME ejercicios)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${EJERCICIOS_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${EJERCICIOS_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Computed from the binaries: nothing for static programs, libc and libstdc++ otherwise.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The learners' tools (ejemplo, comprobar, grabar, exportar) are Python 3, standard
# library only but for the CodeRunner export's statement, made HTML by markdown-it-py
# (the export says so when it is missing). comprobar runs every checked program inside
# a bubblewrap sandbox, and says so when it cannot (then it runs them bare, or not at
# all with --aislado); the completion needs bash-completion to be loaded: all three
# recommended.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bubblewrap, bash-completion, python3-markdown-it")
# comprobar compiles a C or C++ source with them (in Spanish with gcc-12-locales), but
# checks an executable without them: suggested, not recommended, since whoever writes C
# has a compiler already, and a machine that only runs the programs needs none.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gcc, g++, gcc-12-locales")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "console exercises of an introductory programming course, in Spanish")
set(CPACK_PACKAGE_DESCRIPTION
"Thirty-five small interactive console programs, each one exercise of an
introductory programming course: a noughts and crosses game, a cinema box
office, a garage, person records, string, array and menu exercises, formulas,
number properties and counting loops. They talk Spanish to a person at a
terminal. The ejercicios command lists and starts them, shows example
dialogues and checks a learner's own solution against them.

Treinta y cinco pequeños programas de consola interactivos, cada uno un
ejercicio de un curso de introducción a la programación: tres en raya, la
taquilla de un cine, un garaje, registros de personas, ejercicios de cadenas,
vectores y menús, fórmulas, propiedades de los números y bucles. La orden
ejercicios los muestra y los inicia, enseña diálogos de ejemplo y comprueba
la solución propia de quien aprende.")

# The tools' byte code is made on the machine (Debian ships none in a package).
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/postinst
                                       ${CMAKE_CURRENT_LIST_DIR}/debian/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Debian's own files (compressed manual page and changelog, the copyright file) are
# made in the staging tree, so a plain cmake --install keeps plain files.
set(CPACK_EJERCICIOS_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_EJERCICIOS_STATIC ${STATIC_PROGRAMS})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian-files.cmake)

include(CPack)
