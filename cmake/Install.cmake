# Installing KORVA as a Linux program, and its Debian package.
#
#   cmake --install build --prefix PREFIX     (for example ~/.local or /usr/local)
#   cd build && cpack -G DEB                  (a package that installs under /usr)
#
# The program folder goes to PREFIX/lib/korva: the programs, the plug-ins and the manual, which
# find each other there as they do in build/bin. PREFIX/bin/korva starts it from there; the
# desktop entry and the icon put it in the desktop's application menu and offer it for folders.

set(KORVA_INSTALL_FOLDER lib/korva)

# The programs of the program folder that this tree builds; korva-tool is the developer's.
foreach(program korva tavren mirsa write)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${KORVA_INSTALL_FOLDER})
  endif()
endforeach()
if(KORVA_PLUGINS)
  install(TARGETS ${KORVA_PLUGINS} LIBRARY DESTINATION ${KORVA_INSTALL_FOLDER})
endif()
install(FILES ${KORVA_MANUAL_FILES} DESTINATION ${KORVA_INSTALL_FOLDER})

install(PROGRAMS ${PROJECT_SOURCE_DIR}/resources/desktop/korva.sh DESTINATION bin RENAME korva)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/korva.desktop DESTINATION share/applications)
install(FILES ${KORVA_ICON} DESTINATION share/icons/hicolor/64x64/apps)

set(CPACK_PACKAGE_NAME korva)
set(CPACK_PACKAGE_VENDOR "KORVA")
set(CPACK_PACKAGE_CONTACT "KORVA developers <korva@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "image file manager with samples, drag and drop and a Japanese interface")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The libraries the programs and plug-ins link come from dpkg-shlibdeps; the font the fixed columns
# are drawn with is no library.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
include(CPack)
