# `cmake --install` makes a folder that runs on another machine: the executable with its assets
# beside it under bin/. On Windows the libraries go beside the executable too: with MSVC the Qt
# runtime through windeployqt and the other DLLs through vcpkg's X_VCPKG_APPLOCAL_DEPS_INSTALL;
# in the mingw-w64 cross build, which has no deploy tool, by the rules of install_mingw.cmake.
# On Linux the Qt, SDL and other libraries come from the system's packages, and a desktop entry
# with its icons goes to share/.
install(TARGETS pikarimo_roulette RUNTIME DESTINATION bin)
foreach(f IN LISTS ASSET_FILES)
  cmake_path(GET f PARENT_PATH folder)
  install(FILES ${CMAKE_SOURCE_DIR}/${f} DESTINATION bin/${folder})
endforeach()
if(UNIX AND NOT APPLE)
  # A desktop entry and its icon in the places menus and docks look for them.
  install(FILES ${CMAKE_SOURCE_DIR}/assets/linux/pikarimo_roulette.desktop DESTINATION share/applications)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/pikarimo_roulette_${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME pikarimo_roulette.png)
  endforeach()
endif()
if(MINGW AND CMAKE_CROSSCOMPILING)
  include(cmake/install_mingw.cmake)
else()
  qt_generate_deploy_app_script(TARGET pikarimo_roulette FILENAME_VARIABLE deploy_script NO_UNSUPPORTED_PLATFORM_ERROR)
  install(SCRIPT ${deploy_script})
endif()
