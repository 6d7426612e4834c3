# Where `cmake --install` puts the program on a freedesktop system: the two
# programs, the desktop entry, the icon in the hicolor theme (scalable and the
# fixed sizes, rendered from our SVG at build time), the AppStream metadata,
# the ".VNdat" file type, the udev rule, the manual pages and the package's
# documents. The desktop id is the reverse-DNS name every file shares.
include(GNUInstallDirs)

set(KVX_APP_ID hu.kvx4100.DataLogger)
set(KVX_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/resources/desktop)
set(KVX_ICON_SVG ${PROJECT_SOURCE_DIR}/resources/icons/program.svg)
set(KVX_ICON_SIZES 16 22 24 32 48 64 128 256)

install(TARGETS kvx4100-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET kvx4100)
  install(TARGETS kvx4100 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${KVX_DESKTOP_DIR}/${KVX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${KVX_DESKTOP_DIR}/${KVX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${KVX_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${KVX_APP_ID}.svg)

  # The fixed sizes, drawn by the build's own renderer (Qt Svg).
  add_executable(kvx-render-icon resources/widgets/RenderIcon.cpp)
  target_link_libraries(kvx-render-icon PRIVATE Qt6::Gui Qt6::Svg)
  kvx_set_warnings(kvx-render-icon)
  set(icon_pngs)
  foreach(size IN LISTS KVX_ICON_SIZES)
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${KVX_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND kvx-render-icon ${KVX_ICON_SVG} ${size} ${png}
      DEPENDS kvx-render-icon ${KVX_ICON_SVG}
      COMMENT "Rendering the ${size}x${size} program icon")
    list(APPEND icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(kvx_icons ALL DEPENDS ${icon_pngs})
endif()

install(FILES ${KVX_DESKTOP_DIR}/${KVX_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${KVX_APP_ID}.xml)
# udev reads <prefix>/lib/udev/rules.d only for the prefix /usr (the package's).
install(FILES ${PROJECT_SOURCE_DIR}/resources/udev/70-kvx4100.rules DESTINATION lib/udev/rules.d)

# Manual pages and the package's documents, compressed as Debian wants them.
set(KVX_PACKAGE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/kvx4100)
function(kvx_gzip source destination)
  get_filename_component(name ${source} NAME)
  set(gz ${CMAKE_BINARY_DIR}/doc/${name}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND gzip -9 -n -c ${source} > ${gz}
    DEPENDS ${source}
    COMMENT "Compressing ${name}")
  add_custom_target(kvx_gzip_${name} ALL DEPENDS ${gz})
  install(FILES ${gz} DESTINATION ${destination})
endfunction()
if(TARGET kvx4100)
  kvx_gzip(${PROJECT_SOURCE_DIR}/resources/man/kvx4100.1 ${CMAKE_INSTALL_MANDIR}/man1)
endif()
kvx_gzip(${PROJECT_SOURCE_DIR}/resources/man/kvx4100-cli.1 ${CMAKE_INSTALL_MANDIR}/man1)
kvx_gzip(${PROJECT_SOURCE_DIR}/resources/packaging/changelog ${KVX_PACKAGE_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/packaging/copyright DESTINATION ${KVX_PACKAGE_DOCDIR})
