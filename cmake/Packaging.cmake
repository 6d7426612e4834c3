# `cpack -G DEB` in the build folder makes the Debian package of what
# cmake/Install.cmake installs, under /usr, with the libraries it links found
# by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME kvx4100)
set(CPACK_PACKAGE_VENDOR "KVX-4100 developers")
set(CPACK_PACKAGE_CONTACT "KVX-4100 developers <kvx4100@kvx4100.hu>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop program of the KVX-4100 data logger")
set(CPACK_PACKAGE_DESCRIPTION
    "Shows the signals of the KVX-4100 data logger as a time graph while it
measures, with the values read from the vehicle through the logger's OBD
interface beneath them, records them to .VNdat files and exports those as CSV
or sigrok sessions. kvx4100-cli records, inspects and exports without a
screen.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries: Qt's platform plugins (no window without them); the
# fonts the program's faces map to and Qt's own Hungarian texts are wanted.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kvx4100.hu/")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The package's directories and files as Debian wants them whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)
include(CPack)
