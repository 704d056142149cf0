# What cmake --install puts in place under its prefix, and cpack -G DEB into the package: the
# same rules serve both. Each program's binary is installed beside its add_executable (src/);
# here are its manual page, the documentation, the copyright and the changelog, and the
# uninstall target.
#
# MARVOLEN_PROGRAMS (set before this file is included) names every program; each has its
# manual page man/NAME.1.in. scripts/package-check expects one program per such page.

# The manual pages carry the release number of project(VERSION) and the paths of the program
# and its documentation. They are known only when installing (cmake --install --prefix, cpack),
# so each page is made then; the copy in the build tree names the configured prefix.
function(marvolen_path_at_install variable directory)
  if(IS_ABSOLUTE "${directory}")
    set(${variable} "${directory}" PARENT_SCOPE)
  else()
    set(${variable} "\${CMAKE_INSTALL_PREFIX}/${directory}" PARENT_SCOPE)
  endif()
endfunction()
marvolen_path_at_install(marvolen_doc_dir_at_install "${CMAKE_INSTALL_DOCDIR}")
marvolen_path_at_install(marvolen_bin_dir_at_install "${CMAKE_INSTALL_BINDIR}")

# Manual pages and the changelog are installed compressed with gzip -9n (no name, no time
# stamp), as Debian wants them; both ways of installing give the same bytes.
find_program(MARVOLEN_GZIP gzip)
set(marvolen_gzip_at_install "
  if(NOT EXISTS \"${MARVOLEN_GZIP}\")
    message(FATAL_ERROR \"gzip is needed to install the manual pages and the changelog\")
  endif()")

# Installs man/PAGE.in (PAGE is NAME.SECTION) as PAGE.gz in the section's directory.
function(marvolen_install_manual_page page)
  string(REGEX REPLACE "^.*\\." "" section "${page}")
  set(source ${PROJECT_SOURCE_DIR}/man/${page}.in)
  set(made ${PROJECT_BINARY_DIR}/man/install/${page})
  set(MARVOLEN_DOC_DIR ${CMAKE_INSTALL_FULL_DOCDIR})
  set(MARVOLEN_BINARY ${CMAKE_INSTALL_FULL_BINDIR}/marvolen)
  set(MARVOLEN_TOP_BINARY ${CMAKE_INSTALL_FULL_BINDIR}/marvolen-top)
  configure_file(${source} ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
  install(CODE "${marvolen_gzip_at_install}
    set(PROJECT_VERSION \"${PROJECT_VERSION}\")
    set(MARVOLEN_DOC_DIR \"${marvolen_doc_dir_at_install}\")
    set(MARVOLEN_BINARY \"${marvolen_bin_dir_at_install}/marvolen\")
    set(MARVOLEN_TOP_BINARY \"${marvolen_bin_dir_at_install}/marvolen-top\")
    configure_file(\"${source}\" \"${made}\" @ONLY)
    execute_process(COMMAND \"${MARVOLEN_GZIP}\" -9n -c \"${made}\" OUTPUT_FILE \"${made}.gz\"
                    COMMAND_ERROR_IS_FATAL ANY)
  ")
  install(FILES ${made}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

foreach(program IN LISTS MARVOLEN_PROGRAMS)
  if(NOT TARGET ${program})
    message(FATAL_ERROR "MARVOLEN_PROGRAMS names ${program}, which is no target")
  endif()
  marvolen_install_manual_page(${program}.1)
endforeach()

# The documentation: the README, and the example board (configuration, area list, request-path
# list, lists and logs) to start from, with the nightly jobs.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/board examples/systemd examples/logrotate
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES examples/crontab examples/crontab-top DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The copyright in Debian's machine-readable format (DEP-5), made from LICENSE: its copyright
# line and its text from "Permission" on.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE marvolen_licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
if(NOT marvolen_licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n")
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) YEAR HOLDER\"")
endif()
set(MARVOLEN_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${marvolen_licence}" "Permission is hereby granted" marvolen_licence_start)
if(marvolen_licence_start LESS 0)
  message(FATAL_ERROR "LICENSE has no \"Permission is hereby granted\"")
endif()
string(SUBSTRING "${marvolen_licence}" ${marvolen_licence_start} -1 MARVOLEN_LICENSE_TEXT)
string(STRIP "${MARVOLEN_LICENSE_TEXT}" MARVOLEN_LICENSE_TEXT)
string(REPLACE "\n\n" "\n.\n" MARVOLEN_LICENSE_TEXT "${MARVOLEN_LICENSE_TEXT}")
string(REPLACE "\n" "\n " MARVOLEN_LICENSE_TEXT " ${MARVOLEN_LICENSE_TEXT}")
configure_file(packaging/copyright.in ${PROJECT_BINARY_DIR}/doc/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The changelog of the native package, newest release first; its top entry is this version.
set(marvolen_changelog ${PROJECT_BINARY_DIR}/doc/changelog.gz)
install(CODE "${marvolen_gzip_at_install}
  execute_process(COMMAND \"${MARVOLEN_GZIP}\" -9n -c \"${PROJECT_SOURCE_DIR}/packaging/changelog\"
                  OUTPUT_FILE \"${marvolen_changelog}\" COMMAND_ERROR_IS_FATAL ANY)
")
install(FILES ${marvolen_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cmake --build build --target uninstall removes what the last cmake --install put in place,
# as listed in install_manifest.txt, under the same DESTDIR. That install's DESTDIR is kept
# beside the manifest: cpack installs into a DESTDIR of its own and writes the manifest too,
# and the target must then refuse rather than remove the package's paths from the system.
install(CODE "file(WRITE \"${PROJECT_BINARY_DIR}/install_destdir.txt\" \"\$ENV{DESTDIR}\")")
configure_file(cmake/Uninstall.cmake.in ${PROJECT_BINARY_DIR}/cmake_uninstall.cmake @ONLY)
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -P ${PROJECT_BINARY_DIR}/cmake_uninstall.cmake
  COMMENT "Removing what cmake --install put in place"
  VERBATIM)
