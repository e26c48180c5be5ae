# A Debian package of everything that `cmake --install` installs: `cpack -G DEB` in the build
# folder makes kestrova_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrova)
set(CPACK_PACKAGE_VENDOR "Kestrova developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Kestrova turns a character into a 16 x 16 dot bitmap and writes it as an"
    "assembler or C51 table in one of six scan orders, for the character data of"
    "small dot-matrix displays. A GB2312 character comes from the glyph library"
    "HZK16.dat, any other one is drawn and sampled. The window lets the dots be"
    "edited and animates the scan order; kestrova-table writes the tables of whole"
    "strings for firmware and reads tables back, and kestrova-hzk16 makes the glyph"
    "library from a bitmap font.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${KESTROVA_WEB_ADDRESS}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kestrova developers <${KESTROVA_MAIL_ADDRESS}>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# Programs as Debian ships them: stripped, and without a RUNPATH (they link no library of ours).
set(CPACK_STRIP_FILES ON)
# The libraries the programs link, found by dpkg-shlibdeps; named by hand what Qt loads at run
# time: Qt's own Chinese texts. (The window icon is drawn at its sizes when the program is
# built, so no SVG plugin is needed.)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-arphic-uming")
include(CPack)

# The copyright file and the changelog that a Debian package carries in its doc folder; the
# changelog is this version's entry of CHANGELOG.md in Debian's form, compressed as Debian
# compresses it (gzip -9n, so the same text gives the same bytes).
install(FILES ${PROJECT_SOURCE_DIR}/data/doc/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrova)
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md changelog_lines ENCODING UTF-8)
set(in_version OFF)
set(KESTROVA_CHANGELOG_ITEMS "")
foreach(line IN LISTS changelog_lines)
    if(line MATCHES "^## ")
        if(line MATCHES "^## ${PROJECT_VERSION}( |$)")
            set(in_version ON)
        else()
            set(in_version OFF)
        endif()
    elseif(in_version AND line MATCHES "^- (.*)")
        string(APPEND KESTROVA_CHANGELOG_ITEMS "  * ${CMAKE_MATCH_1}\n")
    elseif(in_version AND line MATCHES "^  +(.*)")
        string(APPEND KESTROVA_CHANGELOG_ITEMS "    ${CMAKE_MATCH_1}\n")
    endif()
endforeach()
if(KESTROVA_CHANGELOG_ITEMS STREQUAL "")
    message(FATAL_ERROR "CHANGELOG.md has no entry for version ${PROJECT_VERSION}")
endif()
string(REGEX REPLACE "\n$" "" KESTROVA_CHANGELOG_ITEMS "${KESTROVA_CHANGELOG_ITEMS}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
configure_file(cmake/changelog.Debian.in ${PROJECT_BINARY_DIR}/doc/changelog @ONLY)
find_program(KESTROVA_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
    COMMAND ${KESTROVA_GZIP} -9nf -k ${PROJECT_BINARY_DIR}/doc/changelog
    DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog
    COMMENT "Compressing the package's changelog")
add_custom_target(kestrova_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrova)
