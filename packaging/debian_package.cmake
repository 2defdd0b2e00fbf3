# The Debian package: one package "vaglo" with both programs and everything
# installed beside them. Its dependencies come from the libraries the
# programs link (dpkg-shlibdeps), so they follow the build.
set(VAGLO_PACKAGE_MAINTAINER "Vaglo developers <vaglo@example.org>"
    CACHE STRING "Maintainer field of the Debian package: Name <address>")
set(VAGLO_DEB_REVISION 1 CACHE STRING "Debian revision of the package")
set(VAGLO_DEB_VERSION ${PROJECT_VERSION}-${VAGLO_DEB_REVISION})

# The changelog entry is dated at configure time (or SOURCE_DATE_EPOCH, for
# builds that must come out the same twice).
string(TIMESTAMP VAGLO_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(changelog.in changelog.Debian @ONLY)
vaglo_gzip(changelog.Debian)
add_custom_target(package_changelog ALL DEPENDS changelog.Debian.gz)
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/vaglo)
install(FILES copyright DESTINATION ${doc_dir})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz DESTINATION ${doc_dir})
install(FILES lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vaglo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vaglo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn a stretch of a video into an animated GIF")
# CPack indents the extended description and marks its empty lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
Vaglo plays a video, lets you mark where a stretch starts and ends, and
turns it into an animated GIF: one frame every interval you pick, cropped,
zoomed, with rounded corners, in 256 optimised colours or in grey, with or
without dithering, and with repeated pixels left transparent to keep the
file small. It also saves single frames of a video as JPEG pictures.

The package holds the desktop program vaglo and the command-line program
vaglo-cli, which does the same without a window and inspects GIF files.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VAGLO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VAGLO_DEB_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Captions need a font on the system beside the libraries shlibdeps finds;
# a fallback face draws the CJK scripts DejaVu lacks. libavdevice is loaded
# only when a recording starts, so shlibdeps cannot see it: it is named here,
# by the major version the program was built against.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PACKAGE_AVDEVICE REQUIRED libavdevice)
string(REGEX MATCH "^[0-9]+" avdevice_major "${PACKAGE_AVDEVICE_VERSION}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libavdevice${avdevice_major}")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fonts-droid-fallback")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/deb)
include(CPack)
