# The Debian package: cpack -G DEB in the build folder, or tools/package.
set(CPACK_PACKAGE_NAME veltrace)
set(CPACK_PACKAGE_VENDOR "The Veltrace developers")
set(CPACK_PACKAGE_CONTACT "The Veltrace developers <veltrace@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for the ASCII logs of a K1205 protocol tester")
set(CPACK_PACKAGE_DESCRIPTION
    "Veltrace opens the ASCII log files (long format) of a K1205 protocol
tester, also logs of gigabytes, lists one summary row per message and shows
the selected message split by protocol layer. It runs the user's AWK scripts
over the log with gawk and links their output lines with the messages by
time stamp. The package also holds veltrace-cli, which prints the rows and
messages for other tools.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY veltrace)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.example.org/veltrace/")
# The libraries come from dpkg-shlibdeps; the programs it starts, and Qt's SVG plugin that draws
# its pictures, it cannot see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gawk, xdg-utils, libqt6svg6")
# The menu, the file type and the icon caches follow through the triggers of desktop-file-utils,
# shared-mime-info and the icon theme: the package needs no scripts of its own.

set(CPACK_GENERATOR DEB)
include(CPack)
