# The Debian package: cpack -G DEB in the build directory gives
# marvolen_<version>_<arch>.deb, with what cmake/Install.cmake installs (the programs, their
# manual pages, the documentation, copyright and changelog). scripts/package-check lints it.

set(MARVOLEN_PACKAGE_MAINTAINER "Marvolen developers <marvolen@example.org>"
    CACHE STRING "Maintainer field of the Debian package: Name <address>")

set(CPACK_PACKAGE_NAME marvolen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
set(CPACK_PACKAGE_VERSION_MINOR ${PROJECT_VERSION_MINOR})
set(CPACK_PACKAGE_CONTACT ${MARVOLEN_PACKAGE_MAINTAINER})
# The summary becomes the first line of the Description field, the text below it the rest.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "download counters in the file lists of a bulletin board")
# Each line of the long text fits lintian's 80 columns (the field indents it by one blank).
set(CPACK_PACKAGE_DESCRIPTION
    "Marvolen keeps a download counter in every entry of a bulletin board's\n"
    "FILES.BBS file lists. It reads the transfer logs of the mailer and of the\n"
    "board, recognises every file sent to a caller and raises that file's counter\n"
    "in its list. Its all mode gives every entry a zero counter, its strip mode\n"
    "removes the counters again. It reads and writes DOS text files and maps DOS\n"
    "drive letters to host directories. marvolen-top shows the most downloaded\n"
    "files as a bulletin for the board, a CSV table or a web page.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY marvolen)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${MARVOLEN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The run-time libraries the binary links (libc, libstdc++, libgcc) are found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

set(CPACK_GENERATOR DEB)
include(CPack)
