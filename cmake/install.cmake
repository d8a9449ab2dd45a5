# `cmake --install` makes a folder that runs on another machine: the executable with its assets
# beside it under bin/, and on Windows the Qt runtime (through windeployqt) and, with vcpkg's
# X_VCPKG_APPLOCAL_DEPS_INSTALL, the other libraries' DLLs there too. On Linux the Qt, SDL and
# other libraries come from the system's packages.
install(TARGETS pikarimo_roulette RUNTIME DESTINATION bin)
foreach(f IN LISTS ASSET_FILES)
  cmake_path(GET f PARENT_PATH folder)
  install(FILES ${CMAKE_SOURCE_DIR}/${f} DESTINATION bin/${folder})
endforeach()
qt_generate_deploy_app_script(TARGET pikarimo_roulette FILENAME_VARIABLE deploy_script NO_UNSUPPORTED_PLATFORM_ERROR)
install(SCRIPT ${deploy_script})
