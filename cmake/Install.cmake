# Installing KORVA as a Linux program, and its Debian package.
#
#   cmake --install build --prefix PREFIX     (for example ~/.local or /usr/local)
#   cd build && cpack -G DEB                  (a package that installs under /usr)
#
# The program folder goes to PREFIX/lib/korva: the programs, the plug-ins and the manual, which
# find each other there as they do in build/bin. PREFIX/bin/korva starts it from there; the
# desktop entry and the icon put it in the desktop's application menu and offer it for folders.
# An installed program folder is never written: what KORVA writes goes to the user's own folder
# (platform/ModuleFolders.h).

set(KORVA_INSTALL_FOLDER lib/korva)

# The programs of the program folder that this tree builds. korva-tool lives there too, as its
# program folder is korva's.
foreach(program korva korva-tool korva-tool-video tavren mirsa write)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${KORVA_INSTALL_FOLDER})
  endif()
endforeach()
if(KORVA_PLUGINS)
  install(TARGETS ${KORVA_PLUGINS} LIBRARY DESTINATION ${KORVA_INSTALL_FOLDER})
endif()
install(FILES ${KORVA_MANUAL_FILES} DESTINATION ${KORVA_INSTALL_FOLDER})

# PREFIX/bin/korva and PREFIX/bin/korva-tool start the program of their name in the program folder.
foreach(program korva korva-tool)
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/resources/desktop/korva.sh DESTINATION bin RENAME ${program})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/korva.desktop DESTINATION share/applications)
install(FILES ${KORVA_ICON} DESTINATION share/icons/hicolor/64x64/apps)

# The manual pages and the package's changelog, compressed as Debian keeps them, and its copyright.
set(package_sources ${PROJECT_SOURCE_DIR}/resources/package)
set(package_build ${CMAKE_BINARY_DIR}/package)
set(compressed)
foreach(file korva.1 korva-tool.1 changelog)
  add_custom_command(OUTPUT ${package_build}/${file}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${package_sources}/${file} ${package_build}/${file}
    COMMAND gzip -9nf ${package_build}/${file}
    DEPENDS ${package_sources}/${file} VERBATIM)
  list(APPEND compressed ${package_build}/${file}.gz)
endforeach()
add_custom_target(package_files ALL DEPENDS ${compressed})
install(FILES ${package_build}/korva.1.gz ${package_build}/korva-tool.1.gz DESTINATION share/man/man1)
install(FILES ${package_build}/changelog.gz ${package_sources}/copyright DESTINATION share/doc/korva)

# A desktop whose file managers read the desktop database (GIO's) finds KORVA for folders once
# the database of the applications folder is renewed. The package leaves that to dpkg's trigger.
install(CODE [[
  find_program(KORVA_UPDATE_DESKTOP_DATABASE update-desktop-database)
  if(KORVA_UPDATE_DESKTOP_DATABASE AND NOT KORVA_PACKAGING AND NOT DEFINED ENV{DESTDIR})
    execute_process(COMMAND ${KORVA_UPDATE_DESKTOP_DATABASE} -q
      ${CMAKE_INSTALL_PREFIX}/share/applications)
  endif()
]])

set(CPACK_PACKAGE_NAME korva)
set(CPACK_PACKAGE_VENDOR "KORVA")
set(KORVA_MAINTAINER "KORVA maintainers <maintainers@users.noreply.c-seed-a1941eeb.example>"
  CACHE STRING "The package's maintainer: name and mail address")
set(CPACK_PACKAGE_CONTACT "${KORVA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORVA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "image file manager with samples, drag and drop and a Japanese interface")
set(CPACK_PACKAGE_DESCRIPTION
  "KORVA shows two screens, each a folder tree beside a file pane that lists
a folder as text lines or as a grid of small sample pictures of its
pictures and videos. Files and folders are copied, moved and deleted by
drag and drop, and programs are started per file extension and from
program groups. The file system is shown as drive letters with 8.3 names,
the texts in Japanese. TAVREN, its companion, makes the samples of video
files with FFmpeg; decoder plug-ins read JPEG, GIF, TIFF, PNG, WebP and
the Japanese computer formats MAG, Pi, PIC and PIC2. korva-tool runs
every feature from the command line.")
# The installs that CPack makes for the package run no desktop database update.
set(CPACK_CUSTOM_INSTALL_VARIABLES KORVA_PACKAGING=1)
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
