# Installation and the Debian package: the programs and their manual pages.
include(GNUInstallDirs)
install(TARGETS wciecie RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Manual pages are installed compressed, as the Debian tools expect.
set(WCIECIE_MANPAGE ${PROJECT_BINARY_DIR}/wciecie.1.gz)
add_custom_command(OUTPUT ${WCIECIE_MANPAGE}
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/docs/wciecie.1 > ${WCIECIE_MANPAGE}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/wciecie.1 VERBATIM)
add_custom_target(manpage ALL DEPENDS ${WCIECIE_MANPAGE})
install(FILES ${WCIECIE_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The second program, wciecie-batch, and its manual page.
install(TARGETS wciecie-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(WCIECIE_BATCH_MANPAGE ${PROJECT_BINARY_DIR}/wciecie-batch.1.gz)
add_custom_command(OUTPUT ${WCIECIE_BATCH_MANPAGE}
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/docs/wciecie-batch.1 > ${WCIECIE_BATCH_MANPAGE}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/wciecie-batch.1 VERBATIM)
add_custom_target(batch_manpage ALL DEPENDS ${WCIECIE_BATCH_MANPAGE})
install(FILES ${WCIECIE_BATCH_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The worked example of the README and the manual page (a point list and a field
# book), where Debian keeps a package's examples.
install(FILES ${PROJECT_SOURCE_DIR}/examples/points.txt ${PROJECT_SOURCE_DIR}/examples/fieldbook.txt
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/wciecie/examples)
# The browser page, where it is built: one file to open in a browser or copy to a tablet.
if(WCIECIE_WEB)
  install(FILES ${WCIECIE_PAGE} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/wciecie/web)
endif()

set(CPACK_PACKAGE_NAME wciecie)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "wciecie maintainers <wciecie@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "forward angular intersection for land surveyors")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The program is linked statically: it depends on nothing at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
