# What `cmake --install build --prefix P` puts in place for a desktop:
#   P/bin                          the app and the command-line tool
#   P/share/motorina               the shipped resources (model, violations database, PDFs; the
#                                  reference data is installed where it is generated)
#   P/share/applications           the menu entry, P/share/metainfo its AppStream description
#   P/share/icons/hicolor          the app's icon (PNG sizes from tools/make_app_icon.py, and SVG)
# The app finds its resources in <bin>/../share/motorina.

set(MOTORINA_APP_ID it.motorina.Motorina)

install(TARGETS motorina motorina-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(EXISTS ${PROJECT_SOURCE_DIR}/resources/data.cnf)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/data.cnf DESTINATION ${CMAKE_INSTALL_DATADIR}/motorina)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/${MOTORINA_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/${MOTORINA_APP_ID}.metainfo.xml.in
  ${PROJECT_BINARY_DIR}/desktop/${MOTORINA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/desktop/${MOTORINA_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

foreach(size 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/motorina-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME motorina.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/motorina.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
